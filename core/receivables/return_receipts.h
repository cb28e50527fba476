// Receiving the goods of an authorized return back into stock, at the cost at which they left on the original
// sales order (or the part's current average cost for a return without one), with the entry that moves that value
// from cost of sales back to inventory. The customer's credit for the return is issued separately.
#pragma once
#include <SQLiteCpp/Database.h>

#include <optional>
#include <string>

namespace plixa {

// The sum of qty_shipped over the order's lines of the part; 0 when none.
double get_shipped_qty_for_part(SQLite::Database& db, const std::string& sales_order_id, const std::string& part_id);

// The quantity of the part already brought back against the order by other returns whose goods were received
// (rma_goods_received): a return closed without receipt does not count. 0 when none.
double get_returned_qty_for_part(SQLite::Database& db, const std::string& sales_order_id, const std::string& part_id,
                                 const std::string& rma_id);

// The quantity-weighted mean unit cost of the order's costed stock issues of the part (those referencing one of the
// order's lines or shipments); none when there is no such issue.
std::optional<double> get_original_issue_cost(SQLite::Database& db, const std::string& sales_order_id,
                                              const std::string& part_id);

// In one savepoint: each part on the return's lines comes back (a receipt row referencing the return, the part's
// quantity on hand and re-weighted average cost), one entry "Returned goods restored to inventory" (Dr inventory,
// Cr cost of sales, per part), the receipt row and the status "received". Errors, in the order checked:
// "Query returned no rows", "RMA must be authorized before receiving", "Sales order belongs to another customer",
// "Add an inventory part before receiving a return", then per part "Return quantity must be positive", "Return
// exceeds the quantity shipped on this sales order", "Original shipment cost is unavailable; reconcile its cost
// before returning this order", "Part {number} has {qoh} on hand; count its stock before receiving this return"
// (when the stock after the return would not be positive, so no average cost can be taken), and the account and
// posting refusals ("Current accounting period is locked").
void receive_rma(SQLite::Database& db, const std::string& rma_id);

}  // namespace plixa
