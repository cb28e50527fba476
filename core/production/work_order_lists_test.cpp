// The work order list and the scheduling list through the dispatcher: filters, search, order, limit, and
// rows that cannot be read.
#include <set>

#include "core/production/work_order_fixture.h"

namespace plixa::test {
namespace {

using WorkOrderLists = WorkOrderTest;

// Reduces a reply to its work order numbers in reply order, so one comparison covers both
// membership and sorting.
std::vector<std::string> numbers(const Json& rows) {
  std::vector<std::string> out;
  for (const Json& r : rows) out.push_back(r["wo_number"].get<std::string>());
  return out;
}
using Numbers = std::vector<std::string>;

TEST_F(WorkOrderLists, ListFiltersByExactStatusAndSearchesThreeNumbers) {
  std::string b = routed_bom({});     // BOM-1001 building ACT-1
  std::string w1 = work_order(b, 2);  // WO-1001
  std::string w2 = work_order(b);     // WO-1002
  std::string w3 = work_order(b);     // WO-1003
  // Leaves the three work orders in three different statuses: w1 draft, w2 in progress, w3
  // cancelled.
  app.ok("start_work_order", {{"id", w2}});
  app.ok("cancel_work_order", {{"id", w3}});

  // The three may well share a created_at second, in which case the rowid tie-break is what puts
  // WO-1003 first.
  Json all = app.ok("list_work_orders");
  EXPECT_EQ(numbers(all), (Numbers{"WO-1003", "WO-1002", "WO-1001"}));
  // The creation time is copied from the reply because the test cannot know it beforehand; the
  // other values are fixed here.
  EXPECT_EQ(dump_json(all[2]), dump_json(Json{{"id", w1},
                                              {"wo_number", "WO-1001"},
                                              {"bom_id", b},
                                              {"bom_name", "BOM-1001"},
                                              {"output_part_id", output},
                                              {"output_part_number", "ACT-1"},
                                              {"qty_to_produce", 2.0},
                                              {"status", "draft"},
                                              {"created_at", all[2]["created_at"]}}));

  // A second BOM, BOM-1002, building GEAR-1002: a work order matched by two fields is listed once.
  std::string gear = part("GEAR-1002");
  // The search 1002 finds this one through both its BOM and its part number, but the conditions
  // are joined by OR on a single row, so it appears once.
  std::string w4 = work_order(bom(gear, {{rod, 1}}));  // WO-1004, BOM-1002, GEAR-1002
  struct Case {
    Json args;
    Numbers expected;
  };
  for (const Case& c : {
           Case{{{"statusFilter", "in_progress"}}, {"WO-1002"}},
           Case{{{"statusFilter", "IN_PROGRESS"}}, {}},
           Case{{{"statusFilter", "cancelled"}}, {"WO-1003"}},
           Case{{{"statusFilter", ""}, {"search", ""}}, {"WO-1004", "WO-1003", "WO-1002", "WO-1001"}},
           Case{{{"statusFilter", nullptr}, {"search", nullptr}}, {"WO-1004", "WO-1003", "WO-1002", "WO-1001"}},
           // The work order's own number, the BOM's, the output part's.
           Case{{{"search", "1002"}}, {"WO-1004", "WO-1002"}},
           Case{{{"search", "bom-1001"}}, {"WO-1003", "WO-1002", "WO-1001"}},
           Case{{{"search", "gear"}}, {"WO-1004"}},
           Case{{{"search", "%"}}, {"WO-1004", "WO-1003", "WO-1002", "WO-1001"}},
           Case{{{"search", "WO-100_"}, {"statusFilter", "draft"}}, {"WO-1004", "WO-1001"}},
           Case{{{"search", " 1002"}}, {}},
       })
    EXPECT_EQ(numbers(app.ok("list_work_orders", c.args)), c.expected) << dump_json(c.args);
  (void)w4;
  // A filter of the wrong type is refused by name instead of being taken as no filter.
  EXPECT_EQ(app.err("list_work_orders", {{"statusFilter", 1}}),
            "invalid args `statusFilter` for command `list_work_orders`: invalid type: integer `1`, expected a string");
}

TEST_F(WorkOrderLists, ListLeavesOutRowsItCannotJoinOrReadAndKeepsTheNewest500) {
  std::string b = routed_bom({});
  std::string kept = work_order(b);
  // With enforcement on, SQLite would refuse the rows below that point to a BOM or part that does
  // not exist.
  exec("PRAGMA foreign_keys = OFF");
  // The first two rows are lost in the inner joins. The third joins properly and is left out only
  // once its quantity becomes text.
  exec(
      "INSERT INTO work_orders (id, wo_number, bom_id, output_part_id) VALUES "
      "('no-bom', 'WO-X1', 'gone', '" +
      output + "'), ('no-part', 'WO-X2', '" + b +
      "', 'gone'), "
      "('bad-qty', 'WO-X3', '" +
      b + "', '" + output + "')");
  exec("UPDATE work_orders SET qty_to_produce = 'many' WHERE id = 'bad-qty'");
  EXPECT_EQ(numbers(app.ok("list_work_orders")), (Numbers{"WO-1001"}));
  // Switching enforcement back on does not recheck existing rows, so the broken ones are removed
  // first.
  exec("DELETE FROM work_orders WHERE id IN ('no-bom', 'no-part', 'bad-qty')");
  exec("PRAGMA foreign_keys = ON");

  // 501 work orders, one a minute: the oldest (the one made first) drops out.
  exec("UPDATE work_orders SET created_at = '2026-01-01 00:00:00'");
  // The counter runs from 1 to 500: WO-2001 is dated 00:01 and WO-2500 is dated 08:20, all later
  // than WO-1001 at 00:00. Status and quantity are left to the column defaults.
  exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
      "INSERT INTO work_orders (id, wo_number, bom_id, output_part_id, created_at) "
      "SELECT 'w' || i, 'WO-' || (2000 + i), '" +
      b + "', '" + output +
      "', datetime('2026-01-01', '+' || i || "
      "' minutes') FROM n");
  Json list = app.ok("list_work_orders");
  ASSERT_EQ(list.size(), 500u);
  EXPECT_EQ(list[0]["wo_number"], "WO-2500");
  // WO-2001 takes the 500th and last place, which leaves WO-1001 as the 501st.
  EXPECT_EQ(list[499]["wo_number"], "WO-2001");
  // The search narrows the rows before the limit is applied, so the work order that dropped out of
  // the full list can still be found.
  EXPECT_EQ(app.ok("list_work_orders", {{"search", "WO-1001"}}).size(), 1u);
  (void)kept;
}

// Makes seven work orders, of which four belong in the list: two with a scheduled start, one with
// only a scheduled end and one that was started. The other three show what keeps a work order out:
// no date, cancellation, or only a completion time.
TEST_F(WorkOrderLists, SchedulingListPlacesWorkOrdersThatHaveADate) {
  std::string b = routed_bom({});
  EXPECT_EQ(app.ok("list_work_orders_for_gantt"), Json::array());

  std::string unscheduled = work_order(b);  // WO-1001: no date at all
  std::string late = work_order(b);         // WO-1002
  std::string urgent = work_order(b);       // WO-1003
  std::string end_only = work_order(b);     // WO-1004
  std::string running = work_order(b);      // WO-1005
  std::string dropped = work_order(b);      // WO-1006
  std::string finished = work_order(b);     // WO-1007: only a completion time
  auto update = [&](const std::string& id, const Json& input) {
    app.ok("update_work_order", {{"id", id}, {"input", input}});
  };
  // This one and the next share a scheduled start, so priority must decide: 5 goes before 1
  // although the work order with 1 was made first.
  update(late, {{"scheduled_start", "2026-03-02"}, {"scheduled_end", "2026-03-05"}, {"priority", 1}});
  update(urgent, {{"scheduled_start", "2026-03-02"}, {"priority", 5}, {"work_center", "Paint"}});
  update(end_only, {{"scheduled_end", "2026-04-01"}});
  // Starting it records started_at, the only date that brings this work order into the list.
  app.ok("start_work_order", {{"id", running}});
  // Given the earliest scheduled start of all, it would be listed if cancelling did not rule it
  // out.
  update(dropped, {{"scheduled_start", "2026-01-01"}});
  app.ok("cancel_work_order", {{"id", dropped}});
  // Written directly to the table to get a completion time with no start time beside it.
  exec("UPDATE work_orders SET status = 'complete', completed_at = '2026-02-01 10:00:00' WHERE id = '" + finished +
       "'");
  EXPECT_EQ(app.ok("list_work_orders", {{"search", "WO-1001"}}).size(), 1u);  // listed elsewhere, not here
  (void)unscheduled;

  // Those without a scheduled start come first; equal starts by higher priority.
  Json rows = app.ok("list_work_orders_for_gantt");
  Numbers order = numbers(rows);
  ASSERT_EQ(order.size(), 4u);
  EXPECT_EQ(Numbers(order.begin() + 2, order.end()), (Numbers{"WO-1003", "WO-1002"}));
  // The two without a scheduled start are compared as a set, so the test does not fix which of
  // them comes first.
  EXPECT_EQ(std::set<std::string>(order.begin(), order.begin() + 2), (std::set<std::string>{"WO-1004", "WO-1005"}));
  EXPECT_EQ(dump_json(rows[2]), dump_json(Json{{"id", urgent},
                                               {"wo_number", "WO-1003"},
                                               {"output_part_number", "ACT-1"},
                                               {"qty_to_produce", 1.0},
                                               {"status", "draft"},
                                               {"priority", 5},
                                               {"work_center", "Paint"},
                                               {"scheduled_start", "2026-03-02"},
                                               {"scheduled_end", nullptr},
                                               {"started_at", nullptr},
                                               {"completed_at", nullptr}}));
  // Looks the started work order up by number because its place among the first two is left open
  // above.
  for (const Json& r : rows)
    if (r["wo_number"] == "WO-1005") {
      EXPECT_TRUE(r["started_at"].is_string());
      EXPECT_EQ(r["work_center"], "");
      EXPECT_EQ(r["status"], "in_progress");
    }

  // One row that cannot be read fails the whole list.
  exec("UPDATE work_orders SET priority = 1.5 WHERE id = '" + late + "'");
  // The index is the zero-based position in the scheduling query, where priority is the sixth
  // column; the detail query reports the same column as 14.
  EXPECT_EQ(app.err("list_work_orders_for_gantt"), "Invalid column type Real at index: 5, name: priority");
}

}  // namespace
}  // namespace plixa::test
