// Shortage purchase orders through the dispatcher: one draft per preferred vendor linked to the work order,
// the catch-all vendor, purchase units, what linked orders already bring, the request key, and a failure
// that leaves nothing behind.
#include <sqlite3.h>

#include <map>

#include "core/production/work_order_fixture.h"

namespace plixa::test {
namespace {

struct ShortagePos : WorkOrderTest {
  std::string a, b, c, d;
  std::string wo;
  ShortagePos() {
    exec(R"sql(
INSERT INTO vendors (id, vendor_code, name) VALUES ('v1', 'V-1', 'Steel Co');
INSERT INTO vendors (id, vendor_code, name, is_active) VALUES ('v2', 'V-2', 'Old Metals', 0);
)sql");
    // A and C from Steel Co, B from an inactive vendor, D from nobody. Entered out of part-number order.
    c = part("C-300", 1.0, 0.0, "Cable");
    a = part("A-100", 2.5, 3.0);
    b = part("B-200", 4.0, 0.0);
    d = part("D-400", 0.0, 0.0);
    exec("UPDATE parts SET preferred_vendor_id = 'v1' WHERE id IN ('" + a + "', '" + c +
         "');"
         "UPDATE parts SET preferred_vendor_id = 'v2' WHERE id = '" +
         b + "'");
    std::string top = bom(output, {{c, 1}, {a, 2}, {b, 0.5}, {d, 1}});
    wo = work_order(top, 4);  // needs C 4, A 8 (3 on hand), B 2, D 4
  }

  Json generate(const std::optional<std::string>& key = std::nullopt, const std::string& wo_id = "") {
    Json args{{"woId", wo_id.empty() ? wo : wo_id}};
    if (key) args["requestKey"] = *key;
    return app.ok("generate_shortage_pos", args);
  }
  // Per order "number|vendor|status|notes is the work order's|subtotal|total|linked to it|" and per line
  // "  part|description|qty|received|unit cost|total|sort|units|".
  std::string orders() {
    return rows(
        "SELECT o.po_number, o.vendor_id, o.status, o.notes = 'Auto-generated from WO ' || (SELECT wo_number FROM "
        "work_orders WHERE id = w.wo_id) || ' shortages', "
        "o.subtotal, o.total, w.wo_id = '" +
        wo +
        "', l.part_id, l.description, l.qty_ordered, l.qty_received, "
        "l.unit_cost, l.line_total, l.sort_order, l.purchase_uom || '/' || l.stock_uom || '/' || l.stock_per_purchase "
        "FROM native_purchase_orders o JOIN work_order_purchase_orders w ON w.po_id = o.id "
        "JOIN native_po_lines l ON l.po_id = o.id ORDER BY o.po_number, l.sort_order");
  }
  std::string count(const std::string& table) { return rows("SELECT COUNT(*) FROM " + table); }
  std::string catch_all() { return rows("SELECT id FROM vendors WHERE vendor_code = 'UNASSIGNED'"); }
};

TEST_F(ShortagePos, OneDraftPerVendorInPartNumberOrderLinkedToTheWorkOrder) {
  Json made = generate();
  ASSERT_EQ(made.size(), 3u);
  EXPECT_EQ(
      dump_json(made[0]),
      dump_json(
          Json{{"po_id", made[0]["po_id"]}, {"po_number", "PO-1001"}, {"vendor_name", "Steel Co"}, {"line_count", 2}}));
  EXPECT_EQ(made[1]["po_number"], "PO-1002");
  EXPECT_EQ(made[1]["vendor_name"], "Old Metals");  // an inactive preferred vendor still gets its order
  EXPECT_EQ(made[1]["line_count"], 1);
  EXPECT_EQ(made[2]["vendor_name"], "Unassigned");
  // The notes name the work order by its number, as the user knows it.
  EXPECT_EQ(rows("SELECT DISTINCT o.notes = 'Auto-generated from WO ' || w.wo_number || ' shortages', "
                 "w.wo_number LIKE 'WO-%' FROM native_purchase_orders o, work_orders w WHERE w.id = '" +
                 wo + "'"),
            "1|1|\n");

  std::string unassigned = catch_all();
  ASSERT_FALSE(unassigned.empty());
  unassigned.pop_back();
  unassigned.pop_back();
  EXPECT_EQ(rows("SELECT vendor_code, name, is_active FROM vendors WHERE id = '" + unassigned + "'"),
            "UNASSIGNED|Unassigned|1|\n");
  EXPECT_EQ(orders(), "PO-1001|v1|draft|1|16.5|16.5|1|" + a +
                          "|<null>|5.0|0.0|2.5|12.5|0|EA/EA/1.0|\n"
                          "PO-1001|v1|draft|1|16.5|16.5|1|" +
                          c +
                          "|Cable|4.0|0.0|1.0|4.0|1|EA/EA/1.0|\n"
                          "PO-1002|v2|draft|1|8.0|8.0|1|" +
                          b +
                          "|<null>|2.0|0.0|4.0|8.0|0|EA/EA/1.0|\n"
                          "PO-1003|" +
                          unassigned + "|draft|1|0.0|0.0|1|" + d + "|<null>|4.0|0.0|0.0|0.0|0|EA/EA/1.0|\n");

  // Run again with nothing received: the drafts cover every shortage, so nothing more is ordered, and the
  // catch-all vendor is reused afterwards.
  EXPECT_EQ(generate(), Json::array());
  exec("UPDATE work_orders SET qty_to_produce = 5");
  Json more = generate();
  ASSERT_EQ(more.size(), 3u);
  EXPECT_EQ(more[2]["vendor_name"], "Unassigned");
  EXPECT_EQ(count("vendors WHERE vendor_code = 'UNASSIGNED'"), "1|\n");
  EXPECT_EQ(rows("SELECT l.qty_ordered FROM native_po_lines l JOIN native_purchase_orders o ON o.id = l.po_id "
                 "WHERE o.po_number = 'PO-1004' ORDER BY l.sort_order"),
            "2.0|\n1.0|\n");
}

TEST_F(ShortagePos, LinkedOrdersCountWhatIsStillOpenOnThem) {
  Json first = generate();
  const std::string steel = first[0]["po_id"];
  // An open order for A that is not linked to this work order does not hold it back.
  app.ok("create_native_po",
         {{"input",
           {{"vendor_id", "v1"}, {"lines", Json::array({{{"part_id", a}, {"qty_ordered", 50}, {"unit_cost", 1}}})}}}});

  // 3 of the 5 A received on the linked order: stock rises by 3, 2 are still open, nothing more is needed.
  app.ok("send_native_po", {{"poId", steel}});
  Json detail = app.ok("get_native_po_detail", {{"id", steel}});
  app.ok("receive_native_po_lines",
         {{"poId", steel}, {"lines", Json::array({{{"line_id", detail["lines"][0]["id"]}, {"qty", 3}}})}});
  EXPECT_EQ(generate(), Json::array());

  // Cancelled, the order brings nothing more: A's remaining 2 and all of C are ordered again.
  app.ok("cancel_native_po", {{"poId", steel}});
  Json again = generate();
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0]["vendor_name"], "Steel Co");
  EXPECT_EQ(rows("SELECT l.part_id = '" + a + "', l.qty_ordered FROM native_po_lines l WHERE l.po_id = '" +
                 again[0]["po_id"].get<std::string>() + "' ORDER BY l.sort_order"),
            "1|2.0|\n0|4.0|\n");

