// Reorder purchase orders through create_reorder_pos: which parts qualify, one draft per preferred vendor with
// the reorder point in purchase units, and a failing part that stops the whole run.
#include <gtest/gtest.h>

#include "core/purchasing/purchasing_fixture.h"

namespace plixa::test {
namespace {

struct ReorderPos : ::testing::Test {
  PurchasingWorld w;
  App& app = w.app;
  ReorderPos() {
    // Qualifying: bolt (v1, 9 below 10), wire (v1, in spools of 12 ft), nut (v2, costless). Not: on the point,
    // no point, no vendor, inactive.
    w.sql(R"sql(
UPDATE parts SET preferred_vendor_id = 'v1', reorder_point = 10, qoh = 9, avg_cost = 2 WHERE id = 'bolt';
UPDATE parts SET preferred_vendor_id = 'v1', reorder_point = 10, qoh = -4, avg_cost = 2 WHERE id = 'wire';
UPDATE parts SET preferred_vendor_id = 'v2', reorder_point = 5, qoh = 3, avg_cost = 0 WHERE id = 'nut';
INSERT INTO parts (id, part_number, uom, qoh, avg_cost, reorder_point, preferred_vendor_id, is_active) VALUES
  ('at-point', 'AT-1', 'EA', 10, 1, 10, 'v1', 1),
  ('no-point', 'NP-1', 'EA', -1, 1, 0, 'v1', 1),
  ('no-vendor', 'NV-1', 'EA', 0, 1, 10, NULL, 1),
  ('inactive', 'IN-1', 'EA', 0, 1, 10, 'v1', 0);
)sql");
    app.ok("set_purchase_units", {{"partId", "wire"}, {"purchaseUom", "SPOOL"}, {"stockPerPurchase", 12}});
  }
  // "vendor|po_number|status|expected|notes|" and per line "  part|description|qty|cost|unit|".
  std::string orders() {
    return w.rows(
        "SELECT o.vendor_id, o.status, o.expected_date, o.notes, l.part_id, l.description, "
        "printf('%.6f', l.qty_ordered), printf('%.2f', l.unit_cost), l.purchase_uom FROM native_purchase_orders o "
        "JOIN native_po_lines l ON l.po_id = o.id ORDER BY o.vendor_id, o.po_number, l.sort_order");
  }
};

TEST_F(ReorderPos, OneDraftPerVendorOrdersTheReorderPointInPurchaseUnits) {
  EXPECT_EQ(app.ok("create_reorder_pos").dump(), "2");
  const std::string once =
      "v1|draft|<null>|Auto-generated reorder PO|bolt|Hex bolt|10.000000|2.00|EA|\n"
      "v1|draft|<null>|Auto-generated reorder PO|wire|Copper wire|0.833333|24.00|SPOOL|\n"
      "v2|draft|<null>|Auto-generated reorder PO|nut|<null>|5.000000|0.00|EA|\n";
  EXPECT_EQ(orders(), once);
  EXPECT_EQ(w.rows("SELECT COUNT(*), MIN(po_number), MAX(po_number) FROM native_purchase_orders"),
            "2|PO-1001|PO-1002|\n");

  // Open orders do not hold a part back: a second run orders again.
  EXPECT_EQ(app.ok("create_reorder_pos").dump(), "2");
  EXPECT_EQ(w.rows("SELECT COUNT(*) FROM native_purchase_orders"), "4|\n");
}

TEST_F(ReorderPos, NothingBelowItsPointCreatesNothing) {
  w.sql("UPDATE parts SET qoh = 100");
  EXPECT_EQ(app.ok("create_reorder_pos").dump(), "0");
  EXPECT_EQ(w.rows("SELECT COUNT(*) FROM native_purchase_orders"), "0|\n");
}

TEST_F(ReorderPos, AFailingPartStopsEveryVendorsOrder) {
  const std::string sequence = "SELECT next_number FROM number_sequences WHERE entity_type = 'native_po'";
  const std::string before = w.rows(sequence);
  w.sql("UPDATE parts SET uom = 'M' WHERE id = 'wire'");
  EXPECT_EQ(app.err("create_reorder_pos"), "Stock unit changed; update purchasing units before ordering");
  w.sql("UPDATE parts SET uom = 'FT' WHERE id = 'wire'; UPDATE parts SET avg_cost = -1 WHERE id = 'nut'");
  EXPECT_EQ(app.err("create_reorder_pos"), "Enter positive finite quantities and nonnegative finite costs");
  EXPECT_EQ(w.rows("SELECT COUNT(*) FROM native_purchase_orders"), "0|\n");
  EXPECT_EQ(w.rows(sequence), before);
}

}  // namespace
}  // namespace plixa::test
