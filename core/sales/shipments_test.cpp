// Shipments through the dispatcher: single lines and numbered shipments, clamping to what is left, stock out
// through the movement engine, all or nothing, and the order's list of shipments.
#include <gtest/gtest.h>

#include "core/sales/sales_fixture.h"
#include "tests/support/pinned_clock.h"

namespace plixa::test {

namespace {

// An order of 'c-plain' with line A: 10 of p1, line B: 4 of p2, line C: 3 without a part; 20 p1 and 5 p2 on hand.
class Shipments : public ::testing::Test {
 protected:
  Shipments() : b(app) {
    b.sql("UPDATE parts SET qoh = 20, avg_cost = 2.5 WHERE id = 'p1'; UPDATE parts SET qoh = 5 WHERE id = 'p2'");
    order = b.order("c-plain", {line(10, 1, {{"part_id", "p1"}}), line(4, 1, {{"part_id", "p2"}}), line(3, 1)});
    Json lines = app.ok("get_sales_order_detail", {{"id", order}})["lines"];
    a = lines[0]["id"];
    bl = lines[1]["id"];
    c = lines[2]["id"];
  }

  Json ship(const std::string& line_id, Json qty) {
    return app.call("ship_so_line", {{"input", {{"line_id", line_id}, {"qty", std::move(qty)}}}}).value;
  }
  Json shipment_input(Json lines, Json extra = Json::object()) {
    Json input{{"sales_order_id", order}, {"lines", std::move(lines)}};
    input.update(extra);
    return {{"input", input}};
  }
  static Json el(const std::string& id, Json qty) { return {{"so_line_id", id}, {"qty", std::move(qty)}}; }

  std::string shipped() { return b.rows("SELECT qty_shipped FROM sales_order_lines ORDER BY sort_order, rowid"); }
  std::string stock() { return b.rows("SELECT qoh FROM parts ORDER BY id"); }
  std::string movements() {
    return b.rows(
        "SELECT part_id, adj_type, qty_delta, reason, reference, unit_cost FROM inventory_adjustments "
        "ORDER BY rowid");
  }
  // Everything a refused shipment must leave as it was.
  std::string state() {
    return shipped() + stock() + movements() + b.rows("SELECT COUNT(*) FROM shipments") +
           b.rows("SELECT COUNT(*) FROM shipment_lines") +
           b.rows("SELECT next_number FROM number_sequences WHERE entity_type = 'shipment'") +
           b.rows("SELECT status FROM sales_orders");
  }

