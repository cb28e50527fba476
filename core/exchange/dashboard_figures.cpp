#include "core/exchange/dashboard_figures.h"

#include <SQLiteCpp/Statement.h>

#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "core/ledger/open_receivables.h"
#include "core/platform/database.h"

namespace plixa {

namespace {

// A single-row statement, stepped to its row.
SQLite::Statement one_row(SQLite::Database& db, const char* sql) {
  SQLite::Statement st(db, sql);
  st.executeStep();
  return st;
}

int64_t count(SQLite::Database& db, const char* sql) { return one_row(db, sql).getColumn(0).getInt64(); }

double sum(SQLite::Database& db, const char* sql) { return one_row(db, sql).getColumn(0).getDouble(); }

// A table's values by status, each status's in row order, for the statuses asked for. A sum over some statuses
// adds their values one status after another in byte order of the status, as a statement reading the status
// index would: SQLite adds a sum's values one at a time in the order it reads them, so the order is part of the
// answer. Reading the table once through costs far less than the index's lookup of every row, and handing each
// row to an aggregate of the statement's own, which keeps the values, costs less than stepping every row out.
class ByStatus {
 public:
  // Reads `value`, an expression over a row of `table`, for every row; a row whose value is NULL counts but adds
  // nothing, as SUM leaves it out. A status that is not text is none of the statuses asked for.
  ByStatus(SQLite::Database& db, const char* table, const char* value, std::initializer_list<const char*> statuses) {
    for (const char* status : statuses) values_.push_back(Values{status, {}});
    define(db);
    // The statement by hand: SQLiteCpp binds no pointer.
    sqlite3* handle = db.getHandle();
    const std::string sql = fmt::format("SELECT {}(?1, status, {}) FROM {} NOT INDEXED", kFunction, value, table);
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(handle, sql.c_str(), -1, &raw, nullptr);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> st(raw, sqlite3_finalize);
    if (rc == SQLITE_OK) rc = sqlite3_bind_pointer(raw, 1, this, kFunction, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(raw);
    if (rc != SQLITE_ROW) throw SQLite::Exception(handle, rc);
  }

  // Every row of the table, whatever its status: COUNT(*) over the same pass.
  int64_t rows() const { return rows_; }

  int64_t count(std::initializer_list<const char*> statuses) const {
    int64_t n = 0;
    for (const char* status : statuses) n += static_cast<int64_t>(of(status).size());
    return n;
  }

  // COALESCE(SUM(value), 0) over the statuses, which must come in byte order.
  double sum(std::initializer_list<const char*> statuses) const {
    double total = 0.0;
    for (const char* status : statuses)
      for (const std::optional<double>& v : of(status))
        if (v) total += *v;
    return total;
  }

 private:
  static constexpr const char* kFunction = "plixa_values_by_status";

  struct Values {
    std::string status;
    std::vector<std::optional<double>> values;
  };

  // The aggregate, defined once on a connection: it keeps nothing of its own (each statement binds the object
  // that keeps the values), and SQLite refuses to define a function again while another statement is running.
  static void define(SQLite::Database& db) {
    SQLite::Statement defined(db, "SELECT 1 FROM pragma_function_list WHERE name = ?1");
    defined.bind(1, kFunction);
    if (defined.executeStep()) return;
    sqlite3* handle = db.getHandle();
    if (sqlite3_create_function_v2(handle, kFunction, 3, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, nullptr, keep, done,
                                   nullptr) != SQLITE_OK)
      throw SQLite::Exception(handle, sqlite3_errcode(handle));
  }

  // The aggregate's step: the object bound as argument 0, the row's status (1) and value (2). The object is
  // looked up once and then kept in the aggregate's context, as the lookup compares the pointer's type by name.
  static void keep(sqlite3_context* ctx, int, sqlite3_value** args) {
    auto** kept = static_cast<ByStatus**>(sqlite3_aggregate_context(ctx, sizeof(ByStatus*)));
    if (!kept) return sqlite3_result_error_nomem(ctx);
    if (!*kept) *kept = static_cast<ByStatus*>(sqlite3_value_pointer(args[0], kFunction));
    ByStatus* self = *kept;
    if (!self) return;
    ++self->rows_;
    if (sqlite3_value_type(args[1]) != SQLITE_TEXT) return;
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(args[1]));
    if (!text) return sqlite3_result_error_nomem(ctx);
    const auto size = static_cast<size_t>(sqlite3_value_bytes(args[1]));
    for (Values& v : self->values_) {
      if (v.status.size() != size || std::memcmp(v.status.data(), text, size) != 0) continue;
      try {
        v.values.push_back(sqlite3_value_type(args[2]) == SQLITE_NULL
                               ? std::nullopt
                               : std::optional<double>(sqlite3_value_double(args[2])));
      } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
      }
      return;
    }
  }

  static void done(sqlite3_context* ctx) { sqlite3_result_null(ctx); }

  const std::vector<std::optional<double>>& of(const char* status) const {
    for (const Values& v : values_)
      if (v.status == status) return v.values;
    throw std::out_of_range(status);
  }

