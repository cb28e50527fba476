// Stock on hand of the active parts at their average cost, and the parts below their reorder point.
#pragma once
#include <SQLiteCpp/Database.h>

#include <optional>
#include <string>
#include <vector>

namespace plixa {

struct InventoryValuationRow {
  std::string part_number;
  std::optional<std::string> description;
  std::optional<std::string> category;
  double qoh = 0.0;
  double avg_cost = 0.0;
  double extended_value = 0.0;  // qoh * avg_cost
};

// Active parts with stock, the highest stock value first. Unreadable rows are left out; a failing step ends the
// list.
std::vector<InventoryValuationRow> inventory_valuation(SQLite::Database& db);

struct LowStockPart {
  std::string id;
  std::string part_number;
  std::optional<std::string> description;
  std::optional<std::string> category;
  double qoh = 0.0;
  double reorder_point = 0.0;
  double units_below = 0.0;  // reorder_point - qoh
};

// Active parts below a positive reorder point (the dashboard's low-stock alerts), the largest shortfall first.
std::vector<LowStockPart> low_stock_parts(SQLite::Database& db);

}  // namespace plixa
