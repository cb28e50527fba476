// Reorder purchase orders: every active part below its reorder point that names a preferred vendor becomes a
// line of a new draft order to that vendor, one order per vendor.
#pragma once
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/purchasing/purchase_orders.h"

namespace plixa::purchasing {

// One part to reorder, as read.
struct ReorderCandidate {
  std::string part_id;
  std::string preferred_vendor_id;
  double avg_cost = 0.0;       // of one stock unit
  double reorder_point = 0.0;  // in stock units
  std::optional<std::string> description;
};

// The reorder point and the average cost converted into the part's current purchase unit, one line per
// candidate in the order given; a stale purchase-unit setup fails the whole conversion.
std::vector<NativePoLineInput> convert_reorder_lines(SQLite::Database& db,
                                                     const std::vector<ReorderCandidate>& candidates);

// Creates the orders ("Auto-generated reorder PO", no expected date) all together or none, and returns how many.
// Parts already on an open order are ordered again.
int64_t create_reorder_pos(SQLite::Database& db);

}  // namespace plixa::purchasing