  std::vector<Values> values_;
  int64_t rows_ = 0;
};

// "WITH RECURSIVE values_of(v) AS (...)": the distinct values of `column`, stepped through in the order of its
// index one value at a time, so finding them costs a lookup per value rather than a read of every row. The last
// row is NULL.
std::string distinct_values(const char* table, const char* column) {
  return fmt::format(
      "WITH RECURSIVE values_of(v) AS (SELECT MIN({1}) FROM {0} UNION ALL "
      "SELECT (SELECT MIN({1}) FROM {0} WHERE {1} > values_of.v) FROM values_of WHERE values_of.v IS NOT NULL) ",
      table, column);
}

// A count and a sum over the rows of `table` whose status, case-folded, is none of `folded` (an SQL list), added
// in row order as a plain scan adds them. The case folding runs once for each distinct status: a row then
// compares its status with the few statuses that fold into the list. A status that is not text keeps the folding
// for every row.
std::pair<int64_t, double> open_by_folded_status(SQLite::Database& db, const char* table, const char* value,
                                                 const char* folded) {
  std::string status_condition = "status IS NOT NULL";
  std::vector<std::string> left_out;
  SQLite::Statement statuses(
      db, distinct_values(table, "status") + fmt::format("SELECT v FROM values_of WHERE LOWER(v) IN ({})", folded));
  while (statuses.executeStep()) {
    const SQLite::Column v = statuses.getColumn(0);
    if (!v.isText()) {
      status_condition = fmt::format("LOWER(status) NOT IN ({})", folded);
      left_out.clear();
      break;
    }
    left_out.push_back(v.getString());
    status_condition += fmt::format(" AND status <> ?{}", left_out.size());
  }
  SQLite::Statement st(db, fmt::format("SELECT COUNT(*), COALESCE(SUM({}), 0) FROM {} NOT INDEXED WHERE {}", value,
                                       table, status_condition));
  for (size_t i = 0; i < left_out.size(); ++i) st.bind(static_cast<int>(i + 1), left_out[i]);
  st.executeStep();
  return {st.getColumn(0).getInt64(), st.getColumn(1).getDouble()};
}

// The condition "due_date's midnight UTC lies before ?1" of the pipeline's overdue count, worked out once for
// each distinct due date. The dates that pass usually make one run in the order of the due-date index (dates
// written "YYYY-MM-DD" from the earliest on), which then is a range from the first of them (bound as ?2) to the
// last (?3); dates that pass in more than one run, or that are not text, keep the condition itself.
struct DueCondition {
  std::string sql;
  bool per_row = false;                                      // binds ?1, the time
  std::optional<std::pair<std::string, std::string>> range;  // binds ?2 and ?3
};

DueCondition overdue_due_dates(SQLite::Database& db, const std::string& now_utc) {
  const DueCondition per_row{"date(due_date) IS NOT NULL AND datetime(date(due_date)) < ?1", true, std::nullopt};
  SQLite::Statement st(db, distinct_values("invoices", "due_date") +
                               "SELECT v, date(v) IS NOT NULL AND datetime(date(v)) < ?1 FROM values_of "
                               "WHERE v IS NOT NULL");
  st.bind(1, now_utc);
  std::optional<std::string> first, last;
  bool ended = false;  // a run has begun and ended
  while (st.executeStep()) {
    const bool passes = st.getColumn(1).getInt() != 0;
    const SQLite::Column v = st.getColumn(0);
    if (!passes) {
      ended = first.has_value();
      continue;
    }
    if (ended || !v.isText()) return per_row;
    if (!first) first = v.getString();
    last = v.getString();
  }
  if (!first) return {"0", false, std::nullopt};
  return {"due_date >= ?2 AND due_date <= ?3", false, std::make_pair(*first, *last)};
}

// The whole-number rounding of part / whole * 100, half away from zero; 0 when the whole is 0.
int64_t whole_percent(double part, double whole) {
  return whole > 0 ? static_cast<int64_t>(std::llround(part / whole * 100.0)) : 0;
}

}  // namespace

