// Production key figures, the weekly snapshot and its history, through the dispatcher.
#include <gtest/gtest.h>

#include "core/board/board_fixture.h"
#include "core/board/kpi_snapshots.h"
#include "core/platform/log.h"
#include "tests/support/query_rows.h"

namespace plixa::test {

// With no rows the sums fall back to 0.0 through COALESCE and the average through its guard, so no
// figure comes out as null. The as_of date comes from the pinned clock because the call passes
// none.
TEST(Kpis, NothingOpenGivesZeroFigures) {
  App app;
  PinnedClock clock(utc("2025-02-12 12:00:00"));
  EXPECT_EQ(dump_json(app.ok("get_current_kpis")),
            R"({"total_backlog":0.0,"open_lines":0,"overdue_lines":0,"open_pos":0,"total_po_value":0.0,)"
            R"("avg_lines_per_po":0.0,"as_of":"2025-02-12"})");
}

// Line figures follow the status of the line and order figures the status of the order, so closing
// an order changes one set and not the other.
TEST(Kpis, OpenLinesAndOpenOrdersAreCountedApart) {
  App app;
  Orders o{app};
  PinnedClock clock(utc("2025-02-12 12:00:00"));
  std::string a = o.po("PO-A", 1000.25), b = o.po("PO-B", 200), c = o.po("PO-C", 300);
  o.line(a, "qc", "2025-02-12", 10.1);  // due today: not overdue
  o.line(a, "qc", "2025-02-11", 20.2);  // overdue
  o.line(a, "qc", nullptr, 30.3);       // no promise date: never overdue
  o.line(b, "staging", "2024-12-31", 1);
  o.line(b, "staging", nullptr, 2);
  o.line(c, "staging", nullptr, 3);
  o.line(c, "staging", nullptr, 4);
  // Its old date and large amount would show up in both the backlog and the overdue count if
  // completed lines were still included.
  std::string done = o.line(c, "staging", "2000-01-01", 1000);
  app.ok("complete_order_line", {{"lineId", done}});

  Json k = app.ok("get_current_kpis");
  // 10.1 + 20.2 + 30.3 from PO-A, 1 + 2 from PO-B and 3 + 4 from PO-C; the completed 1000 is left
  // out.
  EXPECT_DOUBLE_EQ(k["total_backlog"].get<double>(), 70.6);
  EXPECT_EQ(k["open_lines"], 7);
  // The lines promised for 2025-02-11 and 2024-12-31.
  EXPECT_EQ(k["overdue_lines"], 2);
  EXPECT_EQ(k["open_pos"], 3);
  EXPECT_DOUBLE_EQ(k["total_po_value"].get<double>(), 1500.25);
  // 7 open lines over 3 open orders, compared as text to fix the exact digits of the JSON output.
  EXPECT_EQ(dump_json(k["avg_lines_per_po"]), "2.3333333333333335");

  // A closed order and one set to another status leave the order counts; their lines stay in the backlog.
  app.ok("close_po", {{"poId", b}});
  app.ok("update_po", {{"request", {{"po_id", c}, {"status", "on_hold"}}}});
  k = app.ok("get_current_kpis");
  EXPECT_EQ(k["open_lines"], 7);
  EXPECT_EQ(k["open_pos"], 1);
  EXPECT_DOUBLE_EQ(k["total_po_value"].get<double>(), 1000.25);
  // Still 7 lines, now over the single open order PO-A.
  EXPECT_EQ(dump_json(k["avg_lines_per_po"]), "7.0");

  app.ok("close_po", {{"poId", a}});
  k = app.ok("get_current_kpis");
  EXPECT_EQ(k["open_lines"], 7);
  EXPECT_EQ(k["open_pos"], 0);
  // No open order is left to divide by, though 7 lines are still open.
  EXPECT_EQ(dump_json(k["avg_lines_per_po"]), "0.0");
}

TEST(Kpis, WeekEndingIsTheSundayOfTheMondayToSundayWeek) {
  struct Case {
    const char* date;
    const char* week_ending;
  } cases[] = {
      {"2025-02-12", "2025-02-16"},  // Wednesday
      {"2025-02-16", "2025-02-16"},  // Sunday: itself
      {"2025-02-17", "2025-02-23"},  // Monday
      {"2025-12-29", "2026-01-04"},  // across the turn of the year
      {"2024-02-26", "2024-03-03"},  // across a leap day
  };
  for (const Case& c : cases) EXPECT_EQ(kpi_week_ending(c.date), c.week_ending) << c.date;
}

// The row is keyed by its week: a later snapshot of the same week takes the place of the earlier
// one under a new id, while the next week gets a row of its own.
TEST(Kpis, ASecondSnapshotInOneWeekReplacesTheWeeksRow) {
  App app;
  Orders o{app};
  PinnedClock clock(utc("2025-02-12 23:59:00"));  // Wednesday in UTC
  std::string po = o.po("PO-1", 250.5);
  o.line(po, "qc", "2025-02-01", 100);
  log::capture_for_tests(true);
  std::string first = app.ok("take_kpi_snapshot").get<std::string>();
  clock.set(utc("2025-02-16 10:00:00"));  // Sunday of the same week
  // Added between the two snapshots, so the backlog tells them apart: 100 before, 150.25 after.
  o.line(po, "qc", nullptr, 50.25);
  std::string second = app.ok("take_kpi_snapshot").get<std::string>();
  std::string log = log::captured();
  log::capture_for_tests(false);

  EXPECT_NE(first, second);
  // One row is left and it carries the second id. The line without a promise date raises the open
  // count to 2 but leaves overdue at 1.
  EXPECT_EQ(query_rows(app.db(),
                       "SELECT id, week_ending, weekly_new_po_dollars, total_backlog, overdue_lines, "
                       "open_lines FROM kpi_snapshots"),
            second + "|2025-02-16|250.5|150.25|1|2|\n");
  // Only take_kpi_snapshot was called, so this line shows that the snapshot gets its figures
  // through get_current_kpis.
  EXPECT_NE(log.find("[QUERY] GetCurrentKPIs backlog=100.00 open=1 overdue=1 correlation="), std::string::npos);
  EXPECT_NE(log.find("[CMD] TakeKPISnapshot week_ending=2025-02-16 backlog=150.25 overdue=1 correlation="),
            std::string::npos);

  // Two seconds into Monday UTC the week ending moves on to 2025-02-23, and the row of 2025-02-16
  // must survive.
  clock.set(utc("2025-02-17 00:00:01"));  // Monday: a new week, a new row
  app.ok("take_kpi_snapshot");
  EXPECT_EQ(dump_json(app.ok("get_kpi_history")),
            R"([{"week_ending":"2025-02-23","weekly_new_po_dollars":250.5,"total_backlog":150.25,"overdue_lines":1,)"
            R"("open_lines":2},{"week_ending":"2025-02-16","weekly_new_po_dollars":250.5,"total_backlog":150.25,)"
            R"("overdue_lines":1,"open_lines":2}])");
}

TEST(Kpis, HistoryLimit) {
  App app;
  // The week number stands in the month position, so the last row reads 2025-13-01. That is no
  // real date, but the query sorts by text only.
  for (int week = 1; week <= 13; ++week)
    app.db().exec(fmt::format("INSERT INTO kpi_snapshots (id, week_ending) VALUES ('k{0}', '2025-{0:02}-01')", week));
  struct Case {
    Json limit;
    // A null limit here means the argument is left out, which gives the default of 12. Zero gives
    // no rows, -1 all 13, and 100 no more than exist.
    size_t rows;
  } cases[] = {{nullptr, 12}, {0, 0}, {3, 3}, {-1, 13}, {100, 13}};
  for (const Case& c : cases) {
    Json args = Json::object();
    if (!c.limit.is_null()) args["limit"] = c.limit;
    Json rows = app.ok("get_kpi_history", args);
    EXPECT_EQ(rows.size(), c.rows) << dump_json(c.limit);
    if (!rows.empty()) {
      EXPECT_EQ(rows[0]["week_ending"], "2025-13-01");
    }
  }
  // An explicit null is treated like an absent argument.
  EXPECT_EQ(app.ok("get_kpi_history", {{"limit", nullptr}}).size(), 12u);
  // The value does not fit into 32 bits and is refused, not cut down to a smaller number.
  EXPECT_EQ(app.err("get_kpi_history", {{"limit", 3000000000LL}}),
            "invalid args `limit` for command `get_kpi_history`: invalid value: integer `3000000000`, expected i32");
  EXPECT_EQ(app.err("get_kpi_history", {{"limit", "5"}}),
            "invalid args `limit` for command `get_kpi_history`: invalid type: string \"5\", expected i32");
}

}  // namespace plixa::test
