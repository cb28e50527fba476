// Material shortages of a work order through the dispatcher: the walk that uses sub-assembly stock before
// their BOMs, the comparison and its order, the refusals, and a shared structure with more paths than the
// flat explosion may list.
#include <SQLiteCpp/Backup.h>
#include <sqlite3.h>

#include "core/platform/savepoint.h"
#include "core/production/work_order_fixture.h"
#include "core/purchasing/material_shortages.h"

namespace plixa::test {
namespace {

struct MaterialShortages : WorkOrderTest {
  MaterialShortages() { exec("INSERT INTO vendors (id, vendor_code, name) VALUES ('v1', 'V-1', 'Steel Co')"); }

  Json shortages(const std::string& wo_id) { return app.ok("analyze_shortages", {{"woId", wo_id}}); }
  // "part_number required qoh shortage" per row, for compact comparisons.
  std::string summary(const std::string& wo_id) {
    std::string out;
    for (const Json& r : shortages(wo_id))
      out += r["part_number"].get<std::string>() + " " + format(r["required_qty"]) + " " + format(r["qoh"]) + " " +
             format(r["shortage"]) + "\n";
    return out;
  }
  static std::string format(const Json& n) { return dump_json(n); }
  void set_stock(const std::string& part_id, double qoh) {
    exec("UPDATE parts SET qoh = " + dump_json(qoh) + " WHERE id = '" + part_id + "'");
  }
};

TEST_F(MaterialShortages, WorkedExampleUsesSubAssemblyStockFirst) {
  // 10 of an assembly made 2 per build from 3 of A and 1 of S; S (2 in stock) is made from 4 of A (20 in stock).
  std::string a = part("A-100", 1.5, 20.0);
  std::string s = part("S-200", 0.0, 2.0);
  exec("UPDATE parts SET preferred_vendor_id = 'v1' WHERE id = '" + a + "'");
  std::string sub = bom(s, {{a, 4}});
  std::string top = bom(output, {{a, 3}, {s, 1}}, 2.0);
  link(line_ids(top)[1], sub);
  std::string wo = work_order(top, 10);

  EXPECT_EQ(dump_json(shortages(wo)), dump_json(Json::array({Json{{"part_id", a},
                                                                  {"part_number", "A-100"},
                                                                  {"required_qty", 27.0},
                                                                  {"qoh", 20.0},
                                                                  {"shortage", 7.0},
                                                                  {"preferred_vendor_id", "v1"},
                                                                  {"preferred_vendor_name", "Steel Co"}}})));
  // Stock of S covering its need leaves its BOM out: 15 of A against 20.
  set_stock(s, 5);
  EXPECT_EQ(shortages(wo), Json::array());
  // Stock exactly equal to the requirement is no shortage either.
  set_stock(s, 2);
  set_stock(a, 27);
  EXPECT_EQ(shortages(wo), Json::array());
}

TEST_F(MaterialShortages, RequirementsSumOverLinesAndLevelsAndSubAssemblyStockIsDrawnOnce) {
  std::string zinc = part("ZN-1");
  std::string bolt = part("BOLT-1");
  std::string s = part("SUB-1", 0.0, 3.0);
  std::string sub = bom(s, {{bolt, 2}, {zinc, 1}});
  // SUB-1 on two lines (1 and 2 per unit) draws on its 3 in stock once; it is also a plain component on a
  // third line, compared with what the netting left of its stock. Entered out of part-number order.
  std::string top = bom(output, {{zinc, 1}, {s, 1}, {bolt, 1}, {s, 2}, {s, 1}});
  auto ids = line_ids(top);
  link(ids[1], sub);
  link(ids[3], sub);
  std::string wo = work_order(top, 2);
  // SUB-1: needs 2 + 4 as a sub-assembly, 3 from stock, 3 built: 6 bolts and 3 zinc. Its plain line asks 2
  // against the 0 left.
  EXPECT_EQ(summary(wo), "BOLT-1 8.0 0.0 8.0\nSUB-1 2.0 0.0 2.0\nZN-1 5.0 0.0 5.0\n");
  Json rows = shortages(wo);
  EXPECT_TRUE(rows[0]["preferred_vendor_id"].is_null());
  EXPECT_TRUE(rows[0]["preferred_vendor_name"].is_null());

  // More stock of SUB-1 than its sub-assembly needs: the rest meets the plain line.
  set_stock(s, 8);
  EXPECT_EQ(summary(wo), "BOLT-1 2.0 0.0 2.0\nZN-1 2.0 0.0 2.0\n");
  set_stock(s, 6.5);
  EXPECT_EQ(summary(wo), "BOLT-1 2.0 0.0 2.0\nSUB-1 2.0 0.5 1.5\nZN-1 2.0 0.0 2.0\n");
  // Negative sub-assembly stock counts as none.
  set_stock(s, -4);
  EXPECT_EQ(summary(wo), "BOLT-1 14.0 0.0 14.0\nSUB-1 2.0 0.0 2.0\nZN-1 8.0 0.0 8.0\n");
}

TEST_F(MaterialShortages, RemainingQuantityTakesEveryReportInEveryStatus) {
  std::string nut = part("NUT-1", 0.0, -3.0);
  std::string b = bom(output, {{rod, 10}, {nut, 1}});
  std::string wo = work_order(b, 12);
  for (const char* status : {"draft", "in_progress", "complete", "cancelled"}) {
    exec(std::string("UPDATE work_orders SET status = '") + status + "'");
    EXPECT_EQ(summary(wo), "NUT-1 12.0 -3.0 15.0\nROD-1 120.0 100.0 20.0\n") << status;
  }
  exec(
      "INSERT INTO production_reports (id, wo_id, good_qty, scrap_qty, rework_qty, material_cost, reason) "
      "VALUES ('r1', '" +
      wo + "', 1, 0.5, 0.5, 0, 'x')");
  EXPECT_EQ(summary(wo), "NUT-1 10.0 -3.0 13.0\n");  // 100 rods for 10 left to make: enough
  // Everything reported: nothing is required, and only a stock below zero still shows.
  exec(
      "INSERT INTO production_reports (id, wo_id, good_qty, scrap_qty, rework_qty, material_cost, reason) "
      "VALUES ('r2', '" +
      wo + "', 20, 0, 0, 0, 'x')");
  EXPECT_EQ(summary(wo), "NUT-1 0.0 -3.0 3.0\n");
}

TEST_F(MaterialShortages, RefusalsBeforeAndDuringTheWalk) {
  std::string s = part("SUB-1");
  std::string sub = bom(s, {{rod, 1}});
  std::string top = bom(output, {{s, 1}});
  link(line_ids(top)[0], sub);
  std::string wo = work_order(top, 2);
  EXPECT_EQ(app.err("analyze_shortages", {{"woId", "nope"}}), "Work order not found");

  // A linked sub-BOM's yield is refused by the structure check, the work order's own by the walk.
  exec("UPDATE boms SET qty_produced = 0 WHERE id = '" + sub + "'");
  EXPECT_EQ(app.err("analyze_shortages", {{"woId", wo}}), "BOM yield must be positive");
  exec("UPDATE boms SET qty_produced = 1 WHERE id = '" + sub + "'; UPDATE boms SET qty_produced = 0 WHERE id = '" +
       top + "'");
  EXPECT_EQ(app.err("analyze_shortages", {{"woId", wo}}), "Invalid BOM quantity or yield");
  exec("UPDATE boms SET qty_produced = 1 WHERE id = '" + top + "'");

  // A cycle back to the work order's BOM.
  std::string loop = bom(part("LOOP-1"), {{output, 1}});
  exec("UPDATE bom_lines SET sub_bom_id = '" + loop + "' WHERE bom_id = '" + sub + "'");
  link(line_ids(loop)[0], top);
  EXPECT_EQ(app.err("analyze_shortages", {{"woId", wo}}), "Circular BOM reference detected: " + top);
  exec("UPDATE bom_lines SET sub_bom_id = NULL WHERE bom_id = '" + sub + "'");

  // A negative line quantity fails once there is something to build, and passes when there is not.
  exec("UPDATE bom_lines SET qty = -1 WHERE bom_id = '" + sub + "'");
  EXPECT_EQ(app.err("analyze_shortages", {{"woId", wo}}), "Invalid BOM component quantity");
  // A refused analysis, like any other, leaves no transaction open behind it.
  EXPECT_NE(sqlite3_get_autocommit(app.db().getHandle()), 0);
  exec("UPDATE work_orders SET qty_to_produce = 0");
  EXPECT_EQ(shortages(wo), Json::array());
  EXPECT_EQ(app.err("analyze_shortages", Json::object()),
            "invalid args `woId` for command `analyze_shortages`: command analyze_shortages missing required key woId");
}

TEST_F(MaterialShortages, AStructureThatPassedIsCheckedAgainAfterAnyChange) {
  // top -> mid -> sub; a yield of 0 on sub is refused by the structure check (the walk alone would give
  // "Invalid BOM quantity or yield" instead).
  std::string s = part("SUB-1"), m = part("MID-1");
  std::string sub = bom(s, {{rod, 1}});
  std::string mid = bom(m, {{s, 1}});
  std::string top = bom(output, {{m, 1}});
  link(line_ids(mid)[0], sub);
  link(line_ids(top)[0], mid);
  std::string wo = work_order(top, 2);
  std::string other_wo = work_order(mid, 1);
  const std::string no_yield = "UPDATE boms SET qty_produced = 0 WHERE id = '" + sub + "'";
  const std::string yield = "UPDATE boms SET qty_produced = 1 WHERE id = '" + sub + "'";
  const std::string refused = "BOM yield must be positive";
  auto passes = [&] { return app.call("analyze_shortages", {{"woId", wo}}).ok; };
  ASSERT_TRUE(passes());
  shortages(other_wo);  // a check that starts below the one that passed

  // A commit by another connection on the same file.
  {
    SQLite::Database other((app.data_dir() / "plixa-erp.db").string(), SQLite::OPEN_READWRITE, 60000);
    other.exec(no_yield);
  }
  EXPECT_EQ(app.err("analyze_shortages", {{"woId", wo}}), refused);
  exec(yield);
  ASSERT_TRUE(passes());

  // A whole database copied over this one (a restore) whose structure holds the fault.
  const fs::path copy = app.data_dir() / "copy.db";
  app.db().exec("VACUUM INTO '" + copy.string() + "'");
  {
    SQLite::Database from(copy.string(), SQLite::OPEN_READWRITE);
    from.exec(no_yield);
    SQLite::Backup(app.db(), from).executeStep(-1);
  }
  EXPECT_EQ(app.err("analyze_shortages", {{"woId", wo}}), refused);

  // A check inside a write transaction that is then rolled back keeps nothing.
  {
    SavepointGuard sp(app.db());
    exec(yield);
    EXPECT_NO_THROW(compute_material_shortages(app.db(), wo));
  }
  EXPECT_EQ(app.err("analyze_shortages", {{"woId", wo}}), refused);
}

TEST_F(MaterialShortages, SharedStructureWithMorePathsThanTheExplosionMayListIsAnalysed) {
  // Eighteen levels, each BOM linking the one below on two lines: 2^17 paths down to the leaf, more than the
  // flat explosion's bound. Each sub-assembly has 1 in stock, drawn once however many paths reach it.
  std::string leaf = part("LEAF", 0.5);
  std::string below;
  std::vector<std::string> assemblies;
  for (int i = 0; i < 18; ++i) {
    std::string out = part("LVL-" + std::to_string(i), 0.0, 1.0);
    if (below.empty()) {
      below = bom(out, {{leaf, 1}});
    } else {
      std::string id = bom(out, {{assemblies.back(), 1}, {assemblies.back(), 1}});
      for (const std::string& line : line_ids(id)) link(line, below);
      below = id;
    }
    assemblies.push_back(out);
  }
  std::string top = bom(output, {{assemblies.back(), 1}});
  link(line_ids(top)[0], below);
  EXPECT_EQ(app.err("get_bom_tree", {{"bomId", top}}), "BOM explosion is too large: more than 100000 lines");

  // Top: 3 of LVL-17, 1 from stock, 2 built; each level below needs twice what was built above, less 1.
  double built = 3.0 - 1.0;
  for (int level = 16; level >= 0; --level) built = 2.0 * built - 1.0;
  std::string wo = work_order(top, 3);
  EXPECT_EQ(summary(wo), "LEAF " + format(built) + " 0.0 " + format(built) + "\n");
}

}  // namespace
}  // namespace plixa::test
