// Corrections of what a purchase-order line received: the line's total received quantity is set to the right
// value, and everything the receipt moved follows in one savepoint (stock and average cost, the order's status,
// a stock movement, an audit row in `receipt_corrections`, the ledger between inventory and 2150).
//
// The line's earlier receipt value is back-posted first, so the correction's own entry ("po_receipt" under
// "{line id}@correction-{correction id}") carries only the change, and the back-posting counts it as posted.
#pragma once
#include <SQLiteCpp/Database.h>

#include <string>

namespace plixa {

// Sets the line's received quantity (purchase units) to `received_qty` with a reason. A change within the
// quantity tolerance writes nothing. Refuses, in this order: "A reason is required", "Query returned no rows"
// (no line), "Corrected receipt must be between zero and ordered quantity", "Void or correct the linked vendor
// bill before reducing this receipt" (the order's received value after it would fall short of its non-void
// bills), the back-posting's message for this line, "Receipt correction requires an inventory part", "Query
// returned no rows" (no part), "Received material has already been consumed; reconcile its downstream cost
// first", the system-account and posting refusals. All or nothing, in a savepoint nested in the caller's.
void post_receipt_correction(SQLite::Database& db, const std::string& line_id, double received_qty,
                             const std::string& reason);

}  // namespace plixa
