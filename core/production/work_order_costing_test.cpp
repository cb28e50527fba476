// What a work order needs and costs, through the dispatcher: the pick list for the quantity still to produce,
// the job cost of material, labour and overhead, and the detail that carries the routing and the cost.
#include "core/production/work_order_fixture.h"

namespace plixa::test {
namespace {

struct WorkOrderCosting : WorkOrderTest {
  // Production reports come from the production reporting; here they are written as it leaves them.
  void reported(const std::string& wo_id, double good, double scrap, double rework) {
    SQLite::Statement st(app.db(),
                         "INSERT INTO production_reports (id, wo_id, good_qty, scrap_qty, rework_qty, material_cost, "
                         "reason) VALUES (?1, ?2, ?3, ?4, ?5, 0, 'test')");
    st.bind(1, new_uuid_v4());
    st.bind(2, wo_id);
    st.bind(3, good);
    st.bind(4, scrap);
    st.bind(5, rework);
    st.exec();
  }
  void status(const std::string& wo_id, const std::string& s) {
    exec("UPDATE work_orders SET status = '" + s + "' WHERE id = '" + wo_id + "'");
  }
  Json pick_list(const std::string& wo_id) { return app.ok("get_wo_pick_list", {{"id", wo_id}}); }
  Json job_cost(const std::string& wo_id) { return app.ok("get_wo_job_cost", {{"woId", wo_id}}); }
};

TEST_F(WorkOrderCosting, PickListTakesTheBomOneLevelDeepByPartNumber) {
  std::string bolt = part("BOLT-1", 0.5, 20.0, "Hex bolt");
  std::string washer = part("WASH-1", 0.1, -5.0);
  std::string frame = part("FRAME-1", 0.0, 1.0, "Welded frame");
  std::string sub = bom(frame, {{rod, 1}});
  // Entered out of part-number order, the washer on two lines, the frame a sub-assembly.
  std::string b = bom(output, {{washer, 1}, {bolt, 3}, {frame, 0.5}, {washer, 2}}, 2.0);
  link(line_ids(b)[2], sub);
  std::string wo = work_order(b, 10);

  Json lines = pick_list(wo);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(dump_json(lines[0]), dump_json(Json{{"component_part_id", bolt},
                                                {"part_number", "BOLT-1"},
                                                {"description", "Hex bolt"},
                                                {"qty_required", 15.0},
                                                {"qoh", 20.0},
                                                {"shortfall", 0.0}}));
  // The sub-assembly is listed as itself, not through its own BOM.
  EXPECT_EQ(lines[1]["part_number"], "FRAME-1");
  EXPECT_EQ(lines[1]["qty_required"], 2.5);
  EXPECT_EQ(lines[1]["shortfall"], 1.5);
  for (int i : {2, 3}) {
    EXPECT_EQ(lines[i]["part_number"], "WASH-1");
    EXPECT_TRUE(lines[i]["description"].is_null());
    EXPECT_EQ(lines[i]["qoh"], -5.0);
  }
  EXPECT_EQ(lines[2]["qty_required"], 5.0);
  EXPECT_EQ(lines[2]["shortfall"], 10.0);
  EXPECT_EQ(lines[3]["qty_required"], 10.0);
  EXPECT_EQ(lines[3]["shortfall"], 15.0);
}

TEST_F(WorkOrderCosting, PickListCountsReportedUnitsOnlyWhileInProgress) {
  std::string b = bom(output, {{rod, 3}}, 2.0);
  struct Case {
    std::string status;
    double good, scrap, rework;
    double qty_required;
  };
  for (const Case& c : {
           Case{"draft", 0, 0, 0, 15.0},
           Case{"in_progress", 2, 1, 1, 9.0},  // 6 still to produce
           Case{"in_progress", 8, 2, 1, 0.0},  // more reported than ordered: nothing, never below 0
           Case{"complete", 9, 1, 0, 15.0},    // a finished work order shows what it called for in full
           Case{"cancelled", 4, 0, 0, 15.0},
       }) {
    std::string wo = work_order(b, 10);
    status(wo, c.status);
    if (c.good + c.scrap + c.rework > 0) reported(wo, c.good, c.scrap, c.rework);
    Json lines = pick_list(wo);
    ASSERT_EQ(lines.size(), 1u) << c.status;
    EXPECT_EQ(lines[0]["qty_required"], c.qty_required) << c.status;
    EXPECT_EQ(lines[0]["shortfall"], 0.0) << c.status;  // 100 rods on hand
  }
}

TEST_F(WorkOrderCosting, PickListYieldsAndRefusals) {
  std::string b = bom(output, {{rod, 2}});
  std::string wo = work_order(b, 3);
  // A yield below the smallest divisor divides by 0.001.
  exec("UPDATE boms SET qty_produced = 0 WHERE id = '" + b + "'");
  EXPECT_EQ(pick_list(wo)[0]["qty_required"], 6000.0);
  exec("UPDATE boms SET qty_produced = -4 WHERE id = '" + b + "'");
  EXPECT_EQ(pick_list(wo)[0]["qty_required"], 6000.0);

  EXPECT_EQ(pick_list(work_order(bom(output, {}), 3)), Json::array());
  EXPECT_EQ(app.err("get_wo_pick_list", {{"id", "nope"}}), "Work order not found");
  EXPECT_EQ(app.err("get_wo_pick_list", Json::object()),
            "invalid args `id` for command `get_wo_pick_list`: command get_wo_pick_list missing required key id");
}

TEST_F(WorkOrderCosting, JobCostIsMaterialLabourAndOverheadOnLabour) {
  // A BOM that makes 10 per batch from 2 springs at 5.00, routed through two operations.
  std::string spring = part("SPR-1", 5.0);
  std::string b = bom(output, {{spring, 2}}, 10.0);
  for (const auto& [name, rate] : {std::pair{"Wind", 40.0}, std::pair{"Test", 50.0}})
    app.ok("add_bom_operation", {{"input", {{"bom_id", b}, {"operation_name", name}, {"labor_rate", rate}}}});
  std::string wo = work_order(b, 25);
  Json ops = operations(wo);
  app.ok("record_wo_labor", {{"operationId", ops[0]["id"]}, {"hours", 2}});
  app.ok("record_wo_labor", {{"operationId", ops[1]["id"]}, {"hours", 3}});

  EXPECT_EQ(
      dump_json(job_cost(wo)),
      R"({"material_cost":25.0,"labor_cost":230.0,"overhead_cost":34.5,"total_cost":289.5,"cost_per_unit":11.58})");

  // Costs follow the bookings and today's average cost, whatever the status.
  app.ok("record_wo_labor", {{"operationId", ops[0]["id"]}, {"hours", 1}});
  set_avg_cost(spring, 6.0);
  status(wo, "complete");
  Json c = job_cost(wo);
  EXPECT_EQ(c["material_cost"], 30.0);
  EXPECT_EQ(c["labor_cost"], 270.0);
  EXPECT_EQ(c["overhead_cost"], 0.15 * 270.0);
}

TEST_F(WorkOrderCosting, JobCostDivisorsAndEmptyWorkOrders) {
  std::string spring = part("SPR-1", 5.0);
  std::string b = bom(output, {{spring, 2}}, 10.0);
  std::string wo = work_order(b, 25);

  // A yield of 0 or below divides by 0.001.
  exec("UPDATE boms SET qty_produced = 0 WHERE id = '" + b + "'");
  EXPECT_EQ(job_cost(wo)["material_cost"], 2.0 * 25.0 * 1000.0 * 5.0);
  // An unreadable yield divides by 1.
  exec("UPDATE boms SET qty_produced = 'ten' WHERE id = '" + b + "'");
  EXPECT_EQ(job_cost(wo)["material_cost"], 2.0 * 25.0 * 5.0);

  // Nothing to make and nothing booked: all five figures are 0, the cost per unit too.
  std::string empty = work_order(bom(output, {}), 4);
  EXPECT_EQ(dump_json(job_cost(empty)),
            R"({"material_cost":0.0,"labor_cost":0.0,"overhead_cost":0.0,"total_cost":0.0,"cost_per_unit":0.0})");
  exec("UPDATE work_orders SET qty_to_produce = 0 WHERE id = '" + wo + "'");
  EXPECT_EQ(job_cost(wo)["cost_per_unit"], 0.0);
  EXPECT_EQ(job_cost(wo)["material_cost"], 0.0);

  EXPECT_EQ(app.err("get_wo_job_cost", {{"woId", "nope"}}), "Work order not found");
  EXPECT_EQ(app.err("get_wo_job_cost", {{"id", wo}}),
            "invalid args `woId` for command `get_wo_job_cost`: command get_wo_job_cost missing required key woId");
}

TEST_F(WorkOrderCosting, DetailCarriesTheFieldsRoutingAndJobCostInItsKeyOrder) {
  std::string b = routed_bom({{"Cut", "Saw", 0.5, 20.0, 10}});
  std::string wo = work_order(b, 4);
  app.ok("update_work_order", {{"id", wo},
                               {"input",
                                {{"notes", "Rush"},
                                 {"scheduled_start", "2026-02-01"},
                                 {"scheduled_end", "2026-02-10"},
                                 {"due_date", "2026-02-12"},
                                 {"priority", 2},
                                 {"work_center", "Cell 3"}}}});
  Json d = app.ok("get_work_order_detail", {{"id", wo}});
  std::vector<std::string> keys;
  for (const auto& [k, v] : d.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "wo_number", "bom_id", "bom_name", "output_part_id",
                                            "output_part_number", "qty_to_produce", "status", "notes", "started_at",
                                            "completed_at", "created_at", "scheduled_start", "scheduled_end",
                                            "due_date", "priority", "work_center", "operations", "job_cost"}));
  EXPECT_EQ(d["wo_number"], "WO-1001");
  EXPECT_EQ(d["bom_name"], detail(b)["bom_number"]);  // the BOM's number, not a description
  EXPECT_EQ(d["output_part_number"], "ACT-1");
  EXPECT_EQ(d["qty_to_produce"], 4.0);
  EXPECT_EQ(d["status"], "draft");
  EXPECT_EQ(d["notes"], "Rush");
  EXPECT_TRUE(d["started_at"].is_null());
  EXPECT_EQ(d["scheduled_start"], "2026-02-01");
  EXPECT_EQ(d["scheduled_end"], "2026-02-10");
  EXPECT_EQ(d["due_date"], "2026-02-12");
  EXPECT_EQ(d["priority"], 2);
  EXPECT_EQ(d["work_center"], "Cell 3");
  EXPECT_EQ(d["operations"], operations(wo));
  EXPECT_EQ(d["job_cost"], job_cost(wo));
  EXPECT_EQ(d["job_cost"]["material_cost"], 16.0);  // 2 rods at 2.00 for each of 4

