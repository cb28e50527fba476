/*
 * Builds the read model of one invoice's card from three queries: the credits applied, the
 * customer's available credit and the payments. Each statement has its own block, so it is
 * finalised before the next one is prepared.
 */
#include "core/receivables/invoice_recovery.h"

#include <SQLiteCpp/Statement.h>

#include "core/platform/row_reading.h"
#include "core/util/error.h"

namespace plixa {

InvoiceRecovery invoice_recovery(SQLite::Database& db, const std::string& invoice_id) {
  InvoiceRecovery out;
  {
    // Rows with the same created_at keep a stable order through rowid.
    SQLite::Statement st(db,
                         "SELECT id, amount, created_at, reversed_at, reversal_reason FROM credit_applications "
                         "WHERE invoice_id = ?1 ORDER BY created_at, rowid");
    st.bind(1, invoice_id);
    while (st.executeStep())
      out.credits.push_back({required_text(st, 0), required_number(st, 1), required_text(st, 2), optional_text(st, 3),
                             optional_text(st, 4)});
  }
  {
    // Doubles as the existence check: the two list queries simply give no rows for an unknown
    // invoice.
    SQLite::Statement st(db,
                         "SELECT c.credit_balance FROM customers c JOIN invoices i ON c.id = i.customer_id "
                         "WHERE i.id = ?1");
    st.bind(1, invoice_id);
    if (!st.executeStep()) throw Error(kNoRows);
    out.available_credit = required_number(st, 0);
  }
  {
    // A NULL received_amount falls back to amount, so a row with 20 and NULL reports 20 received.
    SQLite::Statement st(db,
                         "SELECT id, amount, COALESCE(received_amount, amount), credit_amount, payment_date, "
                         "reversed_at, reversal_reason FROM invoice_payments WHERE invoice_id = ?1 "
                         "ORDER BY created_at, rowid");
    st.bind(1, invoice_id);
    while (st.executeStep())
      out.payments.push_back({required_text(st, 0), required_number(st, 1), required_number(st, 2),
                              required_number(st, 3), required_text(st, 4), optional_text(st, 5),
                              optional_text(st, 6)});
  }
  return out;
}

}  // namespace plixa
