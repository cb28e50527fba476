#include "core/exchange/dashboard_figures.h"

#include <SQLiteCpp/Statement.h>

#include <cmath>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace plixa {

namespace {

// A single-row statement, stepped to its row; `bound` is bound as ?1 when given.
SQLite::Statement one_row(SQLite::Database& db, const char* sql, const std::string* bound = nullptr) {
  SQLite::Statement st(db, sql);
  if (bound) st.bind(1, *bound);
  st.executeStep();
  return st;
}

int64_t count(SQLite::Database& db, const char* sql) { return one_row(db, sql).getColumn(0).getInt64(); }

double sum(SQLite::Database& db, const char* sql) { return one_row(db, sql).getColumn(0).getDouble(); }

// A statement of two columns, a count and a sum.
std::pair<int64_t, double> count_and_sum(SQLite::Database& db, const char* sql, const std::string* bound = nullptr) {
  SQLite::Statement st = one_row(db, sql, bound);
  return {st.getColumn(0).getInt64(), st.getColumn(1).getDouble()};
}

// A table's values by status, each status's in row order, for the statuses asked for. A sum over some statuses
// adds their values one status after another in byte order of the status, as a statement reading the status
// index would: SQLite adds a sum's values one at a time in the order it reads them, so the order is part of the
// answer. Reading the table once through costs far less than the index's lookup of every row.
class ByStatus {
 public:
  // `sql` reads the status as column 0 and the value as column 1; a row whose value is NULL counts but adds
  // nothing, as SUM leaves it out.
  ByStatus(SQLite::Database& db, const char* sql, std::initializer_list<const char*> statuses) {
    for (const char* status : statuses) values_.emplace(status, std::vector<std::optional<double>>{});
    SQLite::Statement st(db, sql);
    while (st.executeStep()) {
      const SQLite::Column status = st.getColumn(0);
      if (!status.isText()) continue;
      auto it = values_.find(status.getString());
      if (it == values_.end()) continue;
      const SQLite::Column value = st.getColumn(1);
      it->second.push_back(value.isNull() ? std::nullopt : std::optional<double>(value.getDouble()));
    }
  }

  int64_t count(std::initializer_list<const char*> statuses) const {
    int64_t n = 0;
    for (const char* status : statuses) n += static_cast<int64_t>(values_.at(status).size());
    return n;
  }

  // COALESCE(SUM(value), 0) over the statuses, which must come in byte order.
  double sum(std::initializer_list<const char*> statuses) const {
    double total = 0.0;
    for (const char* status : statuses)
      for (const std::optional<double>& v : values_.at(status))
        if (v) total += *v;
    return total;
  }

 private:
  std::map<std::string, std::vector<std::optional<double>>> values_;
};

// The whole-number rounding of part / whole * 100, half away from zero; 0 when the whole is 0.
int64_t whole_percent(double part, double whole) {
  return whole > 0 ? static_cast<int64_t>(std::llround(part / whole * 100.0)) : 0;
}

}  // namespace

// Figures of one table are read in one pass where they can be. A money sum depends on the order its rows are
// added in, so each pass adds the rows of every sum it holds in the order that sum's own statement read them: a
// CASE leaves out the rows a sum does not take, and ByStatus keeps the status index's order.
DashboardKpis dashboard_kpis(SQLite::Database& db, const std::string& today) {
  DashboardKpis k;
  k.total_customers = count(db, "SELECT COUNT(*) FROM customers WHERE is_active = 1");
  k.total_vendors = count(db, "SELECT COUNT(*) FROM vendors WHERE is_active = 1");
  {
    SQLite::Statement st = one_row(db,
                                   "SELECT COUNT(*), COALESCE(SUM(qoh * avg_cost), 0), "
                                   "COUNT(CASE WHEN reorder_point > 0 AND qoh < reorder_point THEN 1 END) "
                                   "FROM parts WHERE is_active = 1");
    k.total_parts = st.getColumn(0).getInt64();
    k.inventory_value = st.getColumn(1).getDouble();
    k.low_stock_alert_count = st.getColumn(2).getInt64();
  }
  std::tie(k.open_so_count, k.open_so_value) =
      count_and_sum(db,
                    "SELECT COUNT(*), COALESCE(SUM(total), 0) FROM sales_orders "
                    "WHERE LOWER(status) NOT IN ('closed', 'cancelled')");
  {
    const ByStatus quotes(db, "SELECT status, total FROM quotes NOT INDEXED", {"draft", "sent"});
    k.open_quote_count = quotes.count({"draft", "sent"});
    k.open_quote_value = quotes.sum({"draft", "sent"});
  }
  // Most invoices fall due before today, so the due-date index would only add a lookup per invoice: this reads
  // the table through.
  std::tie(k.overdue_invoice_count, k.overdue_invoice_value) =
      count_and_sum(db,
                    "SELECT COUNT(*), COALESCE(SUM(balance_due), 0) FROM invoices NOT INDEXED "
                    "WHERE balance_due > 0 AND due_date < ?1 AND LOWER(status) NOT IN ('paid', 'void', 'credit')",
                    &today);
  std::tie(k.open_po_count, k.open_po_value) =
      count_and_sum(db,
                    "SELECT COUNT(*), COALESCE(SUM(total), 0) FROM native_purchase_orders "
                    "WHERE LOWER(status) NOT IN ('received', 'cancelled')");
  k.active_wo_count = count(db, "SELECT COUNT(*) FROM work_orders WHERE status IN ('draft', 'in_progress')");
  return k;
}