// Figures of one table are read in one pass where they can be. A money sum depends on the order its rows are
// added in, so each pass adds the rows of every sum it holds in the order that sum's own statement read them, and
// ByStatus keeps the status index's order; a count of some of the rows takes them through a FILTER, which skips
// the aggregate's step for the others.
DashboardKpis dashboard_kpis(SQLite::Database& db, const std::string& today) {
  MappedRead mapped(db);
  DashboardKpis k;
  k.total_customers = count(db, "SELECT COUNT(*) FROM customers WHERE is_active = 1");
  k.total_vendors = count(db, "SELECT COUNT(*) FROM vendors WHERE is_active = 1");
  {
    SQLite::Statement st = one_row(db,
                                   "SELECT COUNT(*), COALESCE(SUM(qoh * avg_cost), 0), "
                                   "COUNT(*) FILTER (WHERE qoh < reorder_point AND reorder_point > 0) "
                                   "FROM parts WHERE is_active = 1");
    k.total_parts = st.getColumn(0).getInt64();
    k.inventory_value = st.getColumn(1).getDouble();
    k.low_stock_alert_count = st.getColumn(2).getInt64();
  }
  std::tie(k.open_so_count, k.open_so_value) =
      open_by_folded_status(db, "sales_orders", "total", "'closed', 'cancelled'");
  {
    const ByStatus quotes(db, "quotes", "total", {"draft", "sent"});
    k.open_quote_count = quotes.count({"draft", "sent"});
    k.open_quote_value = quotes.sum({"draft", "sent"});
  }
  // The open invoices of the receivables rule that are past due, the aging's buckets after "Current". Most
  // invoices fall due before today, so the due-date index would only add a lookup per invoice: this reads the
  // table through.
  {
    SQLite::Statement st(db, "SELECT COUNT(*), COALESCE(SUM(balance_due), 0) FROM invoices NOT INDEXED WHERE " +
                                 open_invoice_condition() + " AND " + past_due_condition());
    st.bind(1, today);
    st.executeStep();
    k.overdue_invoice_count = st.getColumn(0).getInt64();
    k.overdue_invoice_value = st.getColumn(1).getDouble();
  }
  std::tie(k.open_po_count, k.open_po_value) =
      open_by_folded_status(db, "native_purchase_orders", "total", "'received', 'cancelled'");
  k.active_wo_count = count(db, "SELECT COUNT(*) FROM work_orders WHERE status IN ('draft', 'in_progress')");
  return k;
}

PipelineFigures pipeline_figures(SQLite::Database& db, const std::string& now_utc) {
  MappedRead mapped(db);
  PipelineFigures f;
  f.vendors_total = count(db, "SELECT COUNT(*) FROM vendors");
  f.vendors_active = count(db, "SELECT COUNT(*) FROM vendors WHERE is_active = 1");
  {
    const ByStatus pos(db, "native_purchase_orders", "total", {"draft", "received", "sent"});
    f.po_total = pos.rows();
    f.po_open = pos.count({"draft", "sent"});
    f.po_open_value = pos.sum({"draft", "sent"});
    f.po_received_value = pos.sum({"received"});
  }
  {
    SQLite::Statement st = one_row(db,
                                   "SELECT COUNT(*), COALESCE(SUM(qoh * avg_cost), 0), COALESCE(SUM(qoh), 0), "
                                   "COUNT(*) FILTER (WHERE qoh <= reorder_point AND reorder_point > 0) "
                                   "FROM parts WHERE is_active = 1");
    f.parts_active = st.getColumn(0).getInt64();
    f.inventory_value = st.getColumn(1).getDouble();
    f.units_on_hand = st.getColumn(2).getDouble();
    f.low_stock = st.getColumn(3).getInt64();
  }
  f.bom_count = count(db, "SELECT COUNT(*) FROM boms");
  f.bom_avg_cost = sum(db, "SELECT COALESCE(AVG(total_cost), 0) FROM boms");
  {
    const ByStatus wos(db, "work_orders", "qty_to_produce", {"complete", "draft", "in_progress"});
    f.wo_total = wos.rows();
    f.wo_open = wos.count({"draft", "in_progress"});
    f.wo_open_units = wos.sum({"draft", "in_progress"});
    f.wo_complete = wos.count({"complete"});
  }
  {
    // The active customers are read from every row, so the same pass counts them all.
    SQLite::Statement st = one_row(db, "SELECT COUNT(*), COUNT(*) FILTER (WHERE is_active = 1) FROM customers");
    f.customers_total = st.getColumn(0).getInt64();
    f.customers_active = st.getColumn(1).getInt64();
  }
  int64_t converted = 0;
  {
    const ByStatus quotes(db, "quotes", "total", {"converted", "draft", "sent"});
    f.quotes_total = quotes.rows();
    f.quotes_open = quotes.count({"draft", "sent"});
    f.quotes_open_value = quotes.sum({"draft", "sent"});
    converted = quotes.count({"converted"});
  }
  f.quote_conversion = whole_percent(static_cast<double>(converted), static_cast<double>(f.quotes_total));
  {
    // The sum reads every row in table order, as its own statement did; the counts come from the same pass.
    SQLite::Statement st = one_row(db,
                                   "SELECT COUNT(*), COUNT(*) FILTER (WHERE status = 'open'), COALESCE(SUM(total), 0) "
                                   "FROM sales_orders NOT INDEXED");
    f.so_total = st.getColumn(0).getInt64();
    f.so_open = st.getColumn(1).getInt64();
    f.so_value = st.getColumn(2).getDouble();
  }
  {
    const DueCondition overdue = overdue_due_dates(db, now_utc);
    SQLite::Statement st(db,
                         "SELECT COUNT(*), COALESCE(SUM(total), 0), COALESCE(SUM(balance_due), 0), "
                         "COALESCE(SUM(total - balance_due), 0), COUNT(*) FILTER (WHERE balance_due > 0 AND " +
                             overdue.sql + ") FROM invoices NOT INDEXED");
    if (overdue.per_row) st.bind(1, now_utc);
    if (overdue.range) {
      st.bind(2, overdue.range->first);
      st.bind(3, overdue.range->second);
    }
    st.executeStep();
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
