#include "core/ledger/cash_flow.h"

#include <SQLiteCpp/Statement.h>

namespace plixa {

namespace {

// Runs a query of one number with the period as ?1 and ?2.
double period_sum(SQLite::Database& db, const char* sql, const std::string& from, const std::string& to) {
  SQLite::Statement st(db, sql);
  st.bind(1, from);
  st.bind(2, to);
  return st.executeStep() ? st.getColumn(0).getDouble() : 0.0;
}

// An account number as the database reads it as an integer (its leading digits; none reads as 0).
#define CASH_ACCOUNT(number) "(CAST(" number " AS INTEGER) BETWEEN 1000 AND 1099)"

}  // namespace

CashFlowStatement cash_flow_statement(SQLite::Database& db, const std::string& from, const std::string& to) {
  CashFlowStatement cf;
  cf.from_date = from;
  cf.to_date = to;

  // Payments received in the period, less those reversed in it and the credit refunds paid out in it.
  cf.cash_from_customers =
      period_sum(db,
                 "SELECT "
                 "(SELECT TOTAL(COALESCE(received_amount, amount)) FROM invoice_payments "
                 " WHERE date(payment_date) BETWEEN ?1 AND ?2) - "
                 "(SELECT TOTAL(COALESCE(received_amount, amount)) FROM invoice_payments "
                 " WHERE date(reversed_at) BETWEEN ?1 AND ?2) - "
                 "(SELECT TOTAL(amount) FROM credit_refunds WHERE date(created_at) BETWEEN ?1 AND ?2)",
                 from, to);

  double paid_to_vendors =
      period_sum(db,
                 "SELECT "
                 "(SELECT TOTAL(amount) FROM vendor_bill_payments WHERE payment_date BETWEEN ?1 AND ?2) - "
                 "(SELECT TOTAL(amount) FROM vendor_bill_payments "
                 " WHERE date(reversed_at) BETWEEN ?1 AND ?2)",
                 from, to);
  cf.cash_to_vendors = 0.0 - paid_to_vendors;  // never -0

  // Manual entries of the period that move cash; each of their non-cash lines is classed by its number. The
  // period's manual entries come from the entries' (date, id, source) index and each one's lines from the
  // lines' (date, entry) index, so both are read as one stretch in date order, entry by entry, and summed
  // per entry as they come. The accounts are classed once, into a small table of their own that each line
  // finds its account in: folded into the loop, every line would reach the accounts' id index and then the
  // account's row, and work out its number again.
  {
    SQLite::Statement st(db,
                         "WITH a AS MATERIALIZED (SELECT id, CAST(account_number AS INTEGER) AS n, "
                         CASH_ACCOUNT("account_number") " AS is_cash FROM accounts),"
                         " moving AS ("
                         " SELECT TOTAL(CASE WHEN is_cash THEN l.debit - l.credit END) AS moved,"
                         " TOTAL(CASE WHEN NOT is_cash AND n BETWEEN 1500 AND 1999 THEN l.credit - l.debit END)"
                         " AS investing,"
                         " TOTAL(CASE WHEN NOT is_cash AND n BETWEEN 2500 AND 3999 THEN l.credit - l.debit END)"
                         " AS financing,"
                         " TOTAL(CASE WHEN is_cash OR n BETWEEN 1500 AND 1999 OR n BETWEEN 2500 AND 3999 THEN NULL"
                         " ELSE l.credit - l.debit END) AS other"
                         " FROM journal_entries je INDEXED BY idx_je_date_entry"
                         " CROSS JOIN journal_entry_lines l INDEXED BY idx_jel_date_entry"
                         " ON l.entry_date = je.entry_date AND l.journal_entry_id = je.id"
                         " CROSS JOIN a ON a.id = l.account_id"
                         " WHERE je.entry_date BETWEEN ?1 AND ?2"
                         " AND (je.source_type = 'manual' OR je.source_type IS NULL)"
                         " GROUP BY je.entry_date, je.id HAVING ABS(moved) > 0.000001)"
                         " SELECT TOTAL(investing), TOTAL(financing), TOTAL(other) FROM moving");
    st.bind(1, from);
    st.bind(2, to);
    if (st.executeStep()) {
      cf.net_investing = st.getColumn(0).getDouble();
      cf.net_financing = st.getColumn(1).getDouble();
      cf.other_operating = st.getColumn(2).getDouble();
    }
  }

  {
    SQLite::Statement st(db,
                         // Per cash account, its lines before the period from the lines' covering index.
                         "SELECT TOTAL(l.debit) - TOTAL(l.credit) FROM accounts a"
                         " CROSS JOIN journal_entry_lines l INDEXED BY idx_jel_account_date ON l.account_id = a.id"
                         " WHERE l.entry_date < ?1 AND " CASH_ACCOUNT("a.account_number"));
    st.bind(1, from);
    if (st.executeStep()) cf.beginning_cash = st.getColumn(0).getDouble();
  }

  cf.net_operating = cf.cash_from_customers - paid_to_vendors + cf.other_operating;
  cf.net_change = cf.net_operating + cf.net_investing + cf.net_financing;
  cf.ending_cash = cf.net_change + cf.beginning_cash;
  return cf;
}

#undef CASH_ACCOUNT

}  // namespace plixa
