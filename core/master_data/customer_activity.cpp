/*
 * Builds the two views of one customer: the stored record with its contacts, and the activity
 * around it. The activity call gathers recent orders and invoices, then runs separate queries for
 * the totals, open orders, last order, yearly sales and payment delay. List rows that cannot be
 * read are skipped, while columns of the record and of most figures go through require_readable,
 * so a bad value there is not quietly dropped from a sum. Nothing is written.
 */
#include "core/master_data/customer_activity.h"

#include <SQLiteCpp/Statement.h>

#include "core/ledger/open_receivables.h"
#include "core/master_data/master_rows.h"
#include "core/platform/row_reading.h"
#include "core/util/clock.h"
#include "core/util/error.h"

namespace plixa {

namespace {

// One value of a single-row aggregate over the customer's documents (?1) with optional text bounds (?2, ?3).
SQLite::Statement aggregate(SQLite::Database& db, const char* sql, const std::string& customer_id) {
  // Only ?1 is bound here. A caller whose SQL has ?2 or ?3 must bind them before stepping, since
  // SQLite treats an unbound parameter as NULL and a comparison with NULL selects nothing.
  SQLite::Statement st(db, sql);
  st.bind(1, customer_id);
  return st;
}

// Steps the statement itself, so it must be handed over fully bound and not yet stepped.
double sum_of(SQLite::Statement& st) {
  if (!st.executeStep()) return 0.0;
  double v = 0.0;
  require_readable(read_number(st.getColumn(0), v), st, 0);
  return v;
}

}  // namespace

CustomerDetail get_customer_detail(SQLite::Database& db, const std::string& id) {
  SQLite::Statement st(db,
                       "SELECT id, customer_number, name, email, phone, address, terms, credit_limit, "
                       "credit_balance, is_active, created_at FROM customers WHERE id = ?1");
  st.bind(1, id);
  // An unknown id is an error here, whereas get_customer_activity answers it with empty lists and
  // zero totals.
  if (!st.executeStep()) throw Error(kNoRows);
  CustomerDetail c;
  require_readable(read_text(st.getColumn(0), c.id), st, 0);
  require_readable(read_text(st.getColumn(1), c.customer_number), st, 1);
  require_readable(read_text(st.getColumn(2), c.name), st, 2);
  require_readable(read_opt_text(st.getColumn(3), c.email), st, 3);
  require_readable(read_opt_text(st.getColumn(4), c.phone), st, 4);
  require_readable(read_opt_text(st.getColumn(5), c.address), st, 5);
  require_readable(read_opt_text(st.getColumn(6), c.terms), st, 6);
  require_readable(read_opt_number(st.getColumn(7), c.credit_limit), st, 7);
  require_readable(read_number(st.getColumn(8), c.credit_balance), st, 8);
  require_readable(read_flag(st.getColumn(9), c.is_active), st, 9);
  require_readable(read_text(st.getColumn(10), c.created_at), st, 10);
  // Ends the read on customers before the contacts are queried; the columns must all be copied out
  // by now, as a reset statement has no current row.
  st.reset();
  c.contacts = load_contacts(db, id, std::nullopt);
  return c;
}

CustomerActivity get_customer_activity(SQLite::Database& db, const std::string& customer_id) {
  CustomerActivity a;

  // The newest 200 orders of any status, cancelled ones included.
  SQLite::Statement orders(db,
                           "SELECT id, order_number, status, total, created_at FROM sales_orders "
                           "WHERE customer_id = ?1 ORDER BY created_at DESC LIMIT 200");
  orders.bind(1, customer_id);
  while (orders.executeStep()) {
    CustomerActivityOrder o;
    // One unreadable column drops the order from this list only; the order figures further down
    // run their own queries and may still count it.
    if (read_text(orders.getColumn(0), o.id) && read_text(orders.getColumn(1), o.order_number) &&
        read_text(orders.getColumn(2), o.status) && read_number(orders.getColumn(3), o.total) &&
        read_text(orders.getColumn(4), o.created_at))
      a.orders.push_back(std::move(o));
  }

  SQLite::Statement invoices(db,
                             "SELECT id, invoice_number, status, total, balance_due, due_date, created_at "
                             "FROM invoices WHERE customer_id = ?1 ORDER BY created_at DESC LIMIT 200");
  invoices.bind(1, customer_id);
  while (invoices.executeStep()) {
    CustomerActivityInvoice i;
    if (read_text(invoices.getColumn(0), i.id) && read_text(invoices.getColumn(1), i.invoice_number) &&
        read_text(invoices.getColumn(2), i.status) && read_number(invoices.getColumn(3), i.total) &&
        read_number(invoices.getColumn(4), i.balance_due) && read_opt_text(invoices.getColumn(5), i.due_date) &&
        read_text(invoices.getColumn(6), i.created_at))
      a.invoices.push_back(std::move(i));
  }

  // The figures run over every document of the customer, not over the lists above.
  // What the customer owes is their share of the receivables account: their open invoices by the one rule.
  SQLite::Statement totals(db,
                           "SELECT COALESCE(SUM(CASE WHEN status <> 'void' THEN total END), 0), "
                           "COALESCE(SUM(CASE WHEN " +
                               open_invoice_condition() +
                               " THEN balance_due END), 0) FROM invoices WHERE customer_id = ?1");
  totals.bind(1, customer_id);
  totals.executeStep();
  require_readable(read_number(totals.getColumn(0), a.total_revenue), totals, 0);
  require_readable(read_number(totals.getColumn(1), a.outstanding_ar), totals, 1);

  SQLite::Statement open_orders = aggregate(
      db, "SELECT COUNT(*) FROM sales_orders WHERE customer_id = ?1 AND status NOT IN ('cancelled', 'closed')",
      customer_id);
  open_orders.executeStep();
  a.open_order_count = open_orders.getColumn(0).getInt64();

  SQLite::Statement newest = aggregate(
      db, "SELECT created_at FROM sales_orders WHERE customer_id = ?1 ORDER BY created_at DESC LIMIT 1", customer_id);
  // A customer without orders yields no row, and last_order_date then keeps its initial value.
  if (newest.executeStep()) {
    std::string created;
    require_readable(read_text(newest.getColumn(0), created), newest, 0);
    // Keeps the day from a stamp such as "2024-03-05T10:00:00", giving "2024-03-05". Without a
    // 'T', find returns npos and substr keeps the whole text.
    a.last_order_date = created.substr(0, created.find('T'));
  }

  // The two starts bound adjoining periods. The lower bound is included and the upper one is not,
  // so an invoice created exactly at this year's start counts in ytd_sales and not in
  // last_year_sales.
  const std::string this_year = start_of_year_utc(0), last_year = start_of_year_utc(1);
  SQLite::Statement ytd = aggregate(
      db,
      "SELECT COALESCE(SUM(total), 0) FROM invoices WHERE customer_id = ?1 AND status <> 'void' AND created_at >= ?2",
      customer_id);
  ytd.bind(2, this_year);
  a.ytd_sales = sum_of(ytd);
  SQLite::Statement prior = aggregate(db,
                                      "SELECT COALESCE(SUM(total), 0) FROM invoices WHERE customer_id = ?1 "
                                      "AND status <> 'void' AND created_at >= ?2 AND created_at < ?3",
                                      customer_id);
  prior.bind(2, last_year);
  prior.bind(3, this_year);
  a.last_year_sales = sum_of(prior);

  // An invoice of 10 March paid on 15 March gives 5 days, and one paid on 8 March gives 0 rather
  // than -2, so the average is 2.5. Each payment weighs the same whatever its amount, and reversed
  // payments are left out.
  SQLite::Statement pay = aggregate(db,
                                    // Whole days between the payment's date and the invoice's local day: the
                                    // payment date is a day, the creation an instant in UTC; a payment dated
                                    // before its invoice counts as paid at once.
                                    "SELECT AVG(MAX(0, JULIANDAY(date(p.payment_date)) - "
                                    "JULIANDAY(date(i.created_at, 'localtime')))) "
                                    "FROM invoice_payments p JOIN invoices i ON p.invoice_id = i.id "
                                    "WHERE i.customer_id = ?1 AND p.reversed_at IS NULL",
                                    customer_id);
  pay.executeStep();
  // AVG over no payments is NULL, so this is read as an optional number; a zero would claim that
  // the customer pays at once.
  require_readable(read_opt_number(pay.getColumn(0), a.avg_pay_days), pay, 0);
  return a;
}

}  // namespace plixa
