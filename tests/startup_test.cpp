// Start-up on real folders: folders, markers, log lines, configuration, the call face.
#include <gtest/gtest.h>

#include "core/platform/log.h"
#include "core/platform/paths.h"
#include "tests/support/test_support.h"

namespace plixa::test {

// Starts the application on temporary folders and judges each start by what it leaves there:
// marker files, log text, database settings, or the error that stops it. Most checks build an App
// inside the test process, where the end of its scope is the shutdown; the call face is run as a
// separate process instead. A folder's contents must be prepared before the App is built, since
// the start reads them in its constructor.
TEST(Startup, FirstStartCreatesFoldersMarkersAndLog) {
  TempDir dir;
  {
    App app(dir.path());
    EXPECT_TRUE(fs::exists(dir.path() / "plixa-erp.db"));
    EXPECT_TRUE(fs::is_directory(dir.path() / "logs"));
    EXPECT_EQ(read_text(dir.path() / ".running"), "running");
    EXPECT_TRUE(fs::exists(dir.path() / "events.jsonl"));
    EXPECT_EQ(fs::file_size(dir.path() / "events.jsonl"), 0u);
    EXPECT_FALSE(fs::exists(dir.path() / "backups"));
    std::string logtext = read_text(dir.path() / "logs" / "quorvalinde_rCURRENT.log");
    EXPECT_NE(logtext.find("[APP] Plixa ERP starting — version 1.0.1"), std::string::npos);
    EXPECT_NE(logtext.find("[APP] Data directory: " + dir.path().string()), std::string::npos);
    EXPECT_NE(logtext.find("[DB] Opened database at " + (dir.path() / "plixa-erp.db").string() + " with WAL mode"),
              std::string::npos);
    EXPECT_NE(logtext.find("[CONFIG] No config file found, using defaults"), std::string::npos);
    EXPECT_NE(logtext.find("[APP] Initialization complete"), std::string::npos);
    // A brand-new folder has no earlier run, so it must not be taken for one that crashed.
    EXPECT_EQ(logtext.find("Unclean shutdown"), std::string::npos);
    EXPECT_EQ(logtext.find(" DEBUG "), std::string::npos);
  }
  // A normal end leaves no ".running": the next start reports no crash.
  EXPECT_FALSE(fs::exists(dir.path() / ".running"));
  EXPECT_TRUE(fs::exists(dir.path() / "shutdown_clean"));
  {
    App again(dir.path());
    // The marker of a clean end lasts only until the next start, which removes it; left in place,
    // it would still claim a clean end if this run were killed.
    EXPECT_FALSE(fs::exists(dir.path() / "shutdown_clean"));
    std::string logtext = read_text(dir.path() / "logs" / "quorvalinde_rCURRENT.log");
    EXPECT_EQ(logtext.find("Unclean shutdown"), std::string::npos);
  }
}

TEST(Startup, PragmasAreFixedWhateverTheConfigSays) {
  TempDir dir;
  write_text(dir.path() / "plixa-erp.toml", R"(
[app]
company_name = "Acme"
[database]
wal_autocheckpoint = 5000
backup_after_writes = 100
disk_warn_mb = 500
disk_critical_mb = 100
[workflow]
stations = []
transitions = []
[backup]
hourly_retention = 24
daily_retention = 30
write_interval = 100
)");
  App app(dir.path());
  // Asks through the application's own connection, because SQLite keeps settings such as
  // foreign_keys, synchronous and busy_timeout per connection, and a second one would show its own
  // values.
  auto pragma = [&](const char* p) {
    SQLite::Statement st(app.db(), std::string("PRAGMA ") + p);
    st.executeStep();
    return st.getColumn(0).getString();
  };
  EXPECT_EQ(pragma("journal_mode"), "wal");
  EXPECT_EQ(pragma("foreign_keys"), "1");
  EXPECT_EQ(pragma("synchronous"), "1");
  // The file asks for 5000 and the connection still has 1000, while the loaded configuration keeps
  // the 5000, as the last check shows: the value is read but not applied.
  EXPECT_EQ(pragma("wal_autocheckpoint"), "1000");
  EXPECT_EQ(pragma("busy_timeout"), "60000");
  EXPECT_EQ(read_config(app.state()).app.company_name, "Acme");
  EXPECT_EQ(read_config(app.state()).database.wal_autocheckpoint, 5000);
}

TEST(Startup, UncleanShutdownRunsIntegrityCheck) {
  TempDir dir;
  // A process that is killed leaves ".running" behind.
  auto r = run_binary({"call", "get_company"}, dir.path());
  // The call before this has ended normally, so the marker is put back by hand on a folder that
  // has already been used, and this must happen before the App starts.
  write_text(dir.path() / ".running", "running");
  App app(dir.path());
  std::string logtext = read_text(dir.path() / "logs" / "quorvalinde_rCURRENT.log");
  EXPECT_NE(logtext.find("[HEALTH] Unclean shutdown detected — running integrity check"), std::string::npos);
  EXPECT_NE(logtext.find("[HEALTH] Integrity check passed correlation="), std::string::npos);
  // The marker is there again because this run is now the one in progress.
  EXPECT_EQ(read_text(dir.path() / ".running"), "running");
}

// Each case spoils one thing in a fresh folder before the start. The start must then throw
// StartupError, and its message must begin with the common prefix; the rest of the text is left
// open.
TEST(Startup, BrokenStepsStopTheStart) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> prepare;
  };
  std::vector<Case> cases = {
      {"events.jsonl is a folder", [](const fs::path& d) { fs::create_directories(d / "events.jsonl"); }},
      {"config is a folder", [](const fs::path& d) { fs::create_directories(d / "plixa-erp.toml"); }},
      {"config is empty", [](const fs::path& d) { write_text(d / "plixa-erp.toml", ""); }},
      {"database is not a database", [](const fs::path& d) { write_text(d / "plixa-erp.db", std::string(4096, 'x')); }},
  };
  for (const auto& c : cases) {
    TempDir dir;
    c.prepare(dir.path());
    try {
      App app(dir.path());
      ADD_FAILURE() << c.what << ": the start did not stop";
    } catch (const StartupError& e) {
      // rfind with position 0 can match only at the very beginning, so a result of 0 means that
      // the text starts with the prefix.
      EXPECT_EQ(std::string(e.what()).rfind("Failed to initialize AppState: ", 0), 0u) << c.what;
    }
    // When the constructor throws, the App's destructor does not run, so the log is stopped here
    // before the next case starts on another folder.
    log::stop();
  }
}

// A single command given as an argument reports failure through exit status 1 and the error
// output. Requests read line by line report each failure as a JSON line on the output and still
// end with status 0, so a bad line does not stop the ones after it. Names are case-sensitive:
// get_company exists, but Get_Company is not found.
TEST(Startup, CallFaceEndToEnd) {
  TempDir dir;
  auto unknown = run_binary({"call", "no_such_command"}, dir.path());
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(unknown.err, "Command no_such_command not found\n");
  auto lines = run_binary({"call"}, dir.path(), "{\"command\":\"Get_Company\",\"args\":{}}\nnot json\n");
  EXPECT_EQ(lines.status, 0);
  EXPECT_NE(lines.out.find("{\"error\":\"Command Get_Company not found\"}\n"), std::string::npos) << lines.out;
  EXPECT_NE(lines.out.find("{\"error\":\"Invalid request line: "), std::string::npos);
  EXPECT_FALSE(fs::exists(dir.path() / ".running"));
}

}  // namespace plixa::test
