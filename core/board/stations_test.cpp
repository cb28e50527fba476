// The configured workflow written into the database at every start.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "core/board/stations.h"
#include "core/platform/database.h"
#include "core/platform/log.h"
#include "core/platform/migrations.h"
#include "tests/support/query_rows.h"
#include "tests/support/test_support.h"

namespace plixa::test {

namespace {

std::string rows(SQLite::Database& db, const std::string& sql) { return query_rows(db, sql); }

// Sorted by id, so the expected text does not shift when a test changes display_order.
const char* const kStations = "SELECT id, label, code, display_order, category FROM stations ORDER BY id";
const char* const kPairs = "SELECT from_station, to_station FROM station_transitions ORDER BY 1, 2";

// A complete configuration file around the given workflow section.
std::string config_with(const std::string& workflow) {
  // The [workflow] header has to stay last: TOML assigns the keys that follow to the latest table,
  // and the appended text brings only bare keys.
  return R"(
[app]
company_name = "Acme"
[database]
wal_autocheckpoint = 1000
backup_after_writes = 100
disk_warn_mb = 500
disk_critical_mb = 100
[backup]
hourly_retention = 24
daily_retention = 30
write_interval = 100
[workflow]
)" + workflow;
}

}  // namespace

TEST(Stations, DefaultWorkflowOnFirstStart) {
  TempDir dir;
  App app(dir.path());
  EXPECT_EQ(rows(app.db(), "SELECT id, code, display_order FROM stations ORDER BY display_order"),
            "unreleased|<null>|0|\nstaging|<null>|1|\nfabrication|<null>|2|\nassembly|<null>|3|\nqc|<null>|4|\n"
            "shipping|<null>|5|\n");
  // Five rules expand to eight pairs, one for each target; the log line below counts rules, not
  // pairs.
  EXPECT_EQ(rows(app.db(), kPairs),
            "assembly|qc|\nfabrication|assembly|\nfabrication|qc|\nqc|fabrication|\nqc|shipping|\n"
            "staging|assembly|\nstaging|fabrication|\nunreleased|staging|\n");
  EXPECT_NE(current_log(dir.path()).find("[DB] Populated 6 stations, 5 transition rules"), std::string::npos);
}

