// Purchase orders to vendors through their commands: creation with its line snapshots and refusals, numbering
// without gaps, sending and cancelling, the detail and the list with its filters.
#include <gtest/gtest.h>

#include "core/purchasing/purchasing_fixture.h"

namespace plixa::test {
namespace {

// Each test gets its own world and drives the orders through the app's commands; direct SQL serves
// to set up states and to look at the stored rows.
struct NativePos : ::testing::Test {
  PurchasingWorld w;
  App& app = w.app;
  static Json line(const Json& part, double qty, double cost) { return PurchasingWorld::line(part, qty, cost); }
  // Wraps the lines in the command's argument shape, with vendor "v1" unless a test names another.
  Json input(const std::vector<Json>& lines, const std::string& vendor = "v1") {
    return Json{{"input", {{"vendor_id", vendor}, {"lines", Json(lines)}}}};
  }
  // Order count, line count and the next order number in one text, so a single comparison shows
  // whether a refused order left any trace.
  std::string counts() {
    return w.rows(
        "SELECT (SELECT COUNT(*) FROM native_purchase_orders), (SELECT COUNT(*) FROM native_po_lines), "
        "(SELECT next_number FROM number_sequences WHERE entity_type = 'native_po')");
  }
};

// Compares the whole detail reply as text, which pins field order and number format as well as the
// values.
TEST_F(NativePos, CreateStoresTheOrderWithItsLinesInOrderAndTheirUnitSnapshots) {
  // Has to precede the order, since the factor is copied into the line on creation. The wire line
  // must then show SPOOL, FT and 500.
  app.ok("set_purchase_units", {{"partId", "wire"}, {"purchaseUom", "SPOOL"}, {"stockPerPurchase", 500}});
  // The six lines cover a converted unit, a zero cost, a part that has no description, free text
  // without a part, an explicitly empty description that must not be replaced by "Hex bolt", and a
  // line with neither part nor description.
  Json in = input({line("wire", 2, 45.5), line("bolt", 100, 0), line("nut", 0.001, 3),
                   Json{{"description", "Freight"}, {"qty_ordered", 1}, {"unit_cost", 25}},
                   Json{{"part_id", "bolt"}, {"description", ""}, {"qty_ordered", 1}, {"unit_cost", 1}},
                   Json{{"part_id", nullptr}, {"qty_ordered", 3}, {"unit_cost", 2}}});
  in["input"]["expected_date"] = "2030-07-01";
  in["input"]["notes"] = "Dock 2";
  Json created = app.ok("create_native_po", in);
  ASSERT_EQ(created.size(), 2u);
  EXPECT_EQ(created.begin().key(), "id");
  EXPECT_EQ(created["po_number"], "PO-1001");

  Json d = app.ok("get_native_po_detail", {{"id", created["id"]}});
  const std::string id = created["id"];
  d.erase("created_at");
  // Line ids, like the creation time, differ from run to run and have to go before the text
  // comparison; the order's own id is spliced into the expected text instead.
  for (Json& l : d["lines"]) l.erase("id");
  // The subtotal is 91 + 0 + 0.003 + 25 + 1 + 6 = 123.003. Lines without a part show empty units
  // and factor 1.
  EXPECT_EQ(d.dump(),
            R"({"id":")" + id +
                R"(","po_number":"PO-1001","vendor_id":"v1","vendor_name":"Bolt Supply","status":"draft",)"
                R"("expected_date":"2030-07-01","notes":"Dock 2","subtotal":123.003,"total":123.003,"lines":[)"
                R"({"part_id":"wire","part_number":"WIRE-1","description":"Copper wire","qty_ordered":2.0,)"
                R"("qty_received":0.0,"unit_cost":45.5,"line_total":91.0,"purchase_uom":"SPOOL","stock_uom":"FT",)"
                R"("stock_per_purchase":500.0},)"
                R"({"part_id":"bolt","part_number":"BOLT-1","description":"Hex bolt","qty_ordered":100.0,)"
                R"("qty_received":0.0,"unit_cost":0.0,"line_total":0.0,"purchase_uom":"EA","stock_uom":"EA",)"
                R"("stock_per_purchase":1.0},)"
                R"({"part_id":"nut","part_number":"NUT-1","description":null,"qty_ordered":0.001,)"
                R"("qty_received":0.0,"unit_cost":3.0,"line_total":0.003,"purchase_uom":"EA","stock_uom":"EA",)"
                R"("stock_per_purchase":1.0},)"
                R"({"part_id":null,"part_number":null,"description":"Freight","qty_ordered":1.0,)"
                R"("qty_received":0.0,"unit_cost":25.0,"line_total":25.0,"purchase_uom":"","stock_uom":"",)"
                R"("stock_per_purchase":1.0},)"
                R"({"part_id":"bolt","part_number":"BOLT-1","description":"","qty_ordered":1.0,)"
                R"("qty_received":0.0,"unit_cost":1.0,"line_total":1.0,"purchase_uom":"EA","stock_uom":"EA",)"
                R"("stock_per_purchase":1.0},)"
                R"({"part_id":null,"part_number":null,"description":null,"qty_ordered":3.0,)"
                R"("qty_received":0.0,"unit_cost":2.0,"line_total":6.0,"purchase_uom":"","stock_uom":"",)"
                R"("stock_per_purchase":1.0}]})");
  // An inactive vendor is accepted.
  EXPECT_EQ(app.ok("create_native_po", input({line("bolt", 1, 1)}, "v2"))["po_number"], "PO-1002");
}

