/*
 * Reads the current stock or invoice figures and works out what an issue or payment would do to
 * them, leaving the decision to the caller.
 */
#include "core/corrections/pre_checks.h"

#include <SQLiteCpp/Statement.h>

#include <exception>

#include "core/util/error.h"
#include "core/util/money.h"

namespace plixa {

QohPreview check_qoh_before_issue(SQLite::Database& db, const std::string& part_id, double qty_to_issue) {
  double qoh = 0.0;
  try {
    SQLite::Statement st(db, "SELECT qoh FROM parts WHERE id = ?1");
    st.bind(1, part_id);
    // Caught just below, so a missing row and a failed query give the caller the same message.
    if (!st.executeStep()) throw Error("no row");
    qoh = st.getColumn(0).getDouble();
  } catch (const std::exception&) {
    throw Error("Part not found");
  }
  const double result = qoh - qty_to_issue;
  return {qoh, result < 0, result};
}

PaymentPreview check_payment_safety(SQLite::Database& db, const std::string& invoice_id, double payment_amount) {
  double balance_due = 0.0, amount_paid = 0.0;
  try {
    SQLite::Statement st(db, "SELECT balance_due, amount_paid FROM invoices WHERE id = ?1");
    st.bind(1, invoice_id);
    if (!st.executeStep()) throw Error("no row");
    balance_due = st.getColumn(0).getDouble();
    amount_paid = st.getColumn(1).getDouble();
  } catch (const std::exception&) {
    throw Error("Invoice not found");
  }
  // With 100 due, a payment of 100.004 is within the tolerance and 100.01 overpays.
  return {balance_due, amount_paid, balance_due <= 0, payment_amount > balance_due + kBalanceTolerance};
}

}  // namespace plixa