  // Received in full, the order is out of the count, and the stock it brought stands in its place.
  std::string b_order = first[1]["po_id"];
  app.ok("send_native_po", {{"poId", b_order}});
  app.ok("receive_native_po", {{"poId", b_order}});
  EXPECT_EQ(generate(), Json::array());
}

TEST_F(ShortagePos, TheAnalysisAndTheOpenOrdersTellWhatIsAlreadyOnOrder) {
  // Before any order: each shortage with nothing on order, and no open order of the work order. The analysis
  // itself keeps its own fields.
  auto open_orders = [&] { return app.ok("list_shortage_pos", {{"woId", wo}})["orders"]; };
  auto on_order = [&] {
    Json analysis = app.ok("analyze_shortages", {{"woId", wo}});
    std::map<std::string, Json> listed;
    const Json open = app.ok("list_shortage_pos", {{"woId", wo}});
    for (const Json& p : open["on_order"]) listed[p["part_id"]] = p["on_order"];
    std::string out;
    for (const Json& s : analysis) {
      EXPECT_FALSE(s.contains("on_order"));
      const auto found = listed.find(s["part_id"].get<std::string>());
      out += s["part_number"].get<std::string>() + " short " + dump_json(s["shortage"]) + " on order " +
             (found == listed.end() ? std::string("0.0") : dump_json(found->second)) + "\n";
    }
    return out;
  };
  EXPECT_EQ(on_order(),
            "A-100 short 5.0 on order 0.0\nB-200 short 2.0 on order 0.0\nC-300 short 4.0 on order 0.0\n"
            "D-400 short 4.0 on order 0.0\n");
  EXPECT_EQ(open_orders(), Json::array());

  Json made = generate();
  // A second Auto-Reorder makes nothing: every shortage is on order, with the orders the first one made.
  EXPECT_EQ(generate(), Json::array());
  EXPECT_EQ(on_order(),
            "A-100 short 5.0 on order 5.0\nB-200 short 2.0 on order 2.0\nC-300 short 4.0 on order 4.0\n"
            "D-400 short 4.0 on order 4.0\n");
  EXPECT_EQ(open_orders(), made);

  // A received order is no longer open.
  app.ok("send_native_po", {{"poId", made[0]["po_id"]}});
  app.ok("receive_native_po", {{"poId", made[0]["po_id"]}});
  Json open = open_orders();
  ASSERT_EQ(open.size(), 2u);
  EXPECT_EQ(open[0]["po_number"], made[1]["po_number"]);
}