PipelineFigures pipeline_figures(SQLite::Database& db, const std::string& now_utc) {
  PipelineFigures f;
  f.vendors_total = count(db, "SELECT COUNT(*) FROM vendors");
  f.vendors_active = count(db, "SELECT COUNT(*) FROM vendors WHERE is_active = 1");
  f.po_total = count(db, "SELECT COUNT(*) FROM native_purchase_orders");
  {
    const ByStatus pos(db, "SELECT status, total FROM native_purchase_orders NOT INDEXED",
                       {"draft", "received", "sent"});
    f.po_open = pos.count({"draft", "sent"});
    f.po_open_value = pos.sum({"draft", "sent"});
    f.po_received_value = pos.sum({"received"});
  }
  {
    SQLite::Statement st = one_row(db,
                                   "SELECT COUNT(*), COALESCE(SUM(qoh * avg_cost), 0), COALESCE(SUM(qoh), 0), "
                                   "COUNT(CASE WHEN reorder_point > 0 AND qoh <= reorder_point THEN 1 END) "
                                   "FROM parts WHERE is_active = 1");
    f.parts_active = st.getColumn(0).getInt64();
    f.inventory_value = st.getColumn(1).getDouble();
    f.units_on_hand = st.getColumn(2).getDouble();
    f.low_stock = st.getColumn(3).getInt64();
  }
  f.bom_count = count(db, "SELECT COUNT(*) FROM boms");
  f.bom_avg_cost = sum(db, "SELECT COALESCE(AVG(total_cost), 0) FROM boms");
  f.wo_total = count(db, "SELECT COUNT(*) FROM work_orders");
  {
    const ByStatus wos(db, "SELECT status, qty_to_produce FROM work_orders NOT INDEXED",
                       {"complete", "draft", "in_progress"});
    f.wo_open = wos.count({"draft", "in_progress"});
    f.wo_open_units = wos.sum({"draft", "in_progress"});
    f.wo_complete = wos.count({"complete"});
  }
  f.customers_total = count(db, "SELECT COUNT(*) FROM customers");
  f.customers_active = count(db, "SELECT COUNT(*) FROM customers WHERE is_active = 1");
  f.quotes_total = count(db, "SELECT COUNT(*) FROM quotes");
  int64_t converted = 0;
  {
    const ByStatus quotes(db, "SELECT status, total FROM quotes NOT INDEXED", {"converted", "draft", "sent"});
    f.quotes_open = quotes.count({"draft", "sent"});
    f.quotes_open_value = quotes.sum({"draft", "sent"});
    converted = quotes.count({"converted"});
  }
  f.quote_conversion = whole_percent(static_cast<double>(converted), static_cast<double>(f.quotes_total));
  f.so_total = count(db, "SELECT COUNT(*) FROM sales_orders");
  f.so_open = count(db, "SELECT COUNT(*) FROM sales_orders WHERE status = 'open'");
  f.so_value = sum(db, "SELECT COALESCE(SUM(total), 0) FROM sales_orders");
  {
    SQLite::Statement st = one_row(db,
                                   "SELECT COUNT(*), COALESCE(SUM(total), 0), COALESCE(SUM(balance_due), 0), "
                                   "COALESCE(SUM(total - balance_due), 0), "
                                   "COUNT(CASE WHEN balance_due > 0 AND date(due_date) IS NOT NULL "
                                   "AND datetime(date(due_date)) < ?1 THEN 1 END) FROM invoices",
                                   &now_utc);
    f.invoice_total = st.getColumn(0).getInt64();
    f.billed = st.getColumn(1).getDouble();
    f.ar_outstanding = st.getColumn(2).getDouble();
    f.collected = st.getColumn(3).getDouble();
    f.overdue = st.getColumn(4).getInt64();
  }
  f.margin = whole_percent(f.billed - f.po_received_value, f.billed);
  f.collected_percent = whole_percent(f.collected, f.billed);
  return f;
}

}  // namespace plixa
