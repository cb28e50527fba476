// Corrections of customer money after it was posted: reversing a payment, refunding available credit,
// reversing an application of credit to an invoice, and crediting a returned order.
//
// Each refuses a blank reason first, runs in one savepoint nested in the caller's, stores the reason exactly as
// sent and uses it as the description of its journal entry. Reversals mark their row (`reversed_at`,
// `reversal_reason`) and mirror the row's entry; reversing a reversed row again succeeds and changes nothing.
// Customer credit moves through add_customer_credit, so it stays in cents and never below zero.
#pragma once
#include <SQLiteCpp/Database.h>

#include <string>

namespace plixa {

// Reverses a customer payment: the invoice gets its applied part back as balance due and the status "sent",
// the customer loses the payment's excess from available credit, and the payment's entry is mirrored as
// "payment_reversal" (back-posted first when it was not yet posted). Refuses "A reason is required", "Query
// returned no rows" (payment, invoice or customer), "Payment cannot be reversed while its credit is spent or
// invoice is void", the back-posting's message for this payment, the posting engine's refusals.
void post_payment_reversal(SQLite::Database& db, const std::string& payment_id, const std::string& reason);

// Records money already paid back out of the customer's available credit: a `credit_refunds` row, the credit
// lowered, Dr 2250 / Cr 1010 under "credit_refund" and the refund's id. The amount is taken in cents. Refuses
// "A reason is required", "Amount must be positive and finite", "Query returned no rows", "Refund exceeds
// available customer credit", the system-account and posting refusals.
void post_credit_refund(SQLite::Database& db, const std::string& customer_id, double amount, const std::string& reason);

// Undoes one application of customer credit: the invoice owes the amount again, the customer's credit gets it
// back, the application's entry is mirrored as "credit_reversal". A void invoice stays void (and owes nothing);
// any other becomes "sent" ("paid" when it is still settled). Refuses "A reason is required", "Query returned
// no rows", the posting engine's refusals.
void post_credit_reversal(SQLite::Database& db, const std::string& application_id, const std::string& reason);

// Credits a return whose goods came back, once: the customer's available credit and the return's
// `credit_issued` take the amount in cents, Dr 4100 / Cr 2250 under "rma_credit" and the return's id. Refuses
// "A reason is required", "Amount must be positive and finite", "Query returned no rows", "Return must be
// received and not already credited" (also for a return closed without its goods), "Credit exceeds the
// return's line value", the system-account and posting refusals.
void post_rma_credit(SQLite::Database& db, const std::string& rma_id, double amount, const std::string& reason);

}  // namespace plixa
