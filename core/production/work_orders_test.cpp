// Work orders through the dispatcher: creation from a BOM with its routing, numbering, refusals that leave
// nothing behind, starting and cancelling, and the other screens that read work orders.
#include <sqlite3.h>

#include "core/production/work_order_fixture.h"

namespace plixa::test {
namespace {

using WorkOrders = WorkOrderTest;

TEST_F(WorkOrders, CreationCopiesTheRoutingInSortOrderAndNumbersFrom1001) {
  // Entered with sort orders 20, 10 and 30, so a copy in entry order would put Weld first and fail
  // below.
  std::string b =
      routed_bom({{"Weld", "Welding", 2.0, 30.0, 20}, {"Cut", "Saw", 0.5, 25.0, 10}, {"Paint", "", 1.25, 40.0, 30}});
  Json made = create(b, 4);
  // The reply carries the id and the number and nothing else.
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made.begin().key(), "id");
  EXPECT_EQ(made["wo_number"], "WO-1001");
  std::string id = made["id"];
  // The length of a UUID written with its hyphens.
  EXPECT_EQ(id.size(), 36u);

  // The generated ids are compared inside the SQL, where a match reads as 1, so the expected text
  // can stay fixed. Unset notes, times and dates are NULL, while work_center starts as empty text.
  EXPECT_EQ(rows("SELECT wo_number, bom_id = '" + b + "', output_part_id = '" + output +
                 "', qty_to_produce, status, notes, started_at, completed_at, priority, work_center, "
                 "scheduled_start, scheduled_end, due_date FROM work_orders"),
            "WO-1001|1|1|4.0|draft|<null>|<null>|<null>|0||<null>|<null>|<null>|\n");

  // Copied in the BOM's order, each pending with no hours booked, under ids of their own.
  Json ops = operations(id);
  ASSERT_EQ(ops.size(), 3u);
  // The id is random, so it is taken from the result itself; every other field is spelled out, and
  // a missing or additional key would fail as well.
  EXPECT_EQ(dump_json(ops[0]), dump_json(Json{{"id", ops[0]["id"]},
                                              {"operation_name", "Cut"},
                                              {"work_center", "Saw"},
                                              {"estimated_hours", 0.5},
                                              {"actual_hours", 0.0},
                                              {"labor_rate", 25.0},
                                              {"status", "pending"},
                                              {"sort_order", 10},
                                              {"started_at", nullptr},
                                              {"completed_at", nullptr}}));
  EXPECT_EQ(ops[1]["operation_name"], "Weld");
  EXPECT_EQ(ops[1]["sort_order"], 20);
  EXPECT_EQ(ops[2]["operation_name"], "Paint");
  // An operation without a work center keeps its empty text in the copy.
  EXPECT_EQ(ops[2]["work_center"], "");
  // A copied operation that reused its BOM operation's id would be counted by this join.
  EXPECT_EQ(rows("SELECT COUNT(DISTINCT o.id) FROM work_order_operations o JOIN bom_operations b ON o.id = b.id"),
            "0|\n");
  // Inserted in routing order as well.
  EXPECT_EQ(rows("SELECT operation_name FROM work_order_operations ORDER BY rowid"), "Cut|\nWeld|\nPaint|\n");

  // Later changes to the BOM's routing do not reach the work order; the next one copies them.
  app.ok("add_bom_operation", {{"input", {{"bom_id", b}, {"operation_name", "Pack"}}}});
  // The BOM now has four operations, but the order made before the change still has three.
  EXPECT_EQ(operations(id).size(), 3u);
  // The unknown key "extra" is ignored, and a fractional quantity is accepted.
  Json second = app.ok("create_work_order",
                       {{"input", {{"bom_id", b}, {"qty_to_produce", 1.5}, {"notes", "Rush"}, {"extra", 1}}}});
  EXPECT_EQ(second["wo_number"], "WO-1002");
  EXPECT_EQ(operations(second["id"]).size(), 4u);
  EXPECT_EQ(rows("SELECT qty_to_produce, notes FROM work_orders WHERE wo_number = 'WO-1002'"), "1.5|Rush|\n");

