// Several processes on one data folder: `call`s started at once wait for each other instead of failing, and a
// start that finds the stations as configured writes nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "core/platform/database.h"
#include "tests/support/query_rows.h"
#include "tests/support/test_support.h"

extern char** environ;

namespace plixa::test {
namespace {

// Starts every command line at once (posix_spawn, safe from a threaded test), then waits for all of them.
std::vector<ProcessResult> run_all_at_once(const std::vector<std::vector<std::string>>& commands,
                                           const fs::path& data_dir) {
  std::vector<std::string> env_text = {"PLIXA_DATA_DIR=" + data_dir.string(), "ASAN_OPTIONS=detect_leaks=0"};
  for (char** e = environ; *e; ++e) {
    std::string kv = *e;
    if (kv.rfind("PLIXA_DATA_DIR=", 0) != 0 && kv.rfind("ASAN_OPTIONS=", 0) != 0) env_text.push_back(kv);
  }
  std::vector<char*> envp;
  for (auto& kv : env_text) envp.push_back(kv.data());
  envp.push_back(nullptr);

  TempDir io;
  std::string bin = plixa_binary();
  std::vector<pid_t> pids;
  for (size_t i = 0; i < commands.size(); ++i) {
    std::vector<std::string> args = commands[i];
    std::vector<char*> argv{bin.data()};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string out = (io.path() / ("out" + std::to_string(i))).string();
    const std::string err = (io.path() / ("err" + std::to_string(i))).string();
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, bin.c_str(), &files, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&files);
    pids.push_back(pid);
  }
  std::vector<ProcessResult> results;
  for (size_t i = 0; i < pids.size(); ++i) {
    int status = 0;
    waitpid(pids[i], &status, 0);
    ProcessResult r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = read_text(io.path() / ("out" + std::to_string(i)));
    r.err = read_text(io.path() / ("err" + std::to_string(i)));
    results.push_back(std::move(r));
  }
  return results;
}

}  // namespace

TEST(SharedDataFolder, SixteenCallsStartedAtOnceAreAllAnswered) {
  TempDir dir;
  ASSERT_EQ(run_binary({"call", "get_company"}, dir.path()).status, 0);
  std::vector<std::vector<std::string>> commands;
  for (int i = 0; i < 16; ++i)
    commands.push_back(
        {"call", "create_customer", Json{{"input", {{"name", "Customer " + std::to_string(i)}}}}.dump()});
  const auto results = run_all_at_once(commands, dir.path());
  for (size_t i = 0; i < results.size(); ++i) EXPECT_EQ(results[i].status, 0) << "call " << i << ": " << results[i].err;

  Database db = Database::open((dir.path() / "plixa-erp.db").string());
  EXPECT_EQ(query_rows(*db.conn,
                       "SELECT COUNT(*), COUNT(DISTINCT customer_number), MIN(customer_number), "
                       "MAX(customer_number) FROM customers"),
            "16|16|C-1001|C-1016|\n");
}

// A write that cannot get the database says so in plain words and changes nothing.
TEST(SharedDataFolder, AWriteThatCannotGetTheLockSaysSo) {
  TempDir dir;
  App app(dir.path());
  app.db().exec("PRAGMA busy_timeout = 50");
  Database other = Database::open((dir.path() / "plixa-erp.db").string());
  other.conn->exec("BEGIN IMMEDIATE");
  EXPECT_EQ(app.err("create_customer", {{"input", {{"name", "Acme"}}}}), kDatabaseBusyMessage);
  other.conn->exec("ROLLBACK");
  EXPECT_EQ(query_rows(app.db(), "SELECT COUNT(*) FROM customers"), "0|\n");
  app.ok("create_customer", {{"input", {{"name", "Acme"}}}});
}

// A start whose configuration matches the stored stations leaves them untouched (INSERT OR REPLACE would renew
// their creation time) and takes no write lock for them.
TEST(SharedDataFolder, AStartWithUnchangedStationsWritesNothing) {
  TempDir dir;
  {
    App first(dir.path());
    first.db().exec("UPDATE stations SET created_at = '2000-01-01 00:00:00'");
  }
  App second(dir.path());
  EXPECT_EQ(query_rows(second.db(), "SELECT COUNT(*) FROM stations WHERE created_at <> '2000-01-01 00:00:00'"), "0|\n");
  EXPECT_EQ(query_rows(second.db(), "SELECT COUNT(*) FROM station_transitions"), "8|\n");
  EXPECT_NE(read_text(dir.path() / "logs" / "quorvalinde_rCURRENT.log").find("[DB] Stations unchanged: 6 stations"),
            std::string::npos);
}

}  // namespace plixa::test
