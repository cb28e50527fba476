// Vendor bills: what is owed to vendors. A bill is an expense bill (no purchase order) or a bill against one
// purchase order of the same vendor, which may claim only the order's received value that other bills have not
// claimed yet.
//
// Status: 'open' (created, or reopened by a payment reversal) ↔ 'paid' (nothing left) → never back from 'void'.
// Bills post nothing when they are made: the back-posting of unposted documents posts each open or paid bill
// once (Dr 2150 with a purchase order, else Dr 6900; Cr 2100), and voiding a posted bill mirrors that entry.
//
// Amounts are stored in cents, as payments are, so the payable and its payments settle without a residue.
//
// The operations run on the caller's locked connection and send no webhook.
#pragma once
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plixa::payables {

// A new bill, fields in this order.
struct CreateVendorBill {
  std::optional<std::string> po_id;  // none: an expense bill
  std::string vendor_id;
  double amount = 0.0;
  std::optional<std::string> due_date;  // "YYYY-MM-DD"
  std::optional<std::string> notes;
  std::optional<std::string> vendor_invoice_number;  // the vendor's own number for the bill
};

struct CreatedBill {
  std::string id;
  std::string bill_number;  // "VB-1001", ...
};

// Creates an open bill numbered "VB-1001" onward with its whole amount due, inside one savepoint (a refusal
// gives its number back). Refuses, in this order: an amount not positive and finite, or one that rounds to no
// cent ("Bill amount must be positive"); a due date that is not a real date, or notes or a vendor invoice
// number that are not storable text (the input checks' messages); an unknown order ("Query returned no rows"); an order
// of another vendor, or one cancelled before anything was received ("PO must belong to this vendor and not be
// cancelled"); an amount above the order's received value less its other non-void bills by more than half a cent ("Bill
// exceeds the unbilled received value of this PO"); an unknown vendor ("FOREIGN KEY constraint failed").
CreatedBill create_vendor_bill(SQLite::Database& db, const CreateVendorBill& input);

// One row of the bill list, fields in this order.
struct VendorBill {
  std::string id;
  std::string bill_number;
  std::string vendor_id;
  std::string vendor_name;
  std::string status;
  double amount = 0.0;
  double balance_due = 0.0;
  std::optional<std::string> due_date;
  std::string created_at;
  std::optional<std::string> po_id;  // the purchase order billed; none for an expense bill
  std::optional<std::string> po_number;
  std::optional<std::string> vendor_invoice_number;
};

struct VendorBillQuery {
  std::optional<std::string> vendor_id;      // exact; an empty text matches nothing
  std::optional<std::string> status_filter;  // exact
  int64_t offset = 0;                        // below 0 counts as 0
  int64_t limit = 200;                       // below 0: every row from the offset on
};

// Newest first (bills of the same second: the later one first). Bills whose vendor row is gone are left out.
std::vector<VendorBill> list_vendor_bills(SQLite::Database& db, const VendorBillQuery& query);

// Voids an open bill inside one savepoint (nested in the caller's). When the back-posting already posted the
// bill, the mirror of that entry is posted dated today (local), "Vendor bill void", source "vendor_bill_void" and
// the bill id. Refuses, in this order: "Query returned no rows" (unknown bill), "Bill is already void",
// "Reverse vendor payments before voiding this bill" (payments that stand), and the posting engine's refusals
// (a locked month, an inactive account).
void void_vendor_bill(SQLite::Database& db, const std::string& bill_id);

}  // namespace plixa::payables