  App app;
  SalesBook b;
  std::string order, a, bl, c;
};

}  // namespace

TEST_F(Shipments, AShippedLineIsClampedToWhatIsLeftAndIssuesItsStock) {
  b.sql("UPDATE sales_order_lines SET qty_shipped = 4 WHERE id = '" + a + "'");
  EXPECT_EQ(ship(a, 10), Json(nullptr));
  EXPECT_EQ(shipped(), "10.0|\n0.0|\n0.0|\n");
  EXPECT_EQ(stock(), "14.0|\n5.0|\n");
  EXPECT_EQ(movements(), "p1|issue|-6.0|SO shipment|" + a + "|2.5|\n");
  EXPECT_EQ(app.err("ship_so_line", {{"input", {{"line_id", a}, {"qty", 1}}}}), "Line already fully shipped");

  // A line without a part only counts what left.
  EXPECT_EQ(ship(c, 2), Json(nullptr));
  EXPECT_EQ(shipped(), "10.0|\n0.0|\n2.0|\n");
  EXPECT_EQ(b.rows("SELECT COUNT(*) FROM inventory_adjustments"), "1|\n");
  EXPECT_EQ(b.rows("SELECT status FROM sales_orders"), "draft|\n");
}

TEST_F(Shipments, ASingleLineThatCannotShipChangesNothing) {
  std::string before = state();
  EXPECT_EQ(ship(a, 0), Json(nullptr));
  EXPECT_EQ(ship(a, -2), Json(nullptr));
  EXPECT_EQ(app.err("ship_so_line", {{"input", {{"line_id", "no-such-line"}, {"qty", 1}}}}), "Line not found");
  b.sql("UPDATE parts SET qoh = 3 WHERE id = 'p2'");
  before = state();
  EXPECT_EQ(app.err("ship_so_line", {{"input", {{"line_id", bl}, {"qty", 5}}}}),
            "Insufficient stock: available 3, requested change -4");
  EXPECT_EQ(state(), before);
  EXPECT_NE(app.err("ship_so_line", {{"input", {{"qty", 5}}}}).find("missing field `line_id`"), std::string::npos);
}

TEST_F(Shipments, AShipmentIsNumberedAndIssuesEachLineAgainstIt) {
  // Today's date is the default ship date; the clock stays pinned so the shipments are made in order of time.
  PinnedClock clock(std::chrono::sys_days{std::chrono::year{2031} / 3 / 9} + std::chrono::hours(12));
  Json first = app.ok("create_shipment", shipment_input({el(a, 3), el(c, 1), el(a, 9)}));
  ASSERT_EQ(first["shipment_number"], "SHP-1001");
  const std::string id = first["id"];
  EXPECT_EQ(b.rows("SELECT shipment_number, sales_order_id = '" + order +
                   "', carrier, tracking_number, ship_date, notes FROM shipments"),
            "SHP-1001|1|||2031-03-09|<null>|\n");
  // The same line named twice is clamped against what the first element shipped.
  EXPECT_EQ(b.rows("SELECT so_line_id, qty_shipped FROM shipment_lines ORDER BY rowid"),
            a + "|3.0|\n" + c + "|1.0|\n" + a + "|7.0|\n");
  EXPECT_EQ(shipped(), "10.0|\n0.0|\n1.0|\n");
  EXPECT_EQ(movements(),
            "p1|issue|-3.0|Shipment SHP-1001|" + id + "|2.5|\np1|issue|-7.0|Shipment SHP-1001|" + id + "|2.5|\n");
  EXPECT_EQ(b.rows("SELECT status FROM sales_orders"), "draft|\n");

  // Exactly the stock on hand ships; a line already fully shipped is skipped, and the document still counts.
  Json second =
      app.ok("create_shipment",
             shipment_input(
                 {el(bl, 5), el(a, 1)},
                 {{"carrier", "UPS"}, {"tracking_number", "1Z9"}, {"ship_date", "2026-12-16"}, {"notes", "dock 2"}}));
  EXPECT_EQ(second["shipment_number"], "SHP-1002");
  EXPECT_EQ(stock(), "10.0|\n1.0|\n");
  Json third = app.ok("create_shipment", shipment_input({el(a, 1)}));
  EXPECT_EQ(third["shipment_number"], "SHP-1003");

  Json list = app.ok("list_shipments", {{"salesOrderId", order}});
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[2]["id"], id);
  Json entry = list[1];
  EXPECT_NE(entry["created_at"], nullptr);
  entry.erase("created_at");
  EXPECT_EQ(entry.dump(), Json({{"id", second["id"]},
                                {"shipment_number", "SHP-1002"},
                                {"carrier", "UPS"},
                                {"tracking_number", "1Z9"},
                                {"ship_date", "2026-12-16"},
                                {"notes", "dock 2"},
                                {"line_count", 1}})
                              .dump());
  EXPECT_EQ(list[0]["line_count"], 0);
  EXPECT_EQ(list[2]["line_count"], 3);
  EXPECT_EQ(app.ok("list_shipments", {{"salesOrderId", "no-such-order"}}), Json::array());
}

TEST_F(Shipments, ARefusedShipmentLeavesNothingBehind) {
  b.sql("UPDATE parts SET qoh = 3 WHERE id = 'p2'");
  std::string other = b.order("c-plain", {line(1, 1)});
  std::string other_line = app.ok("get_sales_order_detail", {{"id", other}})["lines"][0]["id"];
  struct Case {
    Json args;
    std::string message;
  } cases[] = {
      {shipment_input({el(a, 2), el(c, 0)}), "Shipment quantity must be positive"},
      {shipment_input({el(a, 2), el(c, -1)}), "Shipment quantity must be positive"},
      {shipment_input({el(a, 2), el(other_line, 1)}), "SO line " + other_line + " not found"},
      {shipment_input({el(a, 2), el(bl, 6)}), "Insufficient stock for shipment"},  // 4 left to ship, 3 on hand
      {shipment_input(Json::array()), "Shipment must have at least one line"},
      {{{"input", {{"sales_order_id", "no-such-order"}, {"lines", {el(a, 1)}}}}}, "Sales order not found"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.message);
    std::string before = state();
    EXPECT_EQ(app.err("create_shipment", k.args), k.message);
    EXPECT_EQ(state(), before);
  }
  // A part on two lines is compared with the stock the first issue left.
  b.sql("UPDATE parts SET qoh = 5 WHERE id = 'p2'");
  std::string twice = b.order("c-plain", {line(3, 1, {{"part_id", "p2"}}), line(3, 1, {{"part_id", "p2"}})});
  Json lines = app.ok("get_sales_order_detail", {{"id", twice}})["lines"];
  std::string before = state();
  EXPECT_EQ(
      app.err("create_shipment",
              {{"input", {{"sales_order_id", twice}, {"lines", {el(lines[0]["id"], 3), el(lines[1]["id"], 3)}}}}}),
      "Insufficient stock for shipment");
  EXPECT_EQ(state(), before);

  EXPECT_NE(app.err("create_shipment", shipment_input({{{"qty", 1}}})).find("missing field `so_line_id`"),
            std::string::npos);
  EXPECT_EQ(app.ok("create_shipment", shipment_input({el(a, 1)}))["shipment_number"], "SHP-1001");
}

}  // namespace plixa::test
