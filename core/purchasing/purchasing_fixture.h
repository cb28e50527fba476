// A small purchasing world for the purchase-order tests: two vendors and a few parts, orders made through the
// real command, and readers of what the database holds afterwards.
#pragma once
#include <SQLiteCpp/Statement.h>

#include <string>
#include <vector>

#include "tests/support/query_rows.h"
#include "tests/support/test_support.h"

namespace plixa::test {
inline namespace purchasing_fixture {

// Vendors "v1" Bolt Supply and "v2" Acme Metals (inactive); parts "bolt" (EA, 10 on hand at 2.00, described
// "Hex bolt"), "wire" (FT, none on hand) and "nut" (EA, no description).
struct PurchasingWorld {
  PurchasingWorld() {
    sql(R"sql(
INSERT INTO vendors (id, vendor_code, name) VALUES ('v1', 'V-1001', 'Bolt Supply');
INSERT INTO vendors (id, vendor_code, name, is_active) VALUES ('v2', 'V-1002', 'Acme Metals', 0);
INSERT INTO parts (id, part_number, description, uom, qoh, avg_cost) VALUES
  ('bolt', 'BOLT-1', 'Hex bolt', 'EA', 10, 2.0),
  ('wire', 'WIRE-1', 'Copper wire', 'FT', 0, 0),
  ('nut', 'NUT-1', NULL, 'EA', 0, 0);
)sql");
  }

  void sql(const std::string& text) { app.db().exec(text); }
  std::string rows(const std::string& query) { return query_rows(app.db(), query); }

  static Json line(const Json& part, double qty, double cost) {
    return Json{{"part_id", part}, {"qty_ordered", qty}, {"unit_cost", cost}};
  }
  // Creates an order through the command; returns its id.
  std::string order(const std::vector<Json>& lines, const std::string& vendor = "v1") {
    return app.ok("create_native_po", {{"input", {{"vendor_id", vendor}, {"lines", Json(lines)}}}})["id"];
  }
  // The id of the order's line at position `sort_order`.
  std::string line_id(const std::string& po_id, int sort_order) {
    SQLite::Statement st(app.db(), "SELECT id FROM native_po_lines WHERE po_id = ?1 AND sort_order = ?2");
    st.bind(1, po_id);
    st.bind(2, sort_order);
    return st.executeStep() ? st.getColumn(0).getString() : "";
  }
  std::string status(const std::string& po_id) {
    return app.db().execAndGet("SELECT status FROM native_purchase_orders WHERE id = '" + po_id + "'").getString();
  }
  // "qoh|avg_cost|" of a part.
  std::string stock(const std::string& part) {
    return rows("SELECT qoh, avg_cost FROM parts WHERE id = '" + part + "'");
  }

  App app;
};

}  // namespace purchasing_fixture
}  // namespace plixa::test
