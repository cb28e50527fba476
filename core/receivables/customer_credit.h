// A customer's unapplied credit (customers.credit_balance): raised by overpayments, spent on open invoices.
#pragma once
#include <SQLiteCpp/Database.h>

#include <optional>
#include <string>

#include "core/platform/mutation_receipts.h"

namespace plixa {

// The customer's credit; Error("Query returned no rows") for an unknown customer.
double customer_credit(SQLite::Database& db, const std::string& customer_id);

// Adds `delta` (negative to spend) and stores the sum in cents, never below zero. An unknown customer changes
// nothing, and so does a delta of 0.
void add_customer_credit(SQLite::Database& db, const std::string& customer_id, double delta);

// Spends the customer's credit on one of their open invoices, capped at its balance due, in one savepoint: the
// application row, the invoice, the credit and the entry Dr 2250 / Cr 1100 ("Apply customer credit"). Returns
// the invoice's balance due after it. Errors: "Amount must be positive and finite", "Query returned no rows",
// "Credit must apply to this customer's open invoice", "Insufficient credit balance", the system-account and
// posting refusals.
double apply_credit(SQLite::Database& db, const std::string& customer_id, const std::string& invoice_id, double amount);

// The command's form: with a request key the same customer, invoice and amount answer from the receipt.
double apply_credit_once(SQLite::Database& db, const RequestKey& request_key, const std::string& customer_id,
                         const std::string& invoice_id, double amount);

}  // namespace plixa
