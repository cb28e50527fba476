// The real window under Xvfb: the embedded page loads from its own scheme, commands and built-in
// operations answer through the bridge, events arrive from another thread, a _blank link goes to the
// system's opener, and browser storage survives a restart. The program's smoke check does the page's
// side and prints one "PLIXA_SMOKE {json}" line.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "core/util/json.h"
#include "tests/support/test_support.h"

namespace plixa::test {
namespace {

bool have_xvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

// How long a window may take on a loaded machine: its own check gives up after kSmokeDeadline and reports
// "timeout"; the run is killed only if even that never comes.
constexpr auto kSmokeDeadline = std::chrono::minutes(5);
constexpr auto kRunDeadline = std::chrono::minutes(8);

struct WindowRun {
  bool killed = false;  // it outlived kRunDeadline
  int status = -1;
  std::string out;
  std::string err;
  std::string xvfb;  // what the display server wrote, to tell a display that never came from the program's fault
  Json report;       // the PLIXA_SMOKE line, or null
};

// A sandbox of the user's desktop: the data folder, and an "https" handler that records each address it
// is given as one line of `opened`, so no real browser starts.
struct Desktop {
  TempDir home;
  fs::path data() const { return home.path() / "data"; }
  fs::path opened() const { return home.path() / "opened"; }

  Desktop() {
    fs::path apps = home.path() / "xdg-data" / "applications";
    fs::path opener = home.path() / "record-open";
    write_text(opener, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened().string() + "'\n");
    fs::permissions(opener, fs::perms::owner_all);
    write_text(apps / "plixa-test-opener.desktop",
               "[Desktop Entry]\nType=Application\nName=Test opener\nExec=" + opener.string() +
                   " %u\nMimeType=x-scheme-handler/https;x-scheme-handler/http;\nNoDisplay=true\n");
    write_text(home.path() / "xdg-config" / "mimeapps.list",
               "[Default Applications]\nx-scheme-handler/https=plixa-test-opener.desktop\n"
               "x-scheme-handler/http=plixa-test-opener.desktop\n");
  }

