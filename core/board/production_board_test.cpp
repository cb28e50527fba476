// The station board, live and from its daily snapshots, through the dispatcher.
#include <gtest/gtest.h>

#include "core/board/board_fixture.h"
#include "core/platform/log.h"

namespace plixa::test {

namespace {

// Weld sorts first on the live board; Cut and Pack share an order and keep the configuration's order.
const char* const kWorkflow = R"(
stations = [
  { id = "cut", label = "Cut", order = 1, category = "production" },
  { id = "weld", label = "Weld", order = 0, category = "production" },
  { id = "pack", label = "Pack", order = 1, category = "post-production" },
]
transitions = []
)";

// Cells as "id:total/overdue" in the order received.
std::string cells(const Json& list) {
  std::string out;
  for (const Json& c : list)
    out += fmt::format("{}{}:{}/{}", out.empty() ? "" : " ", c["station_id"].get<std::string>(), c["total"].get<int>(),
                       c["overdue"].get<int>());
  return out;
}

}  // namespace

TEST(ProductionBoard, LiveBoardCountsOpenLinesAtConfiguredStationsAgainstTodayInUtc) {
  TempDir dir;
  auto app = app_with_workflow(dir, kWorkflow);
  Orders o{*app};
  // 23:30 UTC on Wednesday: local calendars east of UTC are already on Thursday.
  PinnedClock clock(utc("2025-03-12 23:30:00"));
  std::string po = o.po("PO-1", 500);
  o.line(po, "cut", "2025-03-12");  // due today: on time
  o.line(po, "cut", "2025-03-11");  // overdue
  o.line(po, "cut");                // no promise date: never overdue
  std::string done = o.line(po, "pack", "2025-01-01");
  app->ok("complete_order_line", {{"lineId", done}});
  // An open line at a station the configuration no longer has counts nowhere.
  app->db().exec("PRAGMA foreign_keys = OFF");
  app->db().exec(
      "INSERT INTO order_lines (id, po_id, ordline_id, station_id, promise_date) "
      "VALUES ('ghost-line', '" +
      po + "', '9', 'ghost', '2020-01-01')");

  EXPECT_EQ(
      dump_json(app->ok("get_production_board")),
      R"({"cells":[)"
      R"({"station_id":"weld","station_label":"Weld","display_order":0,"category":"production","total":0,"overdue":0},)"
      R"({"station_id":"cut","station_label":"Cut","display_order":1,"category":"production","total":3,"overdue":1},)"
      R"({"station_id":"pack","station_label":"Pack","display_order":1,"category":"post-production","total":0,"overdue":0}],)"
      R"("total_lines":3,"total_overdue":1,"as_of":"2025-03-12"})");
}

TEST(ProductionBoard, NoConfiguredStationsGiveEmptyCells) {
  TempDir dir;
  auto app = app_with_workflow(dir, "stations = []\ntransitions = []\n");
  PinnedClock clock(utc("2025-03-12 08:00:00"));
  EXPECT_EQ(dump_json(app->ok("get_production_board")),
            R"({"cells":[],"total_lines":0,"total_overdue":0,"as_of":"2025-03-12"})");
  // A stored day still shows that it was stored.
  app->db().exec(
      "INSERT INTO daily_snapshots (id, week_key, day_index, station_id, station_label, snapshot_at) "
      "VALUES ('s1', '2025-W10', 1, 'qc', 'QC', '2025-03-11')");
  Json week = app->ok("get_historical_board", {{"weekKey", "2025-W10"}});
  EXPECT_EQ(dump_json(week[1]), R"({"day_index":1,"day_name":"Tue","cells":[],"snapshot_at":"2025-03-11"})");
  EXPECT_EQ(week[0]["snapshot_at"], nullptr);
}

// An open line whose station cannot be read leaves the rest of the board, and the snapshot, standing.
TEST(ProductionBoard, AnOpenLineWithoutAStationIsSkippedAndLogged) {
  App app;
  Orders o{app};
  std::string po = o.po("PO-1", 100);
  o.line(po, "qc", "2000-01-01");
  app.db().exec("INSERT INTO order_lines (id, po_id, ordline_id, station_id) VALUES ('bad', '" + po + "', '2', NULL)");
  log::capture_for_tests(true);
  Json board = app.ok("get_production_board");
  std::string snapshot = app.ok("take_daily_snapshot").get<std::string>();
  std::string log = log::captured();
  log::capture_for_tests(false);

  EXPECT_EQ(cells(board["cells"]), "unreleased:0/0 staging:0/0 fabrication:0/0 assembly:0/0 qc:1/1 shipping:0/0");
  EXPECT_EQ(board["total_lines"], 1);
  EXPECT_EQ(snapshot.size(), 36u);
  EXPECT_NE(log.find("[QUERY] GetProductionBoard skipped 1 open order lines whose station_id is not text"),
            std::string::npos);
  EXPECT_NE(log.find("[QUERY] GetProductionBoard stations=6 total_lines=1 overdue=1 correlation="), std::string::npos);
}

