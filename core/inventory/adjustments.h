// Stock adjustments and physical counts made by hand: one movement through the engine and its journal entry at
// the part's average cost, in one savepoint. The chain executor calls apply_stock_adjustment for its movements.
#pragma once
#include <SQLiteCpp/Database.h>

#include <optional>
#include <string>
#include <vector>

#include "core/platform/mutation_receipts.h"

#include "core/inventory/stock_movements.h"

namespace plixa {

// A counted quantity makes the request a physical count: it must be finite and not negative, and the expected
// quantity (what the user saw when the count was opened) must match the quantity on hand; the movement then
// becomes a "count" of counted minus on hand, and a count with no difference writes and posts nothing.
// A movement with a value above zero posts "Manual inventory movement" (inv_issue for an issue, else
// inventory_adjustment, source id the new row) between the part's inventory and cost-of-sales accounts, dated
// today. Returns the part's new quantity on hand. Throws the messages of the checks, of the engine and of the
// posting; on any failure nothing remains.
double apply_stock_adjustment(SQLite::Database& db, const CreateAdjustment& movement, std::optional<double> counted_qty,
                              std::optional<double> expected_qoh);

// create_adjustment: apply_stock_adjustment behind a mutation receipt of scope "create_adjustment".
double create_adjustment(SQLite::Database& db, const CreateAdjustment& movement, std::optional<double> counted_qty,
                         std::optional<double> expected_qoh, const RequestKey& request_key);

struct AdjustmentRow {
  std::string id;
  std::string part_id;
  std::string part_number;
  std::string adj_type;
  double qty_delta = 0.0;
  std::optional<std::string> reason;
  std::optional<std::string> reference;
  std::string created_at;
};

// The 500 newest rows of the journal of stock changes, of one part or of all.
std::vector<AdjustmentRow> list_adjustments(SQLite::Database& db, const std::optional<std::string>& part_id);

}  // namespace plixa