  WindowRun run(const std::vector<std::pair<std::string, std::string>>& extra = {}) {
    TempDir io;
    fs::path out = io.path() / "out", err = io.path() / "err", xvfb = io.path() / "xvfb";
    pid_t pid = fork();
    if (pid == 0) {
      setpgid(0, 0);
      setenv("PLIXA_DATA_DIR", data().c_str(), 1);
      setenv("HOME", home.path().c_str(), 1);
      setenv("XDG_DATA_HOME", (home.path() / "xdg-data").c_str(), 1);
      setenv("XDG_DATA_DIRS", (home.path() / "xdg-data").c_str(), 1);
      setenv("XDG_CONFIG_HOME", (home.path() / "xdg-config").c_str(), 1);
      setenv("XDG_CONFIG_DIRS", (home.path() / "xdg-config").c_str(), 1);
      setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
      setenv("UBSAN_OPTIONS", "print_stacktrace=1", 1);
      setenv("PLIXA_SMOKE_EXIT_AFTER_MS",
             std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(kSmokeDeadline).count()).c_str(), 1);
      unsetenv("DBUS_SESSION_BUS_ADDRESS");
      for (const auto& [k, v] : extra) setenv(k.c_str(), v.c_str(), 1);
      freopen(out.c_str(), "w", stdout);
      freopen(err.c_str(), "w", stderr);
      // xvfb-run -a takes the first free display from where it starts looking, and two runs that start together
      // (the test shards, other builds' tests) can take the same one: each starts looking from one of its own.
      // xvfb-run looks when it reads -a, from the number given so far, so -n comes first (after it, -n would
      // only replace the free number found by one never checked).
      const std::string first_display = std::to_string(100 + getpid() % 20000);
      execlp("xvfb-run", "xvfb-run", "-n", first_display.c_str(), "-a", "-e", xvfb.c_str(), "-s",
             "-screen 0 1600x1000x24", plixa_binary(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    WindowRun r;
    auto deadline = std::chrono::steady_clock::now() + kRunDeadline;
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(-pid, SIGKILL);
        waitpid(pid, &status, 0);
        r.killed = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = read_text(out);
    r.err = read_text(err);
    if (fs::exists(xvfb)) r.xvfb = read_text(xvfb);
    const std::string tag = "PLIXA_SMOKE ";
    size_t at = r.out.rfind(tag);
    if (at != std::string::npos) {
      size_t end = r.out.find('\n', at);
      r.report = Json::parse(r.out.substr(at + tag.size(), end - at - tag.size()), nullptr, false);
    }
    return r;
  }

  // The opener runs on its own, shortly after the click (up to a minute on a loaded machine).
  std::string wait_for_opened() const {
    for (int i = 0; i < 600 && !fs::exists(opened()); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return fs::exists(opened()) ? read_text(opened()) : "";
  }
};

Json reply(bool ok, const Json& value) { return Json{{"ok", ok}, {"value", value}}; }

// Why a run gave no report, in words.
std::string no_report(const WindowRun& r) {
  if (r.killed) return "the window was still open after 8 minutes and was killed\n" + r.out + r.err;
  if (r.out.find("PLIXA_SMOKE timeout") != std::string::npos)
    return "the page did not finish its check within the window's 5-minute deadline\n" + r.out + r.err;
  return "no smoke report:\n" + r.out + r.err + (r.xvfb.empty() ? "" : "display server:\n" + r.xvfb);
}

TEST(DesktopWindow, LoadsThePageAndAnswersThroughTheBridge) {
  if (!have_xvfb()) GTEST_SKIP() << "xvfb-run is not installed";
  Desktop desk;
  // Xvfb has no GPU: without compositing the web view paints into the window, so the screenshot shows it.
  WindowRun r = desk.run({{"PLIXA_SMOKE_SCREENSHOT", (fs::current_path() / "desktop_window.png").string()},
                          {"WEBKIT_DISABLE_COMPOSITING_MODE", "1"}});
  ASSERT_TRUE(r.report.is_object()) << no_report(r);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const Json& j = r.report;

  EXPECT_EQ(j["title"], "Quorvalinde");
  EXPECT_EQ(j["address"], "plixa://app/index.html");
  EXPECT_EQ(j["version"], reply(true, "1.0.1"));
  EXPECT_EQ(j["unknown"], reply(false, "Command smoke_no_such_command not found"));
  EXPECT_EQ(j["refused"], reply(false, "plugin:process|exit not allowed"));
  EXPECT_EQ(j["badOpen"], reply(false, "Not allowed to open path file:///etc/passwd"));
  EXPECT_EQ(j["event"], (Json{{"from", "worker"}}));
  EXPECT_EQ(j["evalRefused"], true) << "the page's security policy is not in force";
  // The page's own first call, when it makes one, was answered too.
  if (!j["first_page_command"].is_null()) {
    EXPECT_GE(j["page_calls_answered"].get<int>(), 1);
  }

  // Exactly one open of the clicked link, handed over as one argument.
  EXPECT_EQ(desk.wait_for_opened(), "https://example.com/plixa-smoke?from=link\n");

  // A normal end after the window closed.
  EXPECT_FALSE(fs::exists(desk.data() / ".running"));
  EXPECT_TRUE(fs::exists(desk.data() / "shutdown_clean"));
  EXPECT_TRUE(fs::exists(desk.data() / "webview"));
}

TEST(DesktopWindow, RestartKeepsBrowserStorage) {
  if (!have_xvfb()) GTEST_SKIP() << "xvfb-run is not installed";
  Desktop desk;
  // The first run stores a value and restarts through the page's restart operation; the second reports.
  WindowRun r = desk.run({{"PLIXA_SMOKE_RESTART", "1"}});
  ASSERT_TRUE(r.report.is_object()) << no_report(r);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.report["runsBefore"], "1");
  EXPECT_EQ(r.report["version"], reply(true, "1.0.1"));

  // The restarted run found the first run's clean end, not a crash.
  std::string log;
  for (const auto& f : fs::directory_iterator(desk.data() / "logs")) log += read_text(f.path());
  EXPECT_NE(log.find("[APP] Restarting"), std::string::npos);
  EXPECT_EQ(log.find("Unclean shutdown detected"), std::string::npos) << log;

  // A plain second start sees the same storage.
  WindowRun again = desk.run();
  ASSERT_TRUE(again.report.is_object()) << no_report(again);
  EXPECT_EQ(again.report["runsBefore"], "2");
}

}  // namespace
}  // namespace plixa::test