  // Never scheduled: an empty work center, nulls, no operations, and a job cost all the same.
  Json bare = app.ok("get_work_order_detail", {{"id", work_order(bom(output, {}), 1)}});
  EXPECT_EQ(bare["work_center"], "");
  EXPECT_TRUE(bare["scheduled_start"].is_null());
  EXPECT_EQ(bare["operations"], Json::array());
  EXPECT_EQ(bare["job_cost"]["labor_cost"], 0.0);
}

TEST_F(WorkOrderCosting, DetailFailuresAndAJobCostThatCannotBeComputed) {
  std::string wo = work_order(routed_bom({{"Cut", "Saw", 0.5, 20.0, 10}}), 2);
  EXPECT_EQ(app.err("get_work_order_detail", {{"id", "nope"}}), "Query returned no rows");

  // A stored value of the wrong type names its column; nothing is guessed.
  exec("UPDATE work_orders SET priority = 'high' WHERE id = '" + wo + "'");
  EXPECT_EQ(app.err("get_work_order_detail", {{"id", wo}}), "Invalid column type Text at index: 14, name: priority");
  exec("UPDATE work_orders SET priority = 1.5 WHERE id = '" + wo + "'");
  EXPECT_EQ(app.err("get_work_order_detail", {{"id", wo}}), "Invalid column type Real at index: 14, name: priority");
  exec("UPDATE work_orders SET priority = 1 WHERE id = '" + wo + "'");

  // The cost's own failure leaves the detail standing without it.
  exec("ALTER TABLE bom_lines RENAME TO bom_lines_away");
  EXPECT_NE(app.err("get_wo_job_cost", {{"woId", wo}}), "");
  Json d = app.ok("get_work_order_detail", {{"id", wo}});
  EXPECT_TRUE(d["job_cost"].is_null());
  EXPECT_EQ(d["operations"].size(), 1u);
}

}  // namespace
}  // namespace plixa::test