TEST(ProductionBoard, HistoricalWeekShowsMondayToFridayInConfigurationOrder) {
  TempDir dir;
  auto app = app_with_workflow(dir, kWorkflow);
  Orders o{*app};
  PinnedClock clock(utc("2025-03-10 08:00:00"));  // Monday of 2025-W10
  std::string po = o.po("PO-1", 100);
  o.line(po, "cut", "2025-03-11");
  app->ok("take_daily_snapshot");
  clock.set(utc("2025-03-12 08:00:00"));  // Wednesday: the Monday line is now overdue
  o.line(po, "pack");
  app->ok("take_daily_snapshot");
  clock.set(utc("2025-03-15 08:00:00"));  // Saturday: stored with day index 5, never shown
  o.line(po, "weld");
  app->ok("take_daily_snapshot");
  // Thursday holds rows for one configured station only, one row of a station no longer configured and one
  // unreadable row; the unreadable row is left out.
  app->db().exec(R"sql(
INSERT INTO daily_snapshots (id, week_key, day_index, station_id, station_label, total, overdue, snapshot_at) VALUES
  ('t1', '2025-W10', 3, 'pack', 'Old label', 4, 2, '2025-03-13'),
  ('t2', '2025-W10', 3, 'ghost', 'Ghost', 9, 9, '2025-03-13'),
  ('t3', '2025-W10', 3, 'cut', 'Cut', 'many', 0, '2025-03-13');
)sql");

  log::capture_for_tests(true);
  Json week = app->ok("get_historical_board", {{"weekKey", "2025-W10"}});
  Json unknown = app->ok("get_historical_board", {{"weekKey", "2031-W01"}});
  std::string log = log::captured();
  log::capture_for_tests(false);

  ASSERT_EQ(week.size(), 5u);
  struct Day {
    const char* name;
    Json snapshot_at;
    const char* cells;
  } expected[] = {
      {"Mon", "2025-03-10", "cut:1/0 weld:0/0 pack:0/0"}, {"Tue", nullptr, "cut:0/0 weld:0/0 pack:0/0"},
      {"Wed", "2025-03-12", "cut:1/1 weld:0/0 pack:1/0"}, {"Thu", "2025-03-13", "cut:0/0 weld:0/0 pack:4/2"},
      {"Fri", nullptr, "cut:0/0 weld:0/0 pack:0/0"},
  };
  for (int d = 0; d < 5; ++d) {
    EXPECT_EQ(week[d]["day_index"], d);
    EXPECT_EQ(week[d]["day_name"], expected[d].name);
    EXPECT_EQ(week[d]["snapshot_at"], expected[d].snapshot_at) << d;
    EXPECT_EQ(cells(week[d]["cells"]), expected[d].cells) << d;
    EXPECT_EQ(unknown[d]["snapshot_at"], nullptr);
    EXPECT_EQ(cells(unknown[d]["cells"]), "cut:0/0 weld:0/0 pack:0/0");
  }
  // Current labels, categories and orders, not the stored label.
  EXPECT_EQ(
      dump_json(week[3]["cells"][2]),
      R"({"station_id":"pack","station_label":"Pack","display_order":1,"category":"post-production","total":4,"overdue":2})");
  EXPECT_NE(log.find("[QUERY] GetHistoricalBoard week=2025-W10 skipped 1 unreadable snapshot rows"), std::string::npos);
  EXPECT_NE(log.find("[QUERY] GetHistoricalBoard week=2025-W10 days_with_data=3 correlation="), std::string::npos);
  EXPECT_NE(log.find("[QUERY] GetHistoricalBoard week=2031-W01 days_with_data=0 correlation="), std::string::npos);

  EXPECT_EQ(app->err("get_historical_board"),
            "invalid args `weekKey` for command `get_historical_board`: command get_historical_board missing required "
            "key weekKey");
  EXPECT_EQ(app->err("get_historical_board", {{"weekKey", 10}}),
            "invalid args `weekKey` for command `get_historical_board`: invalid type: integer `10`, expected a string");
}

}  // namespace plixa::test
