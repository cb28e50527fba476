/*
 * Fills the dashboard record from a run of separate aggregate queries, one per figure. Two helpers
 * prepare a statement, bind the date when one is given and read column 0, one as an integer and
 * the other as a floating-point number. An SQLiteCpp exception from either passes through
 * dashboard_kpis, so a partly filled record is never returned.
 */
#include "core/queries/dashboard_figures.h"

#include <SQLiteCpp/Statement.h>

namespace plixa {

namespace {

// One single-row statement, column 0; `today` is bound as ?1 where the statement names it.
int64_t count(SQLite::Database& db, const char* sql, const std::string* today = nullptr) {
  SQLite::Statement st(db, sql);
  if (today) st.bind(1, *today);
  // An aggregate without GROUP BY yields one row even over an empty table, so the step's result
  // needs no test.
  st.executeStep();
  return st.getColumn(0).getInt64();
}

double sum(SQLite::Database& db, const char* sql, const std::string* today = nullptr) {
  SQLite::Statement st(db, sql);
  if (today) st.bind(1, *today);
  st.executeStep();
  return st.getColumn(0).getDouble();
}

}  // namespace

DashboardKpis dashboard_kpis(SQLite::Database& db, const std::string& today) {
  DashboardKpis k;
  k.total_customers = count(db, "SELECT COUNT(*) FROM customers WHERE is_active = 1");
  k.total_vendors = count(db, "SELECT COUNT(*) FROM vendors WHERE is_active = 1");
  k.total_parts = count(db, "SELECT COUNT(*) FROM parts WHERE is_active = 1");
  // A part whose quantity or cost is NULL adds nothing, because SUM skips the NULL product.
  k.inventory_value = sum(db, "SELECT COALESCE(SUM(qoh * avg_cost), 0) FROM parts WHERE is_active = 1");
  // Open means any status but these two, so a new status counts as open here; the quote figures
  // below list theirs and would leave it out.
  k.open_so_count = count(db, "SELECT COUNT(*) FROM sales_orders WHERE LOWER(status) NOT IN ('closed', 'cancelled')");
  k.open_so_value =
      sum(db, "SELECT COALESCE(SUM(total), 0) FROM sales_orders WHERE LOWER(status) NOT IN ('closed', 'cancelled')");
  k.open_quote_count = count(db, "SELECT COUNT(*) FROM quotes WHERE status IN ('draft', 'sent')");
  k.open_quote_value = sum(db, "SELECT COALESCE(SUM(total), 0) FROM quotes WHERE status IN ('draft', 'sent')");
  // Due today is not overdue, and a NULL due date fails the comparison. The value below repeats
  // this filter, so change both together.
  k.overdue_invoice_count = count(db,
                                  "SELECT COUNT(*) FROM invoices WHERE balance_due > 0 AND due_date < ?1 "
                                  "AND LOWER(status) NOT IN ('paid', 'void', 'credit')",
                                  &today);
  k.overdue_invoice_value = sum(db,
                                "SELECT COALESCE(SUM(balance_due), 0) FROM invoices WHERE balance_due > 0 "
                                "AND due_date < ?1 AND LOWER(status) NOT IN ('paid', 'void', 'credit')",
                                &today);
  // Stock equal to the reorder point raises no alert: with a point of 10, 9 on hand counts and 10
  // does not.
  k.low_stock_alert_count =
      count(db, "SELECT COUNT(*) FROM parts WHERE is_active = 1 AND reorder_point > 0 AND qoh < reorder_point");
  k.open_po_count =
      count(db, "SELECT COUNT(*) FROM native_purchase_orders WHERE LOWER(status) NOT IN ('received', 'cancelled')");
  k.open_po_value = sum(db,
                        "SELECT COALESCE(SUM(total), 0) FROM native_purchase_orders "
                        "WHERE LOWER(status) NOT IN ('received', 'cancelled')");
  k.active_wo_count = count(db, "SELECT COUNT(*) FROM work_orders WHERE status IN ('draft', 'in_progress')");
  return k;
}

}  // namespace plixa