  // A BOM without routing gives a work order without operations.
  std::string bare = bom(output, {{rod, 1}});
  EXPECT_TRUE(operations(work_order(bare)).empty());
}

TEST_F(WorkOrders, RefusedCreationsTakeNoNumber) {
  std::string b = routed_bom({{"Cut", "Saw", 1.0, 20.0, 10}});
  struct Case {
    Json input;
    std::string error;
  };
  // All refusals run against the same database, so a number or row left by one of them would show
  // in the checks after the loop.
  for (const Case& c : {
           Case{{{"bom_id", b}, {"qty_to_produce", 0}}, "qty_to_produce must be positive"},
           Case{{{"bom_id", b}, {"qty_to_produce", -1}}, "qty_to_produce must be positive"},
           // The quantity is judged before the BOM.
           Case{{{"bom_id", "nope"}, {"qty_to_produce", 0}}, "qty_to_produce must be positive"},
           Case{{{"bom_id", "nope"}, {"qty_to_produce", 2}}, "BOM not found"},
           Case{{{"bom_id", b}},
                "invalid args `input` for command `create_work_order`: missing field `qty_to_produce`"},
           Case{{{"bom_id", b}, {"qty_to_produce", "2"}},
                "invalid args `input` for command `create_work_order`: invalid type: string \"2\", expected f64"},
           Case{Json::array({b, 2}),
                "invalid args `input` for command `create_work_order`: invalid length 2, expected struct "
                "CreateWorkOrder with 3 elements"},
           Case{"x",
                "invalid args `input` for command `create_work_order`: invalid type: string \"x\", expected "
                "struct CreateWorkOrder"},
       }) {
    // The input is printed on failure, as the loop alone would not tell which case broke.
    EXPECT_EQ(app.err("create_work_order", {{"input", c.input}}), c.error) << dump_json(c.input);
  }
  EXPECT_EQ(
      app.err("create_work_order", Json::object()),
      "invalid args `input` for command `create_work_order`: command create_work_order missing required key input");
  EXPECT_EQ(rows("SELECT COUNT(*) FROM work_orders"), "0|\n");

  // The record may also come as its three values by position, notes null.
  Json made = app.ok("create_work_order", {{"input", Json::array({b, 3, nullptr})}});
  // Still the first number after the nine refused calls above: eight from the table and one
  // without an input.
  EXPECT_EQ(made["wo_number"], "WO-1001");
  EXPECT_EQ(rows("SELECT qty_to_produce, notes FROM work_orders"), "3.0|<null>|\n");
}

TEST_F(WorkOrders, AFailureWhileCopyingTheRoutingLeavesNothing) {
  std::string b = routed_bom({{"Cut", "Saw", 1.0, 20.0, 10}, {"Weld", "Welding", 2.0, 30.0, 20}});
  // Weld has the higher sort order, so by the time the trigger fires the work order row and the
  // Cut operation have been written. The rollback therefore has real rows to remove, not just a
  // first insert that failed.
  exec(
      "CREATE TRIGGER refuse_weld BEFORE INSERT ON work_order_operations WHEN NEW.operation_name = 'Weld' "
      "BEGIN SELECT RAISE(ABORT, 'disk full while copying'); END");
  EXPECT_EQ(app.err("create_work_order", {{"input", {{"bom_id", b}, {"qty_to_produce", 2}}}}),
            "disk full while copying");
  EXPECT_EQ(rows("SELECT COUNT(*) FROM work_orders"), "0|\n");
  EXPECT_EQ(rows("SELECT COUNT(*) FROM work_order_operations"), "0|\n");
  // The number had been drawn before the failure; reading 1001 here shows that the counter was
  // rolled back with the rows.
  EXPECT_EQ(rows("SELECT next_number FROM number_sequences WHERE entity_type = 'work_order'"), "1001|\n");
  // Autocommit being on means that no transaction or savepoint was left open on the connection.
  EXPECT_EQ(sqlite3_get_autocommit(app.db().getHandle()), 1);

  // With the trigger gone the same request succeeds and takes the number the failed attempt gave
  // back.
  exec("DROP TRIGGER refuse_weld");
  Json made = create(b, 2);
  EXPECT_EQ(made["wo_number"], "WO-1001");
  EXPECT_EQ(operations(made["id"]).size(), 2u);
}

TEST_F(WorkOrders, StartAndCancelFollowTheLifecycle) {
  std::string b = routed_bom({{"Cut", "Saw", 1.0, 20.0, 10}});
  std::string running = work_order(b);
  std::string draft = work_order(b);

  EXPECT_TRUE(app.ok("start_work_order", {{"id", running}}).is_null());
  EXPECT_EQ(rows("SELECT status, started_at IS NOT NULL, completed_at FROM work_orders WHERE id = '" + running + "'"),
            "in_progress|1|<null>|\n");
  // A fixed past time makes a second stamp visible: had the refused start below written anything,
  // started_at would no longer read 08:00.
  exec("UPDATE work_orders SET started_at = '2026-01-01 08:00:00' WHERE id = '" + running + "'");
  EXPECT_EQ(app.err("start_work_order", {{"id", running}}), "Work order not found or not in draft status");
  EXPECT_EQ(app.err("start_work_order", {{"id", "nope"}}), "Work order not found or not in draft status");
  EXPECT_EQ(rows("SELECT started_at FROM work_orders WHERE id = '" + running + "'"), "2026-01-01 08:00:00|\n");

  // Both a draft and a running work order can be cancelled, once; the routing stays as it was.
  app.ok("start_wo_operation", {{"operationId", operations(running)[0]["id"]}});
  // The second cancel must be refused because the status is by then cancelled, and a cancelled
  // order cannot be started again either.
  for (const std::string& id : {draft, running}) {
    EXPECT_TRUE(app.ok("cancel_work_order", {{"id", id}}).is_null());
    EXPECT_EQ(app.err("cancel_work_order", {{"id", id}}), "Work order not found or cannot be cancelled");
    EXPECT_EQ(app.err("start_work_order", {{"id", id}}), "Work order not found or not in draft status");
  }
  // In rowid order the running order comes first: its 0 says that started_at survived the cancel,
  // while the 1 belongs to the draft that was never started.
  EXPECT_EQ(rows("SELECT status, started_at IS NULL FROM work_orders ORDER BY rowid"), "cancelled|0|\ncancelled|1|\n");
  // The operation started above stays in progress, and the draft's stays pending.
  EXPECT_EQ(rows("SELECT status FROM work_order_operations ORDER BY rowid"), "in_progress|\npending|\n");
  EXPECT_EQ(app.err("cancel_work_order", {{"id", "nope"}}), "Work order not found or cannot be cancelled");

  // A complete work order is neither started nor cancelled.
  std::string done = work_order(b);
  // The status is written directly, as only its effect on starting and cancelling matters here.
  exec("UPDATE work_orders SET status = 'complete' WHERE id = '" + done + "'");
  EXPECT_EQ(app.err("cancel_work_order", {{"id", done}}), "Work order not found or cannot be cancelled");
  EXPECT_EQ(app.err("start_work_order", {{"id", done}}), "Work order not found or not in draft status");
  EXPECT_EQ(app.err("start_work_order", Json::object()),
            "invalid args `id` for command `start_work_order`: command start_work_order missing required key id");
}

TEST_F(WorkOrders, CancellingWaitsForHeldReworkToBeResolved) {
  std::string b = routed_bom({});
  std::string id = work_order(b, 10);
  app.ok("start_work_order", {{"id", id}});
  // Production reports come from the production reporting; here two of them are written as it leaves them.
  exec(
      "INSERT INTO production_reports (id, wo_id, good_qty, scrap_qty, rework_qty, material_cost, reason) VALUES "
      "('r1', '" +
      id + "', 3, 0, 2, 10, 'first'), ('r2', '" + id + "', 1, 0, 0.5, 4, 'second')");
  const std::string held = "Resolve held rework before cancelling this work order";
  // The two reports hold 2 + 0.5 = 2.5 units for rework, with no disposition yet.
  EXPECT_EQ(app.err("cancel_work_order", {{"id", id}}), held);

  // Resolved in part (good and scrap both count), still held; resolved to within a millionth, cancellable.
  exec(
      "INSERT INTO rework_dispositions (id, report_id, good_qty, scrap_qty, reason) VALUES "
      "('d1', 'r1', 1.5, 0.5, 'fixed')");
  // The disposition resolves 1.5 + 0.5 = 2 of the 2.5 units, so 0.5 is still held. Counting good
  // units alone would leave 1.
  EXPECT_EQ(app.err("cancel_work_order", {{"id", id}}), held);
  exec(
      "INSERT INTO rework_dispositions (id, report_id, good_qty, scrap_qty, reason) VALUES "
      "('d2', 'r2', 0.4999995, 0, 'fixed')");
  // Resolved are now 2 + 0.4999995, which leaves 0.0000005 held; that is within the tolerance, so
  // the cancel goes through.
  EXPECT_TRUE(app.ok("cancel_work_order", {{"id", id}}).is_null());
  EXPECT_EQ(rows("SELECT status FROM work_orders"), "cancelled|\n");
  // Cancelling changes the order's status and keeps its production reports.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM production_reports"), "2|\n");
}

TEST_F(WorkOrders, UpdatesWriteOnlyTheFieldsSent) {
  std::string id = work_order(routed_bom({}));
  app.ok("cancel_work_order", {{"id", id}});  // any status may be updated
  // The typeof column shows that priority is stored as an integer, which its printed value alone
  // would not prove for every storage type.
  const std::string fields =
      "SELECT notes, scheduled_start, scheduled_end, due_date, priority, typeof(priority), work_center, "
      "updated_at FROM work_orders";
  // datetime('now') counts whole seconds, so two writes close together could carry the same stamp.
  // Setting it far back makes a later write show for certain.
  auto stamp_old = [&] { exec("UPDATE work_orders SET updated_at = '2000-01-01 00:00:00'"); };

  stamp_old();
  EXPECT_TRUE(app.ok("update_work_order", {{"id", id}, {"input", {{"due_date", "2026-03-01"}}}}).is_null());
  // Only due_date has changed, and updated_at moved with it. The time stamps are text with the
  // year first, so comparing them as text follows time.
  EXPECT_EQ(rows("SELECT notes, scheduled_start, scheduled_end, due_date, priority, work_center, "
                 "updated_at > '2000-01-01 00:00:00' FROM work_orders"),
            "<null>|<null>|<null>|2026-03-01|0||1|\n");

  // Nothing sent, or only nulls: nothing changes, the time stamp included.
  stamp_old();
  // An explicit null counts as a field not sent, so it does not clear the due date written above;
  // the unknown key is ignored.
  for (const Json& input : {Json::object(), Json{{"due_date", nullptr}, {"notes", nullptr}, {"other", 1}}})
    EXPECT_TRUE(app.ok("update_work_order", {{"id", id}, {"input", input}}).is_null()) << dump_json(input);
  EXPECT_EQ(rows(fields), "<null>|<null>|<null>|2026-03-01|0|integer||2000-01-01 00:00:00|\n");

  // Five fields go in one call while due_date is left out and must keep 2026-03-01. Notes sent as
  // "" are stored as empty text and not as NULL, which is how they differ from the dates.
  app.ok("update_work_order", {{"id", id},
                               {"input",
                                {{"notes", ""},
                                 {"scheduled_start", "2026-02-01"},
                                 {"scheduled_end", "2026-02-10"},
                                 {"priority", 3},
                                 {"work_center", "Assembly"}}}});
  EXPECT_EQ(rows("SELECT notes, scheduled_start, scheduled_end, due_date, priority, typeof(priority), work_center "
                 "FROM work_orders"),
            "|2026-02-01|2026-02-10|2026-03-01|3|integer|Assembly|\n");

  // Even with no field to write, an unknown id is refused, because existence is checked before the
  // fields are looked at.
  EXPECT_EQ(app.err("update_work_order", {{"id", "nope"}, {"input", Json::object()}}), "Work order not found");
  // A fractional priority is refused while the arguments are read, not rounded to a whole number.
  EXPECT_EQ(app.err("update_work_order", {{"id", id}, {"input", {{"priority", 2.5}}}}),
            "invalid args `input` for command `update_work_order`: invalid type: floating point `2.5`, expected i64");
  EXPECT_EQ(
      app.err("update_work_order", {{"id", id}}),
      "invalid args `input` for command `update_work_order`: command update_work_order missing required key input");
}

TEST_F(WorkOrders, AFailedUpdateWritesNoneOfItsFields) {
  std::string id = work_order(routed_bom({}));
  exec("UPDATE work_orders SET updated_at = '2000-01-01 00:00:00'");
  // The trigger fires only for a statement that sets work_center, which update_work_order writes
  // last. Notes and due date have already been written when it fails, so the check below proves
  // that they were undone.
  exec(
      "CREATE TRIGGER refuse_center BEFORE UPDATE OF work_center ON work_orders "
      "BEGIN SELECT RAISE(ABORT, 'work center locked'); END");
  EXPECT_EQ(app.err("update_work_order",
                    {{"id", id}, {"input", {{"notes", "Rush"}, {"due_date", "2026-03-01"}, {"work_center", "Paint"}}}}),
            "work center locked");
  // The old time stamp is back as well, although the statements for notes and due_date had each
  // renewed it.
  EXPECT_EQ(rows("SELECT notes, due_date, work_center, updated_at FROM work_orders"),
            "<null>|<null>||2000-01-01 00:00:00|\n");
  EXPECT_EQ(sqlite3_get_autocommit(app.db().getHandle()), 1);
}

TEST_F(WorkOrders, OtherScreensReadWorkOrdersMadeByTheCommands) {
  std::string b = routed_bom({{"Cut", "Saw", 1.0, 20.0, 10}});
  std::string first = work_order(b, 5);
  std::string second = work_order(b, 2.5);
  app.ok("start_work_order", {{"id", first}});
  app.ok("cancel_work_order", {{"id", second}});
  // A due date this far in the past keeps the order overdue whenever the tests run.
  app.ok("update_work_order", {{"id", first}, {"input", {{"due_date", "2000-01-31"}}}});

  // The work-center board counts the open one at its first pending operation's center, overdue.
  Json board = app.ok("fetch_production_board");
  ASSERT_TRUE(board["grid"].contains("Saw")) << dump_json(board);
  // The counts are summed over all cells of the center, so the result does not depend on which
  // cell holds the order.
  int blue = 0, red = 0;
  for (const Json& cell : board["grid"]["Saw"]) {
    blue += cell["blue"].get<int>();
    red += cell["red"].get<int>();
  }
  EXPECT_EQ(blue, 0);
  // Both orders have their Cut operation at Saw, so a total of one also shows that the cancelled
  // order is left out.
  EXPECT_EQ(red, 1);

  // The CSV export lists both.
  std::string path = app.ok("export_work_orders_csv").get<std::string>();
  std::string csv = read_text(path);
  // The export writes quantities with four decimals, so 5 appears as 5.0000; a cancelled order is
  // listed with its status like the other.
  EXPECT_NE(csv.find("WO-1001,BOM-1001,ACT-1,5.0000,in_progress,"), std::string::npos) << csv;
  EXPECT_NE(csv.find("WO-1002,BOM-1001,ACT-1,2.5000,cancelled,"), std::string::npos) << csv;

  // The output part's safety check counts the active one only.
  Json safety = app.ok("check_part_safety", {{"id", output}});
  EXPECT_NE(dump_json(safety).find("1 active work order(s) use this part."), std::string::npos) << dump_json(safety);

  // The BOM a work order names cannot be deleted, and nothing of it goes.
  EXPECT_EQ(app.err("delete_bom", {{"id", b}}), "FOREIGN KEY constraint failed");
  EXPECT_EQ(rows("SELECT COUNT(*) FROM boms"), "1|\n");
  EXPECT_EQ(rows("SELECT COUNT(*) FROM bom_operations"), "1|\n");
}

}  // namespace
}  // namespace plixa::test