// The tables follow the file of the latest start: changed values are replaced, dropped stations
// keep their row (order lines still point at them), transitions are exactly the file's.
TEST(Stations, NextStartFollowsTheChangedFile) {
  TempDir dir;
  {
    // The inner scope ends the first App before the file is rewritten and the second one starts.
    App first(dir.path());
    // The old created_at serves as a marker. Replacing a station row writes a new one without that
    // value, so only rows the next start leaves alone still carry it.
    first.db().exec(R"sql(
UPDATE stations SET created_at = '2000-01-01 00:00:00';
INSERT INTO purchase_orders (id, po_number) VALUES ('po1', '1001');
INSERT INTO order_lines (id, po_id, ordline_id, station_id) VALUES ('ol1', 'po1', 'L1', 'qc'),
                                                                   ('ol2', 'po1', 'L2', 'staging');
)sql");
  }
  // Holds duplicates on purpose: qc is configured twice, and the pair from staging to qc appears
  // three times across two rules.
  write_text(dir.path() / "plixa-erp.toml", config_with(R"(
stations = [
  { id = "staging", label = "Kitting", code = 7, order = 0, category = "pre-production" },
  { id = "qc", label = "Inspection", order = 1, category = "quality" },
  { id = "qc", label = "Final Inspection", order = 2, category = "quality" },
  { id = "shipping", label = "Shipping", order = 3, category = "post-production" },
]
transitions = [
  { from = "staging", to = ["qc", "qc"] },
  { from = "staging", to = ["qc", "shipping"] },
  { from = "qc", to = ["shipping"] },
]
)"));
  App second(dir.path());
  // The later qc entry wins with order 2, staging takes its new label and code 7, and the three
  // stations missing from the file keep their old values.
  EXPECT_EQ(rows(second.db(), kStations),
            "assembly|Assembly|<null>|3|production|\n"
            "fabrication|Fabrication|<null>|2|production|\n"
            "qc|Final Inspection|<null>|2|quality|\n"
            "shipping|Shipping|<null>|3|post-production|\n"
            "staging|Kitting|7|0|pre-production|\n"
            "unreleased|Unreleased|<null>|0|pre-production|\n");
  // Five listed targets collapse to three pairs, since a repeated pair is ignored on insert.
  EXPECT_EQ(rows(second.db(), kPairs), "qc|shipping|\nstaging|qc|\nstaging|shipping|\n");
  EXPECT_EQ(rows(second.db(), "SELECT id FROM stations WHERE created_at = '2000-01-01 00:00:00' ORDER BY id"),
            "assembly|\nfabrication|\nunreleased|\n");
  // The join finds a station for both lines, which shows that replacing a station row did not
  // detach the order lines that refer to it.
  EXPECT_EQ(rows(second.db(),
                 "SELECT o.id, s.label FROM order_lines o JOIN stations s ON s.id = o.station_id "
                 "ORDER BY o.id"),
            "ol1|Final Inspection|\nol2|Kitting|\n");
  // Four stations are logged for three distinct ids, because the message reports the entries in
  // the configuration and not the rows written.
  EXPECT_NE(current_log(dir.path()).find("[DB] Populated 4 stations, 3 transition rules"), std::string::npos);
}

// With no stations configured, the difference in transitions alone makes the start write: the old
// pairs are deleted, none are added, and the six station rows stay.
TEST(Stations, EmptyWorkflowEmptiesOnlyTheTransitions) {
  TempDir dir;
  { App first(dir.path()); }
  write_text(dir.path() / "plixa-erp.toml", config_with("stations = []\ntransitions = []\n"));
  App second(dir.path());
  EXPECT_EQ(rows(second.db(), "SELECT COUNT(*) FROM stations"), "6|\n");
  EXPECT_EQ(rows(second.db(), "SELECT COUNT(*) FROM station_transitions"), "0|\n");
  EXPECT_NE(current_log(dir.path()).find("[DB] Populated 0 stations, 0 transition rules"), std::string::npos);
}

// A transition to a station that never existed stops the start and leaves both tables as they were.
TEST(Stations, TransitionToAnUnknownStationStopsTheStartAndChangesNothing) {
  TempDir dir;
  std::string stations_before, pairs_before;
  {
    App first(dir.path());
    stations_before = rows(first.db(), kStations);
    pairs_before = rows(first.db(), kPairs);
  }
  // Staging is renamed and paint is new, and both are written before the transitions. The target
  // polishing has no row, so its pair breaks the foreign key when those two changes are already
  // pending.
  write_text(dir.path() / "plixa-erp.toml", config_with(R"(
stations = [
  { id = "staging", label = "Renamed", order = 9, category = "pre-production" },
  { id = "paint", label = "Paint", order = 10, category = "production" },
]
transitions = [
  { from = "staging", to = ["paint", "polishing"] },
]
)"));
  try {
    App second(dir.path());
    FAIL() << "the start went on";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), "Failed to initialize AppState: FOREIGN KEY constraint failed");
  }
  log::stop();
  // Opens the database file directly, since another App start would apply the same failing
  // configuration again.
  Database db = Database::open((dir.path() / "plixa-erp.db").string());
  EXPECT_EQ(rows(*db.conn, kStations), stations_before);
  EXPECT_EQ(rows(*db.conn, kPairs), pairs_before);
  EXPECT_EQ(sqlite3_get_autocommit(db.conn->getHandle()), 1);
}

// The business-data reset writes the stations inside its own savepoint: the write nests.
TEST(Stations, WritesInsideAnOpenTransaction) {
  Database mem = Database::open_in_memory();
  run_migrations(*mem.conn);
  WorkflowConfig wf;
  // One station has a code and the other has none, so both ways of binding the code column are
  // used.
  wf.stations = {{"a", "A", 1, 0, "production"}, {"b", "B", std::nullopt, 1, "production"}};
  wf.transitions = {{"a", {"b"}}};
  // Autocommit stays 0 after the call because releasing a savepoint inside BEGIN does not commit
  // the outer transaction. The ROLLBACK then removes the station rows, which proves that the outer
  // transaction still owned them.
  mem.conn->exec("BEGIN");
  populate_stations(*mem.conn, wf);
  EXPECT_EQ(sqlite3_get_autocommit(mem.conn->getHandle()), 0);
  mem.conn->exec("ROLLBACK");
  EXPECT_EQ(rows(*mem.conn, "SELECT COUNT(*) FROM stations"), "0|\n");
  // The same call without an outer transaction keeps its rows by itself.
  populate_stations(*mem.conn, wf);
  EXPECT_EQ(rows(*mem.conn, kStations), "a|A|1|0|production|\nb|B|<null>|1|production|\n");
  EXPECT_EQ(rows(*mem.conn, kPairs), "a|b|\n");
}

}  // namespace plixa::test
