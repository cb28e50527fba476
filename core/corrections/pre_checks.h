// Previews the page asks for before a stock issue or a customer payment, so that it can warn first. They only
// report: nothing is refused on the numbers and nothing is written.
#pragma once
#include <SQLiteCpp/Database.h>

#include <string>

namespace plixa {

struct QohPreview {
  double current_qoh = 0.0;
  bool would_go_negative = false;  // result_qoh strictly below 0
  double result_qoh = 0.0;         // current_qoh − the quantity, as sent
};

// Error("Part not found") for any failure to read the part.
QohPreview check_qoh_before_issue(SQLite::Database& db, const std::string& part_id, double qty_to_issue);

struct PaymentPreview {
  double balance_due = 0.0;
  double amount_paid = 0.0;
  bool already_paid = false;   // balance_due ≤ 0
  bool would_overpay = false;  // amount > balance_due + half a cent
};

// The invoice judged by its balance alone (its status is not read). Error("Invoice not found") for any failure
// to read the invoice.
PaymentPreview check_payment_safety(SQLite::Database& db, const std::string& invoice_id, double payment_amount);

}  // namespace plixa
