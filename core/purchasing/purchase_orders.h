// Purchase orders to vendors: creation, sending, cancelling, the detail and the list, and the status rule that
// receiving and receipt corrections share.
//
// Quantities and costs on a line are in the purchase unit; every line keeps the units and the conversion factor
// that were in force when the order was created, and receipts convert with that snapshot.
//
// Status: 'draft' → 'sent' → 'received', 'draft' or 'sent' → 'cancelled'. An order is complete when none of its
// lines, with or without a part, is short of its ordered quantity. A cancelled order never comes back.
//
// The operations run on the caller's locked connection, send no webhook and write no audit row; the commands,
// the reorder run and the chain steps wrap them.
#pragma once
#include <SQLiteCpp/Database.h>

#include <optional>
#include <string>
#include <vector>

namespace plixa::purchasing {

// One line of a new order, fields in this order.
struct NativePoLineInput {
  std::optional<std::string> part_id;      // none: a free-text line
  std::optional<std::string> description;  // none: the part's own description
  double qty_ordered = 0.0;                // in the part's purchase unit
  double unit_cost = 0.0;                  // of one purchase unit
  std::optional<double> line_total;        // none: qty_ordered × unit_cost; given where the value is known
                                           // in stock units and the conversion would round it
};

// A new order, fields in this order.
struct CreateNativePo {
  std::string vendor_id;
  std::optional<std::string> expected_date;
  std::optional<std::string> notes;
  std::vector<NativePoLineInput> lines;
};

struct CreatedPo {
  std::string id;
  std::string po_number;
};

// Creates a draft numbered "PO-1001" onward, all or nothing inside one savepoint (a refusal gives its number
// back). Refuses, in this order: no lines or a quantity not positive and finite or a cost negative or not finite
// ("Enter positive finite quantities and nonnegative finite costs"); a subtotal that overflows ("PO total exceeds
// supported range"); an unknown vendor ("FOREIGN KEY constraint failed"); per line, an unknown part ("Query
// returned no rows"), a stale purchase-unit setup, a conversion that overflows ("Converted quantity exceeds
// supported range").
CreatedPo create_native_po(SQLite::Database& db, const CreateNativePo& input);

// 'draft' → 'sent', else "PO not found or not in draft status".
void send_native_po(SQLite::Database& db, const std::string& po_id);

// 'draft' or 'sent' → 'cancelled', else "PO not found or cannot be cancelled in current status". Lines, received
// quantities and the stock already received stay; the received value stays billable (see
// `po_takes_bills`).
void cancel_native_po(SQLite::Database& db, const std::string& po_id);

// What an order short of its ordered quantities becomes: a receipt correction can move it back to 'sent'; a
// partial receipt leaves it as it was ('draft' stays 'draft').
enum class WhenShort { Reopen, KeepStatus };

// The order's status from its lines: 'received' when no line, with or without a part, is short of its ordered
// quantity; otherwise as `when_short` says. Always touches updated_at; a cancelled order keeps its status.
void recompute_native_po_status(SQLite::Database& db, const std::string& po_id,
                                WhenShort when_short = WhenShort::Reopen);

// What the order's lines have received so far, in money: Σ qty_received × unit_cost over all its lines.
double po_received_value(SQLite::Database& db, const std::string& po_id);

// Whether bills may be entered against an order of this status: any order but a cancelled one, and a cancelled
// one as long as it received goods (they were delivered and are owed, whatever happened to the rest).
bool po_takes_bills(const std::string& status, double received_value);

struct NativePoLine {
  std::string id;
  std::optional<std::string> part_id;
  std::optional<std::string> part_number;
  std::optional<std::string> description;
  double qty_ordered = 0.0;
  double qty_received = 0.0;
  double unit_cost = 0.0;
  double line_total = 0.0;
  std::string purchase_uom;
  std::string stock_uom;
  double stock_per_purchase = 1.0;
};

struct NativePoDetail {
  std::string id;
  std::string po_number;
  std::string vendor_id;
  std::string vendor_name;
  std::string status;
  std::optional<std::string> expected_date;
  std::optional<std::string> notes;
  double subtotal = 0.0;
  double total = 0.0;
  std::string created_at;
  std::vector<NativePoLine> lines;  // as entered
};

// The order with its lines; "Query returned no rows" for an unknown id (or an order whose vendor row is gone).
NativePoDetail get_native_po_detail(SQLite::Database& db, const std::string& po_id);

struct NativePoListRow {
  std::string id;
  std::string po_number;
  std::string vendor_id;
  std::string vendor_name;
  std::string status;
  std::optional<std::string> expected_date;
  double total = 0.0;
  int64_t line_count = 0;
  std::string created_at;
};

struct NativePoFilter {
  std::optional<std::string> vendor_id;      // exact; an empty text matches nothing
  std::optional<std::string> search;         // order number or vendor name contains it (ASCII case ignored)
  std::optional<std::string> status_filter;  // exact status
};

// The 500 newest orders that match, newest first. An empty search or status counts as none.
std::vector<NativePoListRow> list_native_pos(SQLite::Database& db, const NativePoFilter& filter);

}  // namespace plixa::purchasing
