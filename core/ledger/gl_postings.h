// The ledger entries of the documents that sales, receivables, purchasing and stock make: one free function per
// kind of document, each writing one balanced entry dated on the document's own day.
//
// The back-posting (sync_gl.h) runs them for every document that has no entry yet; the operations that create a
// document can post it at once with the same function and the same source marker, so that the back-posting then
// counts it as posted:
//
//   GlSystemAccounts accounts = resolve_gl_system_accounts(db);
//   AccountChoiceTally tally;
//   post_invoice_entry(db, InvoiceToPost{id, number, subtotal, tax, total, created_at}, accounts, tally);
//
// Each function runs on the caller's connection inside the caller's savepoint and throws plixa::Error with the
// posting engine's message (locked month, line rules, inactive account) or the database's exception.
//
// A document whose own day lies in a locked month posts on the first day of the first open month after it, as long
// as that day is not after today, and its entry's description names the document's own day and the locked month
// ("Invoice INV-1001 (dated 2026-09-28, 2026-09 locked)"). With no open day between its own day and today it stays
// unposted with the engine's "Accounting period {yyyy}-{mm} is locked" for its own month.
#pragma once
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "core/ledger/operational_postings.h"
#include "core/ledger/posting.h"

namespace plixa {

// The nine accounts of the chart that document entries use.
struct GlSystemAccounts {
  std::string receivable;      // 1100
  std::string cash;            // 1010
  std::string inventory;       // 1200
  std::string revenue;         // 4100
  std::string payable;         // 2100
  std::string goods_received;  // 2150
  std::string cogs_materials;  // 5100
  std::string other_expenses;  // 6900
  std::string sales_tax;       // 2300
};

// Looks the nine up, in the order above, among active accounts; the first one missing fails with
// "System account {n} not found — chart of accounts may need setup".
GlSystemAccounts resolve_gl_system_accounts(SQLite::Database& db);

// How the account choices of the entries were answered: by the part's product class, or by a system account.
struct AccountChoiceTally {
  uint64_t class_mapped = 0;
  uint64_t fallback = 0;
  std::map<std::string, uint64_t> fallback_by_slot;  // "cos", "inventory", "revenue": only slots that fell back

  void add(const AccountChoiceTally& other);
};

// The part's class account for the slot, else `fallback_account`; counted in the tally.
std::string counted_account_choice(SQLite::Database& db, const std::optional<std::string>& part_id,
                                   ClassAccountSlot slot, const std::string& fallback_account,
                                   AccountChoiceTally& tally);

// True when an entry with this source marker exists. A failure of the query is thrown, never read as "no".
bool has_entry_for_source(SQLite::Database& db, const std::string& source_type, const std::string& source_id);

// The day of a stored timestamp: the text up to its first "T" (all of it when it has none).
std::string document_day(const std::string& timestamp);

// The day a document dated `own_day` is posted on, and the description its entry takes: the day itself and
// `description` unchanged when its month is open (or the day is no calendar date, which the engine refuses);
// else the first day of the next open month, if that is not after today, with the own day and the locked month
// added to the description. Throws the engine's lock message for the own month when no such day exists.
struct PostingDay {
  std::string day;
  std::string description;
};
PostingDay posting_day(SQLite::Database& db, const std::string& own_day, const std::string& description);

// ---------------------------------------------------------------- sales and receivables

struct InvoiceToPost {
  std::string id;
  std::string invoice_number;
  double subtotal = 0.0;
  double tax = 0.0;
  double total = 0.0;  // below zero: a credit memo
  std::string created_at;
};

// "Invoice {n}" (or "Credit memo {n}"), source "invoice" and the invoice id: receivable against the revenue of its
// lines, split by the product classes of their parts (4100 for lines without one, and for what the lines leave
// over), and the tax to 2300. Reads the invoice's lines.
PostedEntry post_invoice_entry(SQLite::Database& db, const InvoiceToPost& invoice, const GlSystemAccounts& accounts,
                               AccountChoiceTally& tally);

struct InvoicePaymentToPost {
  std::string id;
  std::string invoice_number;
  double amount = 0.0;  // below zero: credit applied
  std::string payment_date;
};

// "Payment on {n}" (cash against receivable) or, for a negative amount, "Credit applied on {n}"; source
// "invoice_payment" and the payment id. Nothing is posted (none returned) for an amount below half a cent.
std::optional<PostedEntry> post_invoice_payment_entry(SQLite::Database& db, const InvoicePaymentToPost& payment,
                                                      const GlSystemAccounts& accounts);

// ---------------------------------------------------------------- purchasing and payables

struct VendorBillToPost {
  std::string id;
  std::string bill_number;
  double amount = 0.0;
  std::string created_at;
  std::optional<std::string> po_id;  // set: goods received not invoiced is cleared; none: other expenses
};

// "Vendor bill {n}", source "vendor_bill" and the bill id.
PostedEntry post_vendor_bill_entry(SQLite::Database& db, const VendorBillToPost& bill,
                                   const GlSystemAccounts& accounts);

struct BillPaymentToPost {
  std::string id;
  std::string bill_number;
  double amount = 0.0;
  std::string payment_date;
};

// "Payment on {n}" (payable against cash), source "bill_payment" and the payment id.
PostedEntry post_bill_payment_entry(SQLite::Database& db, const BillPaymentToPost& payment,
                                    const GlSystemAccounts& accounts);

struct PoLineReceiptToPost {
  std::string line_id;
  std::string po_number;
  double received_value = 0.0;  // qty_received × unit_cost
  std::string received_on;      // the day the line last received goods
  std::optional<std::string> part_id;
};

// The day a purchase-order line last received goods: the latest stock receipt of the order for the line's part;
// for a line without a part (freight, a service) the order's latest stock receipt of any part, else the day the
// order was last updated; else `fallback` (the line's own created_at, for rows from before stock receipts).
std::string po_line_received_day(SQLite::Database& db, const std::string& po_id,
                                 const std::optional<std::string>& part_id, const std::string& fallback);

// What 2150 holds for the line so far: credits less debits of "po_receipt" entries whose source id is the line id
// or begins with the line id and "@" (its earlier receipt postings and its corrections).
double po_line_credited_so_far(SQLite::Database& db, const std::string& line_id);

// "PO receipt {n}": the growth of the line's received value since what 2150 holds for it, inventory against 2150,
// under source "po_receipt" and "{line id}@{value with two decimals}". None when the value did not grow.
std::optional<PostedEntry> post_po_line_receipt_entry(SQLite::Database& db, const PoLineReceiptToPost& receipt,
                                                      const GlSystemAccounts& accounts, AccountChoiceTally& tally);

// ---------------------------------------------------------------- stock

struct StockIssueToPost {
  std::string adjustment_id;
  std::string part_id;
  std::string part_number;
  double qty_delta = 0.0;  // below zero
  double unit_cost = 0.0;  // the movement's own cost, else the part's average cost
  std::string created_at;
  std::optional<std::string> production_output_id;
};

// "Inventory issue {part number}": cost of sales (or the output part's inventory) against the part's inventory,
// source "inv_issue" and the adjustment id. None when the value is below half a cent.
std::optional<PostedEntry> post_stock_issue_entry(SQLite::Database& db, const StockIssueToPost& issue,
                                                  const GlSystemAccounts& accounts, AccountChoiceTally& tally);

}  // namespace plixa
