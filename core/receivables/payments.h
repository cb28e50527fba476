// Customer payments against one invoice: the part the invoice still owes is applied, any excess goes to the
// customer's credit, and the money is posted at once (Dr Cash / Cr Receivable / Cr Customer Credits).
#pragma once
#include <SQLiteCpp/Database.h>

#include <optional>
#include <string>

#include "core/platform/mutation_receipts.h"

namespace plixa {

// What a payment or a credit application reads of its invoice.
struct InvoiceBalance {
  double balance_due = 0.0;
  double amount_paid = 0.0;
  std::string customer_id;
  std::string status;
};

// Error("Query returned no rows") for an unknown invoice.
InvoiceBalance read_invoice_balance(SQLite::Database& db, const std::string& invoice_id);

// The balance left once `applied` is paid, in cents; exactly 0 when what is left is settled.
double balance_after(const InvoiceBalance& invoice, double applied);

// Records the payment in one savepoint (nested in the caller's) and returns the invoice's balance due after it.
// Amounts are taken in cents. Errors: "Amount must be positive and finite", "Query returned no rows" (unknown
// invoice), "Invoice is void or already settled", the system-account message for 1010, 1100 or 2250, and the
// posting engine's refusals such as "Current accounting period is locked".
double record_payment(SQLite::Database& db, const std::string& invoice_id, double amount);

struct PaymentReply {
  double remaining_balance = 0.0;
  bool replayed = false;  // answered from the request key's receipt: nothing was recorded this time
};

// The payment as the page sends it: with a request key the payment and its receipt are written together, and
// the same key with the same invoice and amount answers from the receipt ("Empty request key", "Request key was
// already used for different data").
PaymentReply record_payment_once(SQLite::Database& db, const RequestKey& request_key, const std::string& invoice_id,
                                 double amount);

}  // namespace plixa
