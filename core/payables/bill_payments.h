// Payments to vendors against one vendor bill, and their reversal.
//
// A payment lowers the bill's balance, marks it paid when nothing is left and posts its cash entry at once
// (Dr 2100 / Cr 1010, "Vendor payment", source "bill_payment" and the payment id), all in one savepoint. A payment
// entered in error is never edited or deleted: it is reversed with a reason, which stamps it, gives its amount
// back to the bill, reopens the bill and posts the mirror of its entry dated today ("bill_payment_reversal").
//
// The operations run on the caller's locked connection and send no webhook.
#pragma once
#include <SQLiteCpp/Database.h>

#include <optional>
#include <string>
#include <vector>

#include "core/platform/mutation_receipts.h"

namespace plixa::payables {

// A payment as the page sends it, fields in this order.
struct RecordBillPayment {
  std::string bill_id;
  double amount = 0.0;
  std::string payment_date;  // "YYYY-MM-DD"
  std::optional<std::string> note;
};

// Records the payment, in cents, and returns the bill's balance after it (0 when it settles the bill).
// Refuses, in this order: "Payment amount must be positive", "Payment date must be a valid YYYY-MM-DD date" (and
// the other date and note checks), "Payment must be at least one cent", "Vendor bill not found" (unknown, void or
// paid bill), "Payment exceeds the bill balance; vendor prepayments require a separate accounting entry", the
// system-account message for 2100 or 1010, and the posting engine's refusals (a locked month of the payment date).
double record_bill_payment(SQLite::Database& db, const RecordBillPayment& input);

// The same with the page's request key: the payment and its receipt are written together, and the same key with
// the same input answers the first reply ("Empty request key", "Request key was already used for different
// data").
double record_bill_payment_once(SQLite::Database& db, const RequestKey& request_key, const RecordBillPayment& input);

// One row of a bill's payment history, fields in this order.
struct VendorBillPayment {
  std::string id;
  double amount = 0.0;
  std::string payment_date;
  std::optional<std::string> reversed_at;
  std::optional<std::string> reversal_reason;
};

// Every payment of the bill, reversed ones included, by payment date and then id. Unknown bill: none.
std::vector<VendorBillPayment> bill_payment_history(SQLite::Database& db, const std::string& bill_id);

// Reverses a payment. A payment already reversed succeeds without changing anything (the first reason stays).
// Refuses, in this order: "A reversal reason is required", "Query returned no rows" (unknown payment or bill),
// "Cannot reverse a payment on a void bill", "Sync the general ledger before reversing this legacy payment" (a
// payment the back-posting has not posted yet), and the posting engine's refusals ("Current accounting period is
// locked").
void reverse_bill_payment(SQLite::Database& db, const std::string& payment_id, const std::string& reason);

void reverse_bill_payment_once(SQLite::Database& db, const RequestKey& request_key, const std::string& payment_id,
                               const std::string& reason);

}  // namespace plixa::payables