TEST_F(ShortagePos, PurchaseUnitsOrderFractionsOfAPackAtTheStockValue) {
  // A is bought in boxes of 12; 25 are short once its 3 are taken off 28.
  exec("UPDATE work_orders SET qty_to_produce = 14");
  app.ok("set_purchase_units", {{"partId", a}, {"purchaseUom", "BOX"}, {"stockPerPurchase", 12}});
  Json made = generate();
  EXPECT_EQ(rows("SELECT printf('%.12f', qty_ordered), unit_cost, line_total, purchase_uom, stock_per_purchase "
                 "FROM native_po_lines WHERE part_id = '" +
                 a + "'"),
            "2.083333333333|30.0|62.5|BOX|12.0|\n");
  EXPECT_EQ(
      rows("SELECT subtotal FROM native_purchase_orders WHERE id = '" + made[0]["po_id"].get<std::string>() + "'"),
      "76.5|\n");  // 62.5 for A and 14 for C
  // The conversion does not leave a sliver to order a second time.
  EXPECT_EQ(generate(), Json::array());
}

TEST_F(ShortagePos, RequestKeyReturnsTheFirstResultAndCreatesNothingMore) {
  Json first = generate(std::string("key-1"));
  ASSERT_EQ(first.size(), 3u);
  exec("UPDATE work_orders SET qty_to_produce = 10");
  EXPECT_EQ(dump_json(generate(std::string("key-1"))), dump_json(first));
  EXPECT_EQ(count("native_purchase_orders"), "3|\n");
  EXPECT_EQ(rows("SELECT scope, payload, result = '" + dump_json(first) +
                 "' FROM mutation_receipts WHERE request_key = 'key-1'"),
            "generate_shortage_pos|[\"" + wo + "\"]|1|\n");

  std::string other = work_order(bom(output, {}), 1);
  EXPECT_EQ(app.err("generate_shortage_pos", {{"woId", other}, {"requestKey", "key-1"}}),
            "Request key was already used for different data");
  EXPECT_EQ(app.err("generate_shortage_pos", {{"woId", wo}, {"requestKey", " \t"}}), "Empty request key");

  // Nothing to order: the empty list is stored and replayed too.
  EXPECT_EQ(generate(std::string("key-2"), other), Json::array());
  EXPECT_EQ(rows("SELECT result FROM mutation_receipts WHERE request_key = 'key-2'"), "[]|\n");
  EXPECT_EQ(generate(std::string("key-2"), other), Json::array());
  EXPECT_EQ(count("native_purchase_orders"), "3|\n");
}

TEST_F(ShortagePos, ADeactivatedCatchAllVendorIsStillOrderedFrom) {
  exec("INSERT INTO vendors (id, vendor_code, name, is_active) VALUES ('old', 'UNASSIGNED', 'No vendor yet', 0)");
  Json made = generate();
  ASSERT_EQ(made.size(), 3u);
  EXPECT_EQ(made[2]["vendor_name"], "Unassigned");
  EXPECT_EQ(
      rows("SELECT vendor_id FROM native_purchase_orders WHERE id = '" + made[2]["po_id"].get<std::string>() + "'"),
      "old|\n");
  EXPECT_EQ(rows("SELECT COUNT(*), MAX(is_active) FROM vendors WHERE vendor_code = 'UNASSIGNED'"), "1|0|\n");
}

TEST_F(ShortagePos, AFailureLeavesNoOrderVendorNumberOrReceipt) {
  // D's purchase units were set up for a stock unit it no longer has.
  app.ok("set_purchase_units", {{"partId", d}, {"purchaseUom", "BOX"}, {"stockPerPurchase", 10}});
  exec("UPDATE parts SET uom = 'KG' WHERE id = '" + d + "'");
  EXPECT_EQ(app.err("generate_shortage_pos", {{"woId", wo}, {"requestKey", "k"}}),
            "Stock unit changed; update purchasing units before ordering");
  EXPECT_EQ(app.err("generate_shortage_pos", {{"woId", "nope"}}), "Work order not found");
  EXPECT_EQ(count("native_purchase_orders"), "0|\n");
  EXPECT_EQ(count("work_order_purchase_orders"), "0|\n");
  EXPECT_EQ(count("mutation_receipts"), "0|\n");
  EXPECT_EQ(catch_all(), "");
  EXPECT_EQ(rows("SELECT next_number FROM number_sequences WHERE entity_type = 'native_po'"), "1001|\n");
  EXPECT_EQ(sqlite3_get_autocommit(app.db().getHandle()), 1);
}

}  // namespace
}  // namespace plixa::test
