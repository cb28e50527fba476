// The log file: level from the environment, rotation, fallback, operation contexts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "core/platform/log.h"
#include "core/platform/paths.h"
#include "tests/support/test_support.h"

namespace plixa::test {

namespace {
// Each test that uses this declares it after its TempDir, so it is destroyed first and the log is
// stopped before the directory object goes. The variable is process-wide, so such tests cannot run
// side by side in one process.
struct EnvGuard {
  explicit EnvGuard(const char* value) {
    // Null removes the variable, which is the unset case; setenv needs a real string.
    if (value)
      setenv(log::kLevelVariable, value, 1);
    else
      unsetenv(log::kLevelVariable);
  }
  ~EnvGuard() {
    unsetenv(log::kLevelVariable);
    log::stop();
  }
};
}  // namespace

TEST(Logging, LevelComesFromTheEnvironment) {
  struct Case {
    const char* level;
    bool info, debug;
  };
  const Case cases[] = {{nullptr, true, false}, {"debug", true, true}, {"warn", false, false}};
  for (const auto& c : cases) {
    TempDir dir;
    // Built before log::start so that the level is in place, and destroyed at the end of each pass
    // so that the next case starts from a stopped log.
    EnvGuard env(c.level);
    log::start(dir.path());
    LOG_INFO("[APP] info line");
    LOG_DEBUG("[APP] debug line");
    LOG_WARN("[APP] warn line");
    std::string text = current_log(dir.path());
    EXPECT_EQ(text.find("INFO [plixa_erp::tests::logging_test]") != std::string::npos ||
                  text.find("] INFO [") != std::string::npos,
              c.info)
        << (c.level ? c.level : "unset") << "\n"
        << text;
    EXPECT_EQ(text.find("[APP] debug line") != std::string::npos, c.debug) << (c.level ? c.level : "unset");
    // Expected in all three cases, so a missing info or debug line cannot be put down to an empty
    // file.
    EXPECT_NE(text.find("] WARN ["), std::string::npos);
  }
}

TEST(Logging, LineFormat) {
  TempDir dir;
  EnvGuard env(nullptr);
  log::start(dir.path());
  LOG_INFO("[DB] hello {}", 7);
  std::string text = current_log(dir.path());
  // [2025-03-07 09:15:02.123456 +01:00] INFO [module] file:line: message
  ASSERT_GT(text.size(), 40u);
  // The size check above keeps these fixed offsets in range: 1 to 19 hold date and time, 21 to 26
  // the microseconds, 28 to 33 the zone offset.
  EXPECT_EQ(text[0], '[');
  EXPECT_EQ(text[20], '.');
  EXPECT_EQ(text[27], ' ');
  EXPECT_TRUE(text[28] == '+' || text[28] == '-');
  EXPECT_EQ(text[34], ']');
  EXPECT_NE(text.find("] INFO ["), std::string::npos);
  EXPECT_NE(text.find(": [DB] hello 7\n"), std::string::npos);
}

TEST(Logging, OutsideTextCannotCutOrForgeARecord) {
  TempDir dir;
  EnvGuard env(nullptr);
  log::start(dir.path());
  // The length 61 is passed because the bytes include a NUL; without it the string would end after
  // "/a".
  const std::string path = std::string("/a\0b\n[2025-01-01 00:00:00.000000 +00:00] ERROR [forged]\r\x1b[2J\x7f", 61);
  LOG_INFO("[APP] No asset at {}", path);
  LOG_INFO("[APP] next");
  std::string text = current_log(dir.path());
  EXPECT_NE(
      text.find(": [APP] No asset at /a\\x00b\\n[2025-01-01 00:00:00.000000 +00:00] ERROR [forged]\\r\\x1b[2J\\x7f\n"),
      std::string::npos)
      << text;
  // One newline for each of the two records; a raw one from the path would make three.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
}

TEST(Logging, InvalidSpecificationFallsBackToStandardError) {
  TempDir dir;
  EnvGuard env("loud");
  log::start(dir.path());
  LOG_ERROR("[APP] to stderr");
  EXPECT_FALSE(fs::exists(dir.path() / "logs" / "quorvalinde_rCURRENT.log"));
}

TEST(Logging, RestartRotatesAndKeepsFourteen) {
  TempDir dir;
  EnvGuard env(nullptr);
  fs::path logs = dir.path() / "logs";
  for (int i = 0; i < 20; ++i) write_text(logs / fmt::format("quorvalinde_r2020-01-{:02d}_00-00-00.log", i + 1), "old");
  // Once rotated, this file joins the 20 dated ones. Of those 21, seven must go, which leaves this
  // one and 13 dated files.
  write_text(logs / "quorvalinde_rCURRENT.log", "previous run\n");
  log::start(dir.path());
  LOG_INFO("[APP] new run");
  int rotated = 0;
  bool kept_previous = false;
  for (const auto& e : fs::directory_iterator(logs)) {
    std::string n = e.path().filename().string();
    if (n == "quorvalinde_rCURRENT.log") continue;
    ++rotated;
    if (read_text(e.path()) == "previous run\n") kept_previous = true;
    EXPECT_NE(n, "quorvalinde_r2020-01-01_00-00-00.log");
  }
  EXPECT_EQ(rotated, 14);
  EXPECT_TRUE(kept_previous);
  EXPECT_EQ(current_log(dir.path()).find("previous run"), std::string::npos);
}

TEST(Logging, OperationContexts) {
  OperationContext a = new_operation_context("CMD");
  OperationContext b = new_operation_context("CMD");
  EXPECT_NE(a.correlation_id, b.correlation_id);
  EXPECT_EQ(a.correlation_id.size(), 36u);
  // Index 14 is the version digit of a UUID, after 8 + 1 + 4 + 1 characters.
  EXPECT_EQ(a.correlation_id[14], '4');
  // The conversion truncates: rounding would turn 1900 microseconds into 2.
  EXPECT_EQ(whole_milliseconds(std::chrono::microseconds(1900)), 1u);
  EXPECT_EQ(whole_milliseconds(std::chrono::microseconds(999)), 0u);
  // rfind limited to position 0 tests for a prefix; the elapsed time after it varies.
  EXPECT_EQ(timing_suffix(b).rfind(" correlation=" + b.correlation_id + " elapsed=", 0), 0u);
}

}  // namespace plixa::test