// Covers refusals from reading the arguments, from the checks before the first insert, and from
// statements that fail after rows were already written.
TEST_F(NativePos, ARefusedOrderLeavesNothingAndUsesNoNumber) {
  EXPECT_EQ(app.ok("create_native_po", input({line("bolt", 1, 2)}))["po_number"], "PO-1001");
  // Taken with one order in place, so the comparison also shows that existing rows survive a
  // refusal.
  const std::string before = counts();
  const char* bad = "Enter positive finite quantities and nonnegative finite costs";
  struct Case {
    Json args;
    std::string error;
  };
  // Negative zero is refused because it is not greater than 0. Two lines of 1e308 add up beyond
  // the range of a double, and 1e200 × 1e200 leaves it within one line. The unknown part sits on
  // the second line, so the header and the first line have to be undone. The last four cases are
  // malformed arguments.
  const Case cases[] = {
      {input({}), bad},
      {input({line("bolt", 0, 1)}), bad},
      {input({line("bolt", -0.0, 1)}), bad},
      {input({line("bolt", -1, 1)}), bad},
      {input({line("bolt", 1, 1), line("bolt", 2, -0.01)}), bad},
      {input({line("bolt", 1e308, 1), line("bolt", 1e308, 1)}), "PO total exceeds supported range"},
      {input({line("bolt", 1e200, 1e200)}), "PO total exceeds supported range"},
      {input({line("bolt", 1, 1)}, "no-such-vendor"), "FOREIGN KEY constraint failed"},
      {input({line("bolt", 1, 1), line("no-such-part", 1, 1)}), "Query returned no rows"},
      {Json{{"input", {{"lines", Json::array()}}}},
       "invalid args `input` for command `create_native_po`: missing field `vendor_id`"},
      {Json{{"input", {{"vendor_id", "v1"}}}},
       "invalid args `input` for command `create_native_po`: missing field `lines`"},
      {input({Json{{"part_id", "bolt"}, {"qty_ordered", "2"}, {"unit_cost", 1}}}),
       "invalid args `input` for command `create_native_po`: invalid type: string \"2\", expected f64"},
      {input({5}),
       "invalid args `input` for command `create_native_po`: invalid type: integer `5`, expected struct "
       "NativePoLineInput"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(app.err("create_native_po", c.args), c.error) << c.args.dump();
    EXPECT_EQ(counts(), before) << c.args.dump();
  }
  // A conversion out of range on the last line undoes the header and the lines before it.
  app.ok("set_purchase_units", {{"partId", "wire"}, {"purchaseUom", "TON"}, {"stockPerPurchase", 1e12}});
  // The converted quantity would be 1e10 × 1e12 = 1e22. The wire line costs 0, so the order total
  // is just 1 and passes its check; the failure comes only in the line loop, after the header and
  // the bolt line were inserted.
  EXPECT_EQ(app.err("create_native_po", input({line("bolt", 1, 1), line("wire", 1e10, 0)})),
            "Converted quantity exceeds supported range");
  EXPECT_EQ(counts(), before);
  // The number directly after PO-1001 shows that none of the refused attempts used one up.
  EXPECT_EQ(app.ok("create_native_po", input({line("bolt", 1, 2)}))["po_number"], "PO-1002");
}

TEST_F(NativePos, SendAndCancelMoveOnlyFromTheirStatuses) {
  const std::string a = w.order({line("bolt", 5, 2)});
  const std::string b = w.order({line("bolt", 5, 2)});
  // Timestamps hold whole seconds, so creating and sending could carry the same one. Setting them
  // far back makes the update by the send visible.
  w.sql("UPDATE native_purchase_orders SET updated_at = '2000-01-01 00:00:00'");

  EXPECT_TRUE(app.ok("send_native_po", {{"poId", a}}).is_null());
  // Each column is followed by "|" and each row by a line break; the 1 is the comparison being
  // true.
  EXPECT_EQ(
      w.rows("SELECT status, updated_at > '2000-01-01 00:00:00' FROM native_purchase_orders WHERE id = '" + a + "'"),
      "sent|1|\n");
  const char* not_draft = "PO not found or not in draft status";
  // A repeated send is an error and not a silent success, and it reads the same as an unknown id.
  EXPECT_EQ(app.err("send_native_po", {{"poId", a}}), not_draft);
  EXPECT_EQ(app.err("send_native_po", {{"poId", "nope"}}), not_draft);

  EXPECT_TRUE(app.ok("cancel_native_po", {{"poId", a}}).is_null());  // sent
  EXPECT_TRUE(app.ok("cancel_native_po", {{"poId", b}}).is_null());  // draft
  EXPECT_EQ(w.status(a), "cancelled");
  const char* no_cancel = "PO not found or cannot be cancelled in current status";
  EXPECT_EQ(app.err("cancel_native_po", {{"poId", a}}), no_cancel);
  EXPECT_EQ(app.err("cancel_native_po", {{"poId", "nope"}}), no_cancel);
  EXPECT_EQ(app.err("send_native_po", {{"poId", b}}), not_draft);

  // A draft can be received without being sent first. Cancelling is allowed from both 'draft' and
  // 'sent', so the refusal below shows that receiving has moved the order on.
  const std::string c = w.order({line("bolt", 5, 2)});
  app.ok("receive_native_po", {{"poId", c}});
  EXPECT_EQ(app.err("cancel_native_po", {{"poId", c}}), no_cancel);
  EXPECT_EQ(app.err("get_native_po_detail", {{"id", "nope"}}), "Query returned no rows");
}

// Three orders with distinct vendors, statuses and line counts let each filter, alone and
// combined, pick a recognizable set of numbers.
TEST_F(NativePos, TheListFiltersByVendorStatusAndSearch) {
  const std::string a = w.order({line("bolt", 1, 2), line(nullptr, 1, 1), line(nullptr, 1, 1)});  // PO-1001
  const std::string b = w.order({line("bolt", 1, 4)}, "v2");                                      // PO-1002
  const std::string c = w.order({line("bolt", 1, 8)});                                            // PO-1003
  app.ok("send_native_po", {{"poId", b}});
  app.ok("send_native_po", {{"poId", c}});
  w.sql("UPDATE native_purchase_orders SET expected_date = '2030-02-01' WHERE id = '" + b + "'");
  // A header without lines, inserted last but carrying the lowest number: it tells newest-first
  // apart from sorting by number, and checks that an order without lines is still listed.
  w.sql("INSERT INTO native_purchase_orders (id, po_number, vendor_id) VALUES ('bare', 'PO-0999', 'v1')");

  // Joins the order numbers in reply order, so one comparison covers both which orders match and
  // how they are sorted.
  auto numbers = [&](const Json& args) {
    std::string out;
    for (const Json& r : app.ok("list_native_pos", args)) out += r["po_number"].get<std::string>() + " ";
    return out;
  };
  EXPECT_EQ(numbers(Json::object()), "PO-0999 PO-1003 PO-1002 PO-1001 ");
  EXPECT_EQ(numbers({{"vendorId", "v1"}}), "PO-0999 PO-1003 PO-1001 ");
  EXPECT_EQ(numbers({{"vendorId", "v1"}, {"statusFilter", "sent"}}), "PO-1003 ");
  // Status matching is case-sensitive, unlike the search below, which finds "PO-100" from
  // "po-100".
  EXPECT_EQ(numbers({{"statusFilter", "Sent"}}), "");
  // An empty vendor id is a real filter that matches nothing, whereas an empty search or status is
  // dropped, as the combined case further down shows.
  EXPECT_EQ(numbers({{"vendorId", ""}}), "");
  EXPECT_EQ(numbers({{"search", "po-100"}, {"statusFilter", "draft"}}), "PO-1001 ");
  EXPECT_EQ(numbers({{"search", "acme"}}), "PO-1002 ");
  EXPECT_EQ(numbers({{"search", ""}, {"statusFilter", ""}, {"vendorId", nullptr}}), numbers(Json::object()));
  // The underscore stands for any one character, so "1_0" finds the "100" in PO-1001 to PO-1003
  // but nothing in PO-0999.
  EXPECT_EQ(numbers({{"search", "1_0"}}), "PO-1003 PO-1002 PO-1001 ");

  Json rows = app.ok("list_native_pos", {{"vendorId", "v2"}});
  ASSERT_EQ(rows.size(), 1u);
  rows[0].erase("created_at");
  EXPECT_EQ(rows[0].dump(), R"({"id":")" + b +
                                R"(","po_number":"PO-1002","vendor_id":"v2","vendor_name":"Acme Metals",)"
                                R"("status":"sent","expected_date":"2030-02-01","total":4.0,"line_count":1})");
  Json all = app.ok("list_native_pos");
  // Index 3 is the oldest order, PO-1001, whose two lines without a part are counted too; index 0
  // is the one without lines.
  EXPECT_EQ(all[3]["line_count"], 3);
  EXPECT_EQ(all[0]["line_count"], 0);
  EXPECT_TRUE(all[3]["expected_date"].is_null());
  (void)a;
}

// One order more than the limit is enough to show which end of the list gets cut off.
TEST_F(NativePos, TheListHoldsTheFiveHundredNewest) {
  // Order i is numbered 1000 + i and created i minutes after a fixed start, so age and number rise
  // together from PO-1001 to PO-1501.
  w.sql(R"sql(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 501)
INSERT INTO native_purchase_orders (id, po_number, vendor_id, created_at)
SELECT 'po' || i, 'PO-' || (1000 + i), 'v1', datetime('2030-01-01', '+' || i || ' minutes') FROM n;
)sql");
  Json rows = app.ok("list_native_pos");
  ASSERT_EQ(rows.size(), 500u);
  EXPECT_EQ(rows.front()["po_number"], "PO-1501");
  // The 500 newest run from i = 501 down to i = 2, so PO-1001 alone drops out.
  EXPECT_EQ(rows.back()["po_number"], "PO-1002");
}

}  // namespace
}  // namespace plixa::test
