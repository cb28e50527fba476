// The shell's built-in operations: the permission set, the open operation's address rule, and what a
// face that cannot open or restart answers.
#include <gtest/gtest.h>

#include "app/shell_ops.h"
#include "core/util/error.h"

namespace plixa {
namespace {

// Stands in for a face and records what it was asked to do. The functions made by host() hold this
// object's address, so it must outlive the ShellHost. The updater is left null, which makes the
// updater operations unavailable.
struct RecordingHost {
  std::vector<std::string> opened;
  int restarts = 0;
  ShellHost host() {
    return ShellHost{[this](const std::string& a) { opened.push_back(a); }, [this] { ++restarts; }, nullptr};
  }
};

// Goes through run_shell_op instead of calling may_open_address directly, so each case also shows
// whether the host was reached and what the page is told.
TEST(ShellOps, OpensOnlyWebMailAndPhoneAddresses) {
  struct Case {
    const char* address;
    bool opened;
  };
  const Case cases[] = {
      {"https://example.com/help", true},
      {"http://localhost:8080/", true},
      {"mailto:sales@example.com", true},
      {"tel:5551234", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"plixa://app/index.html", false},
      {"ftp://example.com/x", false},
      {"https://", false},
      {"https://a", false},            // one word character and nothing after it
      {"https:///etc/passwd", false},  // no host word after the slashes
      {"mailto:", false},
      {"tel:+15551234", false},  // "+" is not a word character
      {" https://example.com", false},
      {"HTTPS://EXAMPLE.COM", false},
      {"", false},
  };
  for (const auto& c : cases) {
    // A fresh recorder for each case, so an address opened by an earlier one cannot make a later
    // check pass or fail.
    RecordingHost rec;
    Reply r = run_shell_op("plugin:shell|open", Json{{"path", c.address}}, rec.host());
    // The address and error are printed on a mismatch, since the loop gives the same line for
    // every case.
    EXPECT_EQ(r.ok, c.opened) << c.address << ": " << r.error;
    if (c.opened) {
      EXPECT_EQ(rec.opened, std::vector<std::string>{c.address});
      EXPECT_TRUE(r.value.is_null());
    } else {
      EXPECT_TRUE(rec.opened.empty()) << c.address;
      EXPECT_EQ(r.error, std::string("Not allowed to open path ") + c.address);
    }
  }
}

// Mixes services absent from the table ("fs"), absent operations of a granted service
// ("window|close"), and malformed names such as "plugin:app" and "plugin:|version". All must give
// the same "not allowed" text, and none may reach the host.
TEST(ShellOps, RefusesEverythingOutsideThePermissionSet) {
  RecordingHost rec;
  for (const char* name : {"plugin:process|exit", "plugin:fs|write_file", "plugin:fs|read_file", "plugin:shell|execute",
                           "plugin:window|set_size", "plugin:window|set_position", "plugin:window|close", "plugin:app",
                           "plugin:|version", "plugin:app|", "plugin:nope|x"}) {
    Reply r = run_shell_op(name, Json::object(), rec.host());
    EXPECT_FALSE(r.ok) << name;
    EXPECT_EQ(r.error, std::string(name) + " not allowed");
  }
  EXPECT_TRUE(rec.opened.empty());
  EXPECT_EQ(rec.restarts, 0);
}

// The version is written out here, so this expectation must change together with kAppVersion.
TEST(ShellOps, AnswersTheApplicationQueries) {
  RecordingHost rec;
  EXPECT_EQ(run_shell_op("plugin:app|version", Json::object(), rec.host()).value, "1.0.1");
  EXPECT_EQ(run_shell_op("plugin:app|name", Json::object(), rec.host()).value, "Quorvalinde");
  EXPECT_EQ(run_shell_op("plugin:app|identifier", Json::object(), rec.host()).value, "com.quorvalinde.app");
  // Granted, but not something this shell provides.
  Reply r = run_shell_op("plugin:updater|check", Json::object(), rec.host());
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "plugin:updater|check is not available");
}

// The same two operations are run with a host that provides them and with one that does not, which
// separates "granted" from "available".
TEST(ShellOps, RestartAndOpenGoToTheHostOrSayTheyAreNotAvailable) {
  RecordingHost rec;
  Reply restarted = run_shell_op("plugin:process|restart", Json::object(), rec.host());
  EXPECT_TRUE(restarted.ok) << restarted.error;
  EXPECT_EQ(rec.restarts, 1);

  // A default ShellHost has empty functions and a null updater.
  ShellHost none;  // a face without a window
  EXPECT_EQ(run_shell_op("plugin:process|restart", Json::object(), none).error,
            "plugin:process|restart is not available");
  EXPECT_EQ(run_shell_op("plugin:shell|open", Json{{"path", "https://example.com"}}, none).error,
            "plugin:shell|open is not available");
  // The address rule holds before availability: a refused address is refused everywhere.
  EXPECT_EQ(run_shell_op("plugin:shell|open", Json{{"path", "file:///x"}}, none).error,
            "Not allowed to open path file:///x");
}

// Argument errors are compared only up to the colon, so the wording of the reason after it may
// change without breaking the test. A missing path and a number must both fail there.
TEST(ShellOps, OpenNeedsATextPathAndReportsTheHostsFailure) {
  RecordingHost rec;
  std::string missing = run_shell_op("plugin:shell|open", Json::object(), rec.host()).error;
  EXPECT_EQ(missing.rfind("invalid args `path` for command `plugin:shell|open`: ", 0), 0u) << missing;
  std::string number = run_shell_op("plugin:shell|open", Json{{"path", 5}}, rec.host()).error;
  EXPECT_EQ(number.rfind("invalid args `path` for command `plugin:shell|open`: ", 0), 0u) << number;

  // What the host throws must reach the page word for word, with nothing put in front.
  ShellHost failing{[](const std::string& a) { throw Error("Failed to open " + a + ": no program"); }, nullptr,
                    nullptr};
  EXPECT_EQ(run_shell_op("plugin:shell|open", Json{{"path", "mailto:x@y.z"}}, failing).error,
            "Failed to open mailto:x@y.z: no program");
}

}  // namespace
}  // namespace plixa
