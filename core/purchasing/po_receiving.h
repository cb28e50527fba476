// Receiving goods against a purchase order to a vendor.
//
// Each received line converts its quantity into stock units with the factor stored on the line, raises the
// part's stock and moves its average cost through the movement engine (post_valued_movement): a row of type
// 'receipt', reason "PO receipt", reference the order's id, at the line's cost per stock unit; the back-posting
// dates received lines by exactly those rows. Receiving posts no journal entry of
// its own, except what the back-posting's value of the receipt leaves against the part's stock value in cents:
// its rounding, or the re-pricing of a receipt into stock below zero (settle_stock_value). A line without a
// part (freight, a service) is received like any other but moves no stock.
#pragma once
#include <SQLiteCpp/Database.h>

#include <optional>
#include <string>
#include <vector>

#include "core/platform/mutation_receipts.h"

#include "core/util/json.h"

namespace plixa::purchasing {

// One line of a receipt: quantity received now, in the line's purchase unit.
struct ReceivePoLine {
  std::string line_id;
  double qty = 0.0;
};

// Receives the lines in the order given, all or nothing inside one savepoint. A zero quantity is skipped unread;
// more than remains is cut to what remains; a line already complete is skipped. Then the order becomes
// 'received' when no line is short. Refuses: an unknown order ("PO not found"), a received or cancelled one
// ("Cannot receive PO with status '{}'"), a quantity negative or not finite ("Receipt quantity must be finite and
// nonnegative"), a line of no such order ("Line not found"), a conversion out of range ("Converted receipt
// exceeds supported range"), a part that no longer exists ("Query returned no rows").
void receive_native_po_lines(SQLite::Database& db, const std::string& po_id, const std::vector<ReceivePoLine>& lines);

// Receives everything still outstanding on the order.
void receive_native_po(SQLite::Database& db, const std::string& po_id);

// The receipt payload of a keyed call: [poId, [{"line_id", "qty"}, ...]] as compact JSON.
std::string receive_lines_payload(const std::string& po_id, const std::vector<ReceivePoLine>& lines);

// The keyed command: a repeat with the same key and lines returns at once and books nothing.
void receive_native_po_lines_once(SQLite::Database& db, const std::string& po_id,
                                  const std::vector<ReceivePoLine>& lines, const RequestKey& request_key);

}  // namespace plixa::purchasing
