// What the invoice's "Payments and customer credit" card shows: every payment recorded against the invoice and
// every application of customer credit to it, reversed ones included, and the customer's available credit.
#pragma once
#include <SQLiteCpp/Database.h>

#include <optional>
#include <string>
#include <vector>

namespace plixa {

struct RecoveryPayment {
  std::string id;
  double applied = 0.0;   // the part applied to the invoice
  double received = 0.0;  // the whole sum received (the applied part on rows from before it was kept)
  double credit = 0.0;    // the excess put to the customer's credit
  std::string date;       // payment_date
  std::optional<std::string> reversed_at;
  std::optional<std::string> reason;
};

struct RecoveryCredit {
  std::string id;
  double amount = 0.0;
  std::string date;  // created_at as stored
  std::optional<std::string> reversed_at;
  std::optional<std::string> reason;
};

struct InvoiceRecovery {
  double available_credit = 0.0;
  std::vector<RecoveryCredit> credits;    // oldest first
  std::vector<RecoveryPayment> payments;  // oldest first
};

// Amounts as stored, nothing summed or rounded. Error("Query returned no rows") for an unknown invoice; a column
// of the wrong type fails with the column reader's message.
InvoiceRecovery invoice_recovery(SQLite::Database& db, const std::string& invoice_id);

}  // namespace plixa
