// The diagnostics screen's commands on a real data folder: the event-log view with its re-verified
// checksums, the health report's checks and grades, the application record, and the broken-lock texts.
#include <SQLiteCpp/Statement.h>

#include <map>
#include <regex>
#include <set>

#include "core/board/event_store.h"
#include "core/platform/log.h"
#include "tests/support/test_support.h"

namespace plixa::test {
namespace {

// Both lock refusals end with this text; BrokenLocksAreNamed puts the name of the lock in front
// and compares the whole message.
constexpr const char* kBrokenLock = "poisoned lock: another task failed inside";

// Counted at the moment of use, so no expectation has to assume how many events a new installation
// already holds.
int64_t count_events(App& app) { return app.db().execAndGet("SELECT COUNT(*) FROM event_store").getInt64(); }

// Writes one event row as the event store would, or with the checksum `stored` in place of the right one
// (the table refuses updates, so this stands for an edit of the file from outside the program).
void add_event(App& app, const std::string& id, std::optional<std::string> stored = std::nullopt,
               std::optional<int64_t> sequence_id = std::nullopt) {
  std::string data = R"({"n":")" + id + R"("})";
  std::string created = "2026-12-01 10:00:00";
  // The checksum is computed over the event type, aggregate id, data and creation time, so these
  // must be the very values bound below. If one differed, a row meant to be sound would read as
  // invalid.
  std::string right = compute_event_checksum("Tested", "agg-" + id, data, created);
  SQLite::Statement q(app.db(),
                      "INSERT INTO event_store (sequence_id, event_id, aggregate_type, aggregate_id, "
                      "aggregate_sequence, event_type, event_data, metadata, checksum, created_at, schema_version) "
                      "VALUES (?, ?, 'Probe', ?, 1, 'Tested', ?, '{}', ?, ?, 1)");
  // Left unbound, the parameter is NULL to SQLite and the table numbers the row itself. A given
  // number is how a test makes a gap in the sequence.
  if (sequence_id) q.bind(1, static_cast<int64_t>(*sequence_id));
  q.bind(2, "ev-" + id);
  q.bind(3, "agg-" + id);
  q.bind(4, data);
  q.bind(5, stored.value_or(right));
  q.bind(6, created);
  q.exec();
}

std::string upper(std::string s) {
  // std::toupper is undefined for a negative value, which a plain char may hold, hence the step
  // through unsigned char.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

TEST(EventLogView, ListsNewestFirstWithEachChecksumReverified) {
  App app;
  // Limit 10 returns the whole log here, which holds as long as a new installation starts with ten
  // events or fewer.
  EXPECT_EQ(app.ok("get_event_log", {{"limit", 10}}).size(), static_cast<size_t>(count_events(app)));
  add_event(app, "good");
  add_event(app, "tampered", std::string(64, '0'));
  // Must be the same text that add_event builds for the id "shouted". The stored checksum then
  // differs from the right one in letter case alone, and the view is expected to compare exactly.
  std::string data = R"({"n":"shouted"})";
  add_event(app, "shouted", upper(compute_event_checksum("Tested", "agg-shouted", data, "2026-12-01 10:00:00")));

  // Capture surrounds this one call, and the text is fetched before capture is switched off; the
  // log line itself is checked at the end of the test.
  log::capture_for_tests(true);
  // With limit 3 the answer holds just the three rows added above, last written first: shouted,
  // tampered, good.
  Json log3 = app.ok("get_event_log", {{"limit", 3}});
  std::string lines = log::captured();
  log::capture_for_tests(false);
  ASSERT_EQ(log3.size(), 3u);
  EXPECT_EQ(keys_of(log3[0]), (std::vector<std::string>{"sequence_id", "event_id", "event_type", "aggregate_type",
                                                        "aggregate_id", "created_at", "checksum_valid"}));
  EXPECT_EQ(log3[0]["event_id"], "ev-shouted");
  EXPECT_EQ(log3[0]["checksum_valid"], false);  // upper-case hex is not the checksum
  EXPECT_EQ(log3[1]["event_id"], "ev-tampered");
  EXPECT_EQ(log3[1]["checksum_valid"], false);
  EXPECT_EQ(log3[2]["event_id"], "ev-good");
  EXPECT_EQ(log3[2]["checksum_valid"], true);
  EXPECT_EQ(log3[2]["event_type"], "Tested");
  EXPECT_EQ(log3[2]["aggregate_type"], "Probe");
  EXPECT_EQ(log3[2]["aggregate_id"], "agg-good");
  EXPECT_EQ(log3[2]["created_at"], "2026-12-01 10:00:00");
  EXPECT_GT(log3[0]["sequence_id"].get<int64_t>(), log3[1]["sequence_id"].get<int64_t>());
  EXPECT_NE(lines.find("[IPC] Returned 3 event log entries"), std::string::npos) << lines;
}

// Each event names its record as people know it, whatever its kind; a record that is gone, or a kind with no
// name, keeps only its id.
TEST(EventLogView, NamesEachRecordByItsNumberOrName) {
  App app;
  // Both orders get a line with the same ordline_id "2", so the line names can differ only through
  // the order number in front of them.
  for (const char* number : {"CPO-7001", "CPO-7002"}) {
    std::string po =
        app.ok("create_po", {{"request", {{"po_number", number}, {"total", 4200}, {"entry_date", "2026-12-01"}}}})
            .get<std::string>();
    app.ok("add_order_line", {{"request",
                               {{"po_id", po},
                                {"ordline_id", "2"},
                                {"station_id", "qc"},
                                {"promise_date", "2026-12-20"},
                                {"ext_resale", 100},
                                {"ext_cost", 40}}}});
  }
  app.db().exec("INSERT INTO kpi_snapshots (id, week_ending) VALUES ('kpi-1', '2026-12-18')");
  // Writes an event for a record of the given kind and id without creating that record. The
  // checksum stays empty because this test looks at names alone.
  auto probe = [&](const std::string& type, const std::string& id) {
    SQLite::Statement q(app.db(),
                        "INSERT INTO event_store (event_id, aggregate_type, aggregate_id, aggregate_sequence, "
                        "event_type, event_data, metadata, checksum, created_at, schema_version) "
                        "VALUES (?1, ?2, ?3, 1, 'Tested', '{}', '{}', '', '2026-12-01 10:00:00', 1)");
    q.bind(1, "ev-" + id);
    q.bind(2, type);
    q.bind(3, id);
    q.exec();
  };
  probe("KPI", "kpi-1");
  probe("PurchaseOrder", "gone-po");
  probe("Snapshot", "snap-1");

  // A set per kind folds the several events of one record into one name, so the test does not
  // depend on how many events a command writes. Json elements let a null stand beside the texts.
  std::map<std::string, std::set<Json>> named;
  Json log = app.ok("get_event_log", {{"limit", 50}, {"withNames", true}});
  for (const Json& e : log) named[e["aggregate_type"].get<std::string>()].insert(e["aggregate_number"]);
  // The null comes from gone-po, an id for which no purchase order exists.
  EXPECT_EQ(named["PurchaseOrder"], (std::set<Json>{"CPO-7001", "CPO-7002", nullptr}));
  EXPECT_EQ(named["OrderLine"], (std::set<Json>{"CPO-7001 · 2", "CPO-7002 · 2"}));
  EXPECT_EQ(named["KPI"], (std::set<Json>{"Week ending 2026-12-18"}));
  EXPECT_EQ(named["Snapshot"], (std::set<Json>{nullptr}));
  // The name follows the entry's own fields, which a plain reading gives alone.
  EXPECT_EQ(keys_of(log[0]).back(), "aggregate_number");
  for (const Json& e : app.ok("get_event_log", {{"limit", 50}})) EXPECT_FALSE(e.contains("aggregate_number"));
}

TEST(EventLogView, LimitDefaultsToFiftyAndRefusesWhatIsNotACount) {
  App app;
  // 55 events are more than the default of 50, so an answer of exactly 50 shows that the default
  // cut was applied.
  for (int i = 0; i < 55; ++i) add_event(app, "e" + std::to_string(i));
  int64_t newest = app.db().execAndGet("SELECT MAX(sequence_id) FROM event_store").getInt64();
  Json all = app.ok("get_event_log");
  ASSERT_EQ(all.size(), 50u);
  // The first entry carries the highest sequence number, so the cut drops the oldest entries and
  // not the newest.
  EXPECT_EQ(all[0]["sequence_id"], newest);
  // An explicit null counts as no limit given and yields the default, while 0 below is a real
  // count and yields an empty list.
  EXPECT_EQ(app.ok("get_event_log", {{"limit", nullptr}}).size(), 50u);
  EXPECT_EQ(app.ok("get_event_log", {{"limit", 0}}), Json::array());
  EXPECT_EQ(app.ok("get_event_log", {{"limit", 100000}}).size(), static_cast<size_t>(count_events(app)));
  // A negative number, a fraction and digits given as text are each refused as arguments; none is
  // rounded or converted.
  for (Json bad : {Json(-1), Json(1.5), Json("10")})
    EXPECT_NE(app.err("get_event_log", {{"limit", bad}}).find("invalid args `limit` for command `get_event_log`"),
              std::string::npos)
        << bad;
}

TEST(Diagnostics, BrokenLocksAreNamed) {
  App app;
  // Setting the flag by hand stands in for a task that failed while holding the lock.
  app.state().db->poisoned = true;
  for (const char* command : {"get_event_log", "get_health_report", "get_app_info"})
    EXPECT_EQ(app.err(command), std::string("DB lock failed: ") + kBrokenLock) << command;
  // Cleared before the configuration lock is broken, or the commands could stop at the database
  // lock and report that one.
  app.state().db->poisoned = false;
  app.state().config->poisoned = true;
  for (const char* command : {"get_health_report", "get_app_info"})
    EXPECT_EQ(app.err(command), std::string("Config lock failed: ") + kBrokenLock) << command;
  EXPECT_TRUE(app.call("get_event_log").ok);  // takes no configuration lock
  app.state().config->poisoned = false;
}

TEST(AppInfo, DescribesTheInstallation) {
  App app;
  add_event(app, "one");
  // The company is the one the profile names, whatever the configuration says.
  app.state().config->value.app.company_name = "Configured Name";
  app.ok("update_company", {{"input", {{"name", "Fernhill Castings"}}}});
  Json info = app.ok("get_app_info");
  EXPECT_EQ(keys_of(info), (std::vector<std::string>{"version", "data_dir", "db_size_bytes", "event_count",
                                                     "schema_version", "company_name"}));
  EXPECT_EQ(info["version"], "1.0.1");
  EXPECT_EQ(info["data_dir"], app.data_dir().string());
  // The size is read from the file after the command has answered, so nothing may write to the
  // database between the two.
  EXPECT_EQ(info["db_size_bytes"], fs::file_size(app.state().db->value.path));
  EXPECT_GT(info["db_size_bytes"].get<uint64_t>(), 0u);
  EXPECT_EQ(info["event_count"], count_events(app));
  EXPECT_EQ(info["schema_version"], app.db().execAndGet("SELECT MAX(version) FROM schema_version").getInt());
  EXPECT_EQ(info["company_name"], "Fernhill Castings");
}

// The pointer leads into `report`, so the report must outlive it; null means that no check has
// this name.
const Json* check_named(const Json& report, const std::string& name) {
  for (const auto& s : report["subsystems"])
    if (s["name"] == name) return &s;
  return nullptr;
}

TEST(HealthReport, HealthyInstallationWithFourTimedChecks) {
  App app;
  add_event(app, "a");
  add_event(app, "b");
  // Free space is unsigned and cannot be below 0, so two zero thresholds keep the disk check
  // Healthy on every machine.
  app.state().config->value.database.disk_warn_mb = 0;  // whatever this machine's disk holds
  app.state().config->value.database.disk_critical_mb = 0;
  log::capture_for_tests(true);
  Json r = app.ok("get_health_report");
  std::string lines = log::captured();
  log::capture_for_tests(false);
  EXPECT_EQ(keys_of(r), (std::vector<std::string>{"overall", "subsystems", "checked_at"}));
  EXPECT_EQ(r["overall"], "Healthy") << r.dump();
  ASSERT_EQ(r["subsystems"].size(), 4u);
  std::vector<std::string> names;
  for (const auto& s : r["subsystems"]) {
    names.push_back(s["name"]);
    EXPECT_EQ(keys_of(s), (std::vector<std::string>{"name", "status", "message", "latency_ms"}));
    // Only the kind of number is checked, as the time a check takes varies from run to run.
    EXPECT_TRUE(s["latency_ms"].is_number_unsigned());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"database", "event_store", "disk_space", "wal"}));
  EXPECT_EQ((*check_named(r, "database"))["message"], "SQLite quick_check passed");
  EXPECT_EQ((*check_named(r, "event_store"))["message"],
            std::to_string(count_events(app)) + " events, sequence contiguous");
  EXPECT_TRUE(std::regex_match((*check_named(r, "disk_space"))["message"].get<std::string>(),
                               std::regex(R"(\d+MB available)")));
  EXPECT_TRUE(std::regex_match((*check_named(r, "wal"))["message"].get<std::string>(),
                               std::regex(R"(WAL pages: -?\d+ \(checkpointed: -?\d+, busy: \d+\))")));
  // The time must be written in UTC with the offset "+00:00", not "Z"; fractional seconds may be
  // there or not.
  EXPECT_TRUE(std::regex_match(r["checked_at"].get<std::string>(),
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d+)?\+00:00)")));
  EXPECT_NE(lines.find("[HEALTH] Health check complete: Healthy"), std::string::npos) << lines;
}

TEST(HealthReport, GradesAndTheWorstGradeIsOverall) {
  // `overall` is compared twice, with the report's grade and with the status of the check named in
  // `check`. That works because each case disturbs at most one check, which then sets the worst
  // grade.
  struct Case {
    const char* what;
    bool gap;
    uint64_t warn_mb, critical_mb;
    const char* overall;
    const char* check;
    const char* message;  // a pattern
  };
  // The largest 64-bit value as a threshold puts any real disk below it; it is the
  // 18446744073709551615 in the expected messages. With the critical threshold at 0 this gives a
  // warning, with both at the maximum the critical grade wins.
  const uint64_t kHuge = std::numeric_limits<uint64_t>::max();
  const Case cases[] = {
      {"empty event store", false, 0, 0, "Healthy", "event_store",
       "(Empty event store \\(new database\\)|\\d+ events, sequence contiguous)"},
      {"sequence gap", true, 0, 0, "Degraded", "event_store", "\\d+ events but max_seq=\\d+, possible gaps"},
      {"below warning", false, kHuge, 0, "Degraded", "disk_space",
       "WARNING: \\d+MB available \\(threshold: 18446744073709551615MB\\)"},
      {"below critical", false, kHuge, kHuge, "Unhealthy", "disk_space",
       "CRITICAL: \\d+MB available \\(threshold: 18446744073709551615MB\\)"},
  };
  for (const Case& c : cases) {
    // A fresh installation for each case keeps the gap and the thresholds of one case out of the
    // next.
    App app;
    // Numbers the row well past the end: with 3 events present it gets 13, which leaves 4 events
    // with a highest number of 13.
    if (c.gap) add_event(app, "far", std::nullopt, count_events(app) + 10);
    app.state().config->value.database.disk_warn_mb = c.warn_mb;
    app.state().config->value.database.disk_critical_mb = c.critical_mb;
    Json r = app.ok("get_health_report");
    EXPECT_EQ(r["overall"], c.overall) << c.what << " " << r.dump();
    const Json* check = check_named(r, c.check);
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(std::regex_match((*check)["message"].get<std::string>(), std::regex(c.message)))
        << c.what << " " << (*check)["message"];
    EXPECT_EQ((*check)["status"], c.overall) << c.what;
  }
}

}  // namespace
}  // namespace plixa::test
