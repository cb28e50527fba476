#include "core/exchange/dashboard_figures.h"

#include <SQLiteCpp/Statement.h>

#include <cmath>

namespace plixa {

namespace {

// One single-row statement, column 0; `today` is bound as ?1 where the statement names it.
int64_t count(SQLite::Database& db, const char* sql, const std::string* today = nullptr) {
  SQLite::Statement st(db, sql);
  if (today) st.bind(1, *today);
  st.executeStep();
  return st.getColumn(0).getInt64();
}

double sum(SQLite::Database& db, const char* sql, const std::string* today = nullptr) {
  SQLite::Statement st(db, sql);
  if (today) st.bind(1, *today);
  st.executeStep();
  return st.getColumn(0).getDouble();
}

// The whole-number rounding of part / whole * 100, half away from zero; 0 when the whole is 0.
int64_t whole_percent(double part, double whole) {
  return whole > 0 ? static_cast<int64_t>(std::llround(part / whole * 100.0)) : 0;
}

}  // namespace

DashboardKpis dashboard_kpis(SQLite::Database& db, const std::string& today) {
  DashboardKpis k;
  k.total_customers = count(db, "SELECT COUNT(*) FROM customers WHERE is_active = 1");
  k.total_vendors = count(db, "SELECT COUNT(*) FROM vendors WHERE is_active = 1");
  k.total_parts = count(db, "SELECT COUNT(*) FROM parts WHERE is_active = 1");
  k.inventory_value = sum(db, "SELECT COALESCE(SUM(qoh * avg_cost), 0) FROM parts WHERE is_active = 1");
  k.open_so_count = count(db, "SELECT COUNT(*) FROM sales_orders WHERE LOWER(status) NOT IN ('closed', 'cancelled')");
  k.open_so_value =
      sum(db, "SELECT COALESCE(SUM(total), 0) FROM sales_orders WHERE LOWER(status) NOT IN ('closed', 'cancelled')");
  k.open_quote_count = count(db, "SELECT COUNT(*) FROM quotes WHERE status IN ('draft', 'sent')");
  k.open_quote_value = sum(db, "SELECT COALESCE(SUM(total), 0) FROM quotes WHERE status IN ('draft', 'sent')");
  // Most invoices fall due before today, so the due-date index would only add a lookup per invoice: these read
  // the table through.
  k.overdue_invoice_count = count(db,
                                  "SELECT COUNT(*) FROM invoices NOT INDEXED WHERE balance_due > 0 AND due_date < ?1 "
                                  "AND LOWER(status) NOT IN ('paid', 'void', 'credit')",
                                  &today);
  k.overdue_invoice_value = sum(db,
                                "SELECT COALESCE(SUM(balance_due), 0) FROM invoices NOT INDEXED WHERE balance_due > 0 "
                                "AND due_date < ?1 AND LOWER(status) NOT IN ('paid', 'void', 'credit')",
                                &today);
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

PipelineFigures pipeline_figures(SQLite::Database& db, const std::string& now_utc) {
  PipelineFigures f;
  f.vendors_total = count(db, "SELECT COUNT(*) FROM vendors");
  f.vendors_active = count(db, "SELECT COUNT(*) FROM vendors WHERE is_active = 1");
  f.po_total = count(db, "SELECT COUNT(*) FROM native_purchase_orders");
  f.po_open = count(db, "SELECT COUNT(*) FROM native_purchase_orders WHERE status IN ('draft', 'sent')");
  f.po_open_value =
      sum(db, "SELECT COALESCE(SUM(total), 0) FROM native_purchase_orders WHERE status IN ('draft', 'sent')");
  f.po_received_value = sum(db, "SELECT COALESCE(SUM(total), 0) FROM native_purchase_orders WHERE status = 'received'");
  f.parts_active = count(db, "SELECT COUNT(*) FROM parts WHERE is_active = 1");
  f.inventory_value = sum(db, "SELECT COALESCE(SUM(qoh * avg_cost), 0) FROM parts WHERE is_active = 1");
  f.units_on_hand = sum(db, "SELECT COALESCE(SUM(qoh), 0) FROM parts WHERE is_active = 1");
  f.low_stock =
      count(db, "SELECT COUNT(*) FROM parts WHERE is_active = 1 AND reorder_point > 0 AND qoh <= reorder_point");
  f.bom_count = count(db, "SELECT COUNT(*) FROM boms");
  f.bom_avg_cost = sum(db, "SELECT COALESCE(AVG(total_cost), 0) FROM boms");
  f.wo_total = count(db, "SELECT COUNT(*) FROM work_orders");
  f.wo_open = count(db, "SELECT COUNT(*) FROM work_orders WHERE status IN ('draft', 'in_progress')");
  f.wo_open_units =
      sum(db, "SELECT COALESCE(SUM(qty_to_produce), 0) FROM work_orders WHERE status IN ('draft', 'in_progress')");
  f.wo_complete = count(db, "SELECT COUNT(*) FROM work_orders WHERE status = 'complete'");
  f.customers_total = count(db, "SELECT COUNT(*) FROM customers");
  f.customers_active = count(db, "SELECT COUNT(*) FROM customers WHERE is_active = 1");
  f.quotes_total = count(db, "SELECT COUNT(*) FROM quotes");
  f.quotes_open = count(db, "SELECT COUNT(*) FROM quotes WHERE status IN ('draft', 'sent')");
  f.quotes_open_value = sum(db, "SELECT COALESCE(SUM(total), 0) FROM quotes WHERE status IN ('draft', 'sent')");
  const int64_t converted = count(db, "SELECT COUNT(*) FROM quotes WHERE status = 'converted'");
  f.quote_conversion = whole_percent(static_cast<double>(converted), static_cast<double>(f.quotes_total));
  f.so_total = count(db, "SELECT COUNT(*) FROM sales_orders");
  f.so_open = count(db, "SELECT COUNT(*) FROM sales_orders WHERE status = 'open'");
  f.so_value = sum(db, "SELECT COALESCE(SUM(total), 0) FROM sales_orders");
  f.invoice_total = count(db, "SELECT COUNT(*) FROM invoices");
  f.billed = sum(db, "SELECT COALESCE(SUM(total), 0) FROM invoices");
  f.ar_outstanding = sum(db, "SELECT COALESCE(SUM(balance_due), 0) FROM invoices");
  f.collected = sum(db, "SELECT COALESCE(SUM(total - balance_due), 0) FROM invoices");
  f.overdue = count(db,
                    "SELECT COUNT(*) FROM invoices WHERE balance_due > 0 AND date(due_date) IS NOT NULL "
                    "AND datetime(date(due_date)) < ?1",
                    &now_utc);
  f.margin = whole_percent(f.billed - f.po_received_value, f.billed);
  f.collected_percent = whole_percent(f.collected, f.billed);
  return f;
}

}  // namespace plixa
