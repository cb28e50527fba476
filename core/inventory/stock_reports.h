// Stock on hand of the active parts at their average cost, and the parts below their reorder point.
#pragma once
#include <SQLiteCpp/Database.h>

#include <functional>
#include <optional>
#include <string>

namespace plixa {

struct InventoryValuationRow {
  std::string part_number;
  std::optional<std::string> description;
  std::optional<std::string> category;
  double qoh = 0.0;
  double avg_cost = 0.0;
  double extended_value = 0.0;  // qoh * avg_cost
};

// Active parts with stock in table order, each handed to `each` as it is read. Unreadable rows are left out; a
// failing step ends the list. The valuation shows them by valuation_rank, largest first, equal ones in this order.
void inventory_valuation(SQLite::Database& db, const std::function<void(const InventoryValuationRow&)>& each);

// The highest stock value first.
inline double valuation_rank(const InventoryValuationRow& r) { return r.extended_value; }

struct LowStockPart {
  std::string id;
  std::string part_number;
  std::optional<std::string> description;
  std::optional<std::string> category;
  double qoh = 0.0;
  double reorder_point = 0.0;
  double units_below = 0.0;  // reorder_point - qoh
};

// Active parts below a positive reorder point (the dashboard's low-stock alerts) in table order, each handed to
// `each` as it is read, leaving out rows as the valuation does. The list shows them by low_stock_rank, largest
// first, equal ones in this order.
void low_stock_parts(SQLite::Database& db, const std::function<void(const LowStockPart&)>& each);

// The largest shortfall first.
inline double low_stock_rank(const LowStockPart& p) { return p.units_below; }

}  // namespace plixa
