// The movement engine as callers meet it: the checks in their order with their messages, the row and the
// quantity it writes, the tolerance on quantities, and that nothing remains of a movement that failed.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "core/inventory/stock_movements.h"
#include "core/platform/savepoint.h"
#include "tests/support/query_rows.h"
#include "tests/support/test_support.h"

namespace plixa::test {

namespace {

// A part with a quantity on hand and an average cost of 0, so movements post nothing.
void add_part(App& app, const std::string& id, double qoh, double avg_cost = 0.0, int active = 1) {
  SQLite::Statement st(app.db(),
                       "INSERT INTO parts (id, part_number, qoh, avg_cost, is_active) VALUES (?1, ?1, ?2, ?3, ?4)");
  st.bind(1, id);
  st.bind(2, qoh);
  st.bind(3, avg_cost);
  st.bind(4, active);
  st.exec();
}

double qoh_of(App& app, const std::string& id) {
  SQLite::Statement st(app.db(), "SELECT qoh FROM parts WHERE id = ?1");
  st.bind(1, id);
  st.executeStep();
  return st.getColumn(0).getDouble();
}

Json movement(const std::string& part, const std::string& type, double qty) {
  return Json{{"input", {{"part_id", part}, {"adj_type", type}, {"qty_delta", qty}}}};
}

}  // namespace

TEST(InventoryEngine, RefusesBadMovementsWithTheirMessagesInCheckOrder) {
  App app;
  add_part(app, "three", 3);
  add_part(app, "ten", 10);
  add_part(app, "two", 2);
  const std::string sign =
      "Issues must reduce stock and receipts must increase stock; use a count or adjustment for corrections";
  struct Case {
    std::string part, type;
    double qty;
    std::string message;
  };
  const Case cases[] = {
      {"ten", "Receipt", 1,
       R"(Invalid adj_type 'Receipt'. Must be one of: ["receipt", "issue", "adjustment", "count"])"},
      {"ten", "", 1, R"(Invalid adj_type ''. Must be one of: ["receipt", "issue", "adjustment", "count"])"},
      {"ten", "receipt", 0, "qty_delta cannot be zero"},
      {"ten", "adjustment", -0.0, "qty_delta cannot be zero"},
      {"missing", "receipt", 1, "Query returned no rows"},
      // The stock check comes before the sign rule.
      {"three", "receipt", -5, "Insufficient stock: available 3, requested change -5"},
      {"ten", "receipt", -5, sign},
      {"ten", "issue", 5, sign},
      {"two", "adjustment", -2.5, "Insufficient stock: available 2, requested change -2.5"},
      {"three", "issue", -3.25, "Insufficient stock: available 3, requested change -3.25"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(app.err("create_adjustment", movement(c.part, c.type, c.qty)), c.message) << c.part << " " << c.type;
  }
  EXPECT_EQ(query_rows(app.db(), "SELECT COUNT(*) FROM inventory_adjustments"), "0|\n");
  EXPECT_EQ(query_rows(app.db(), "SELECT id, qoh FROM parts ORDER BY id"), "ten|10.0|\nthree|3.0|\ntwo|2.0|\n");
}

TEST(InventoryEngine, WritesOneRowAtTheCostBeforeAndAddsToStock) {
  App app;
  add_part(app, "p", 2, 0.0);
  add_part(app, "off", 1, 0.0, /*active=*/0);
  app.db().exec("UPDATE parts SET updated_at = '2000-01-01 00:00:00'");

  EXPECT_EQ(app.ok("create_adjustment", movement("p", "adjustment", -2)).get<double>(), 0.0);
  PostedMovement moved;
  {
    // A caller's own movement carries its reason and reference, and the part's average cost.
    app.db().exec("UPDATE parts SET avg_cost = 4.5 WHERE id = 'p'");
    moved =
        post_inventory_movement(app.db(), {"p", "receipt", 6, std::string("Production output"), std::string("r-1")});
  }
  EXPECT_EQ(moved.qoh, 6.0);
  EXPECT_EQ(moved.unit_cost, 4.5);
  // A deactivated part moves like an active one.
  EXPECT_EQ(app.ok("create_adjustment", movement("off", "issue", -1)).get<double>(), 0.0);

  EXPECT_EQ(query_rows(app.db(),
                       "SELECT part_id, adj_type, qty_delta, reason, reference, unit_cost, production_output_id, "
                       "length(id), created_at = datetime(created_at) FROM inventory_adjustments ORDER BY rowid"),
            "p|adjustment|-2.0|<null>|<null>|0.0|<null>|36|1|\n"
            "p|receipt|6.0|Production output|r-1|4.5|<null>|36|1|\n"
            "off|issue|-1.0|<null>|<null>|0.0|<null>|36|1|\n");
  EXPECT_EQ(query_rows(app.db(), "SELECT id FROM inventory_adjustments WHERE rowid = 2"), moved.adjustment_id + "|\n");
  // The engine never changes the average cost; it stamps the parts it moved.
  EXPECT_EQ(query_rows(app.db(), "SELECT id, qoh, avg_cost, updated_at > '2000-01-01 00:00:00' FROM parts ORDER BY id"),
            "off|0.0|0.0|1|\np|6.0|4.5|1|\n");
}

TEST(InventoryEngine, SmallPiecesCoverAWholeAndEmptyTheShelfExactly) {
  App app;
  add_part(app, "p", 0);
  app.ok("create_adjustment", movement("p", "receipt", 0.7));
  EXPECT_NE(app.ok("create_adjustment", movement("p", "receipt", 0.1)).get<double>(), 0.8);  // 0.7999999999999999
  EXPECT_EQ(app.ok("create_adjustment", movement("p", "issue", -0.8)).get<double>(), 0.0);
  EXPECT_EQ(qoh_of(app, "p"), 0.0);
  // Beyond the tolerance the shelf is still short.
  EXPECT_EQ(app.err("create_adjustment", movement("p", "issue", -0.001)),
            "Insufficient stock: available 0, requested change -0.001");
}

TEST(InventoryEngine, AFailedMovementOrACallerRollbackLeavesNothing) {
  App app;
  add_part(app, "p", 5);

  // A failure after the row is inserted (here: the update of the part) takes the row with it.
  app.db().exec(
      "CREATE TEMP TRIGGER refuse_qoh BEFORE UPDATE OF qoh ON parts BEGIN SELECT RAISE(ABORT, 'qoh is frozen'); END");
  try {
    post_inventory_movement(app.db(), {"p", "receipt", 1, {}, {}});
    ADD_FAILURE() << "the movement went through";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "qoh is frozen");
  }
  app.db().exec("DROP TRIGGER refuse_qoh");
  EXPECT_EQ(query_rows(app.db(), "SELECT COUNT(*) FROM inventory_adjustments"), "0|\n");
  EXPECT_EQ(qoh_of(app, "p"), 5.0);

  // Inside a caller's savepoint the movement is undone when the caller fails later.
  {
    SavepointGuard outer(app.db());
    EXPECT_EQ(post_inventory_movement(app.db(), {"p", "issue", -2, {}, {}}).qoh, 3.0);
  }
  EXPECT_EQ(query_rows(app.db(), "SELECT COUNT(*) FROM inventory_adjustments"), "0|\n");
  EXPECT_EQ(qoh_of(app, "p"), 5.0);
  EXPECT_NE(sqlite3_get_autocommit(app.db().getHandle()), 0);
}

}  // namespace plixa::test
