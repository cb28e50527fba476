// A work order's routing operations through the dispatcher: adding with sort orders, removing, starting,
// completing, booking labour, and the refusals of each.
#include "core/production/work_order_fixture.h"

namespace plixa::test {
namespace {

using WoOperations = WorkOrderTest;

// Renders each operation as name@order, such as "Cut@10", so one comparison checks both the
// sequence and the numbers.
std::vector<std::string> names(const Json& ops) {
  std::vector<std::string> out;
  for (const Json& op : ops) out.push_back(op["operation_name"].get<std::string>() + "@" + op["sort_order"].dump());
  return out;
}

// Covers how a sort order is chosen, how ties are listed, and which values an operation gets when
// the caller leaves fields out.
TEST_F(WoOperations, AddedOperationsTakeTheNextSortOrderOrTheirOwn) {
  std::string wo = work_order(routed_bom({}));
  std::string first = add_operation({{"wo_id", wo}, {"operation_name", "Cut"}});
  // Comparing the whole array also checks what the insert does not set: pending status, zero
  // actual hours and null timestamps.
  EXPECT_EQ(dump_json(operations(wo)), dump_json(Json::array({Json{{"id", first},
                                                                   {"operation_name", "Cut"},
                                                                   {"work_center", ""},
                                                                   {"estimated_hours", 0.0},
                                                                   {"actual_hours", 0.0},
                                                                   {"labor_rate", 0.0},
                                                                   {"status", "pending"},
                                                                   {"sort_order", 10},
                                                                   {"started_at", nullptr},
                                                                   {"completed_at", nullptr}}})));
  // A null sort order counts as absent, so Weld lands at 10 + 10 = 20.
  add_operation({{"wo_id", wo},
                 {"operation_name", "Weld"},
                 {"work_center", "Welding"},
                 {"estimated_hours", 2},
                 {"labor_rate", 31.5},
                 {"sort_order", nullptr}});
  // Paint follows Weld's 20 and gets 30. The explicit orders come afterwards, so they do not
  // influence it.
  add_operation({{"wo_id", wo}, {"operation_name", "Paint"}});
  // Its own sort order is used as given, even beside an equal one; equals keep the order they were added in.
  add_operation({{"wo_id", wo}, {"operation_name", "Deburr"}, {"sort_order", 5}});
  add_operation({{"wo_id", wo}, {"operation_name", "Inspect"}, {"sort_order", 20}});
  Json ops = operations(wo);
  // Weld and Inspect share 20; Weld was added earlier and is listed first.
  EXPECT_EQ(names(ops), (std::vector<std::string>{"Deburr@5", "Cut@10", "Weld@20", "Inspect@20", "Paint@30"}));
  EXPECT_EQ(ops[2]["work_center"], "Welding");
  EXPECT_EQ(ops[2]["estimated_hours"], 2.0);
  EXPECT_EQ(ops[2]["labor_rate"], 31.5);

  // The next one goes 10 above the highest, a negative one included.
  std::string other = work_order(routed_bom({}));
  // As the only row, -5 is the highest order, so Run gets -5 + 10 = 5 rather than the 10 that an
  // empty routing gives.
  add_operation({{"wo_id", other}, {"operation_name", "Prep"}, {"sort_order", -5}});
  add_operation({{"wo_id", other}, {"operation_name", "Run"}});
  EXPECT_EQ(names(operations(other)), (std::vector<std::string>{"Prep@-5", "Run@5"}));

  // Values are stored as sent: an empty name and negative hours are the caller's.
  add_operation({{"wo_id", other}, {"operation_name", ""}, {"estimated_hours", -1}});
  // The unnamed operation sorts last, at 5 + 10 = 15, hence index 2.
  EXPECT_EQ(operations(other)[2]["estimated_hours"], -1.0);
}

// Walks one work order through the statuses that allow or refuse changes to its routing. The steps
// build on each other, so their order matters.
TEST_F(WoOperations, AddingAndRemovingDependOnTheWorkOrdersStatus) {
  std::string b = routed_bom({{"Cut", "Saw", 1.0, 20.0, 10}, {"Weld", "Welding", 2.0, 30.0, 20}});
  std::string wo = work_order(b);
  Json ops = operations(wo);
  std::string cut = ops[0]["id"], weld = ops[1]["id"];

  struct Case {
    Json input;
    std::string error;
  };
  // The first refusal comes from the lookup of the work order, the other two from reading the
  // arguments. A fractional sort order is rejected, not truncated.
  for (const Case& c : {
           Case{{{"wo_id", "nope"}, {"operation_name", "X"}}, "Work order not found"},
           Case{{{"wo_id", wo}}, "invalid args `input` for command `add_wo_operation`: missing field `operation_name`"},
           Case{
               {{"wo_id", wo}, {"operation_name", "X"}, {"sort_order", 2.5}},
               "invalid args `input` for command `add_wo_operation`: invalid type: floating point `2.5`, expected i64"},
       })
    EXPECT_EQ(app.err("add_wo_operation", {{"input", c.input}}), c.error) << dump_json(c.input);

  // A running operation stays; a pending one goes, and the others keep their sort orders.
  app.ok("start_work_order", {{"id", wo}});
  // Cut now runs while Weld stays pending, giving one operation that must stay and one that can
  // go.
  app.ok("start_wo_operation", {{"operationId", cut}});
  EXPECT_EQ(app.err("remove_wo_operation", {{"operationId", cut}}),
            "Cannot remove operation with status 'in_progress'");
  // Added while Weld still holds 20, so Pack gets 30. Removing Weld afterwards leaves a gap that
  // is not closed.
  add_operation({{"wo_id", wo}, {"operation_name", "Pack"}});
  EXPECT_TRUE(app.ok("remove_wo_operation", {{"operationId", weld}}).is_null());
  EXPECT_EQ(names(operations(wo)), (std::vector<std::string>{"Cut@10", "Pack@30"}));
  // The row is already gone, so a repeated removal is an error rather than a silent success.
  EXPECT_EQ(app.err("remove_wo_operation", {{"operationId", weld}}), "Operation not found");
  app.ok("complete_wo_operation", {{"operationId", cut}, {"actualHours", 1}});
  EXPECT_EQ(app.err("remove_wo_operation", {{"operationId", cut}}), "Cannot remove operation with status 'complete'");

  // A finished work order takes no new operations and gives none up.
  for (const char* status : {"complete", "cancelled"}) {
    // Sets the status directly in the table, so the loop can try both finished statuses without
    // going through the commands that lead there.
    exec(std::string("UPDATE work_orders SET status = '") + status + "'");
    EXPECT_EQ(app.err("add_wo_operation", {{"input", {{"wo_id", wo}, {"operation_name", "Late"}}}}),
              std::string("Cannot add operation to work order with status '") + status + "'");
    // Index 1 is Pack, still pending. Its own status would allow removal, so the refusal can come
    // only from the work order's status.
    EXPECT_EQ(app.err("remove_wo_operation", {{"operationId", operations(wo)[1]["id"]}}),
              std::string("Cannot remove operation from work order with status '") + status + "'");
  }
  // Cut and Pack are both still there and no "Late" was added, so the refused calls changed
  // nothing.
  EXPECT_EQ(operations(wo).size(), 2u);
  // A skipped step of an open work order may go.
  exec(
      "UPDATE work_orders SET status = 'draft'; UPDATE work_order_operations SET status = 'skipped' WHERE "
      "operation_name = 'Pack'");
  // Index 1 is Pack again, now skipped. That is neither complete nor in progress, and the work
  // order is back in draft, so both checks pass.
  EXPECT_TRUE(app.ok("remove_wo_operation", {{"operationId", operations(wo)[1]["id"]}}).is_null());
}

// Takes Cut through start, booking and completion, and uses Weld to show that booking needs no
// start. The work order stays a draft throughout, which does not hinder its operations.
TEST_F(WoOperations, StartCompleteAndLabourMoveHoursAndStatus) {
  std::string wo = work_order(routed_bom({{"Cut", "Saw", 1.0, 20.0, 10}, {"Weld", "Welding", 2.0, 30.0, 20}}));
  std::string cut = operations(wo)[0]["id"], weld = operations(wo)[1]["id"];

  // Cut is still pending, and completing does not start it implicitly.
  EXPECT_EQ(app.err("complete_wo_operation", {{"operationId", cut}, {"actualHours", 1}}),
            "Operation not found or not in_progress");
  EXPECT_TRUE(app.ok("start_wo_operation", {{"operationId", cut}}).is_null());
  // The first start moved it out of pending, so the same call now matches no row.
  EXPECT_EQ(app.err("start_wo_operation", {{"operationId", cut}}), "Operation not found or not in pending status");

  // Labour adds up; completing replaces it with the hours given.
  app.ok("record_wo_labor", {{"operationId", cut}, {"hours", 2}});
  app.ok("record_wo_labor", {{"operationId", cut}, {"hours", 1.5}});
  // 2 + 1.5: bookings accumulate.
  EXPECT_EQ(operations(wo)[0]["actual_hours"], 3.5);
  // The 3.5 given equals the hours already booked; adding instead of replacing would leave 7.
  EXPECT_TRUE(app.ok("complete_wo_operation", {{"operationId", cut}, {"actualHours", 3.5}}).is_null());
  Json done = operations(wo)[0];
  EXPECT_EQ(done["status"], "complete");
  EXPECT_EQ(done["actual_hours"], 3.5);
  EXPECT_TRUE(done["started_at"].is_string());
  EXPECT_TRUE(done["completed_at"].is_string());
  // Completion is not repeatable, so the hours can no longer be replaced this way, though booking
  // can still add to them.
  EXPECT_EQ(app.err("complete_wo_operation", {{"operationId", cut}, {"actualHours", 1}}),
            "Operation not found or not in_progress");

  // Labour on a finished or a pending step keeps its status; zero hours complete a started one.
  app.ok("record_wo_labor", {{"operationId", cut}, {"hours", 0.25}});
  // Weld has not been started; the booking neither starts it nor is refused.
  app.ok("record_wo_labor", {{"operationId", weld}, {"hours", 1}});
  // Cut holds 3.5 + 0.25 = 3.75 and keeps its completion time (0 for IS NULL); Weld holds 1 hour
  // and has none.
  EXPECT_EQ(rows("SELECT status, actual_hours, completed_at IS NULL FROM work_order_operations ORDER BY sort_order"),
            "complete|3.75|0|\npending|1.0|1|\n");
  app.ok("start_wo_operation", {{"operationId", weld}});
  // Only negative hours are refused, so 0 is accepted and overwrites the hour booked above.
  app.ok("complete_wo_operation", {{"operationId", weld}, {"actualHours", 0}});
  EXPECT_EQ(operations(wo)[1]["actual_hours"], 0.0);

  // The work order row is not touched by any of this.
  EXPECT_EQ(rows("SELECT status, started_at FROM work_orders"), "draft|<null>|\n");
}

// Pairs an unknown operation with bad hours to show which refusal wins, then checks that failed
// calls leave the stored row alone.
TEST_F(WoOperations, RefusalsComeBeforeTheOperationIsLookedUp) {
  std::string wo = work_order(routed_bom({{"Cut", "Saw", 1.0, 20.0, 10}}));
  std::string cut = operations(wo)[0]["id"];
  struct Case {
    const char* command;
    Json args;
    std::string error;
  };
  // Unknown id "nope" with -1 or 0 hours gets the message about the hours; with valid hours it
  // gets the one about the operation. The last two cases fail while the arguments are read.
  for (const Case& c : {
           Case{"complete_wo_operation",
                {{"operationId", "nope"}, {"actualHours", -1}},
                "actual_hours cannot be negative"},
           Case{"complete_wo_operation",
                {{"operationId", "nope"}, {"actualHours", 1}},
                "Operation not found or not in_progress"},
           Case{"record_wo_labor", {{"operationId", "nope"}, {"hours", 0}}, "hours must be positive"},
           Case{"record_wo_labor", {{"operationId", cut}, {"hours", -2}}, "hours must be positive"},
           Case{"record_wo_labor", {{"operationId", "nope"}, {"hours", 1}}, "Operation not found"},
           Case{"start_wo_operation", {{"operationId", "nope"}}, "Operation not found or not in pending status"},
           Case{"remove_wo_operation", {{"operationId", "nope"}}, "Operation not found"},
           Case{"record_wo_labor",
                {{"operationId", cut}},
                "invalid args `hours` for command `record_wo_labor`: command record_wo_labor missing required key "
                "hours"},
           Case{"complete_wo_operation",
                {{"operationId", cut}, {"actualHours", "2"}},
                "invalid args `actualHours` for command `complete_wo_operation`: invalid type: string \"2\", expected "
                "f64"},
       })
    EXPECT_EQ(app.err(c.command, c.args), c.error) << c.command << " " << dump_json(c.args);
  // Several cases name the real operation, so its unchanged status and hours show that none of
  // them wrote anything.
  EXPECT_EQ(rows("SELECT status, actual_hours FROM work_order_operations"), "pending|0.0|\n");

  // An unknown work order has no operations; a stored value of the wrong type fails the read.
  EXPECT_EQ(operations("nope"), Json::array());
  // SQLite keeps text that does not look like a number even in an integer column, which lets the
  // test store a sort order of the wrong type.
  exec("UPDATE work_order_operations SET sort_order = 'first'");
  // The index counts from zero in the SELECT list of the load, so moving columns there changes
  // this message.
  EXPECT_EQ(app.err("get_wo_operations", {{"woId", wo}}), "Invalid column type Text at index: 7, name: sort_order");
}

}  // namespace
}  // namespace plixa::test
