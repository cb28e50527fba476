// Shortage purchase orders: the material shortages of one work order become draft purchase orders, one per
// preferred vendor, each linked to the work order. What is still open on the orders already linked to it is
// ordered no second time. Parts without a preferred vendor are ordered from the catch-all vendor
// "UNASSIGNED", made the first time it is needed.
#pragma once
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/mutation_receipts.h"

#include "core/purchasing/material_shortages.h"
#include "core/util/json.h"

namespace plixa::purchasing {

struct GeneratedPo {
  std::string po_id;
  std::string po_number;
  std::string vendor_name;
  uint64_t line_count = 0;
};

// A material shortage of the work order with the stock units its own open orders (draft or sent) still bring
// of the part: what Auto-Reorder orders no second time.
struct ShortageOnOrder {
  MaterialShortage shortage;
  double on_order = 0.0;
};

// Stock units the work order's own open orders (draft or sent) still bring of one part, for each part they hold,
// by part id.
struct PartOnOrder {
  std::string part_id;
  double on_order = 0.0;
};
std::vector<PartOnOrder> on_order_by_part(SQLite::Database& db, const std::string& wo_id);

// The work order's shortages (compute_material_shortages) with what is on order for each.
std::vector<ShortageOnOrder> shortages_on_order(SQLite::Database& db, const std::string& wo_id);

// The work order's own open orders (draft or sent) by number: what its shortages are already on order with.
std::vector<GeneratedPo> open_shortage_pos(SQLite::Database& db, const std::string& wo_id);

// {po_id, po_number, vendor_name, line_count} each.
Json to_json(const std::vector<GeneratedPo>& pos);

// The JSON list of the orders made ({po_id, po_number, vendor_name, line_count} each), in the order their
// vendors' first parts sort. All or nothing inside one savepoint; with a request key a repeated call returns
// the first call's list and creates nothing. Writes no audit row.
Json generate_shortage_pos(SQLite::Database& db, const std::string& wo_id, const RequestKey& request_key);

}  // namespace plixa::purchasing
