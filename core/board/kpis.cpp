/*
 * Computes the production key figures live from the order and line tables, and reads back the
 * stored weekly rows. Small helpers run the aggregate queries; get_current_kpis fills its result
 * one query at a time, then derives the average from two of the counts. The as_of date changes the
 * overdue count only, as the other figures describe the rows as they stand now.
 */
#include "core/board/kpis.h"

#include <SQLiteCpp/Statement.h>

#include "core/platform/log.h"
#include "core/util/clock.h"

namespace plixa {

namespace {
// An aggregate without GROUP BY yields one row even on an empty table, so the result of
// executeStep needs no check; sql must be of that kind.
double single_number(SQLite::Database& db, const char* sql) {
  SQLite::Statement st(db, sql);
  st.executeStep();
  return st.getColumn(0).getDouble();
}

int32_t single_count(SQLite::Database& db, const char* sql, const std::string* as_of = nullptr) {
  SQLite::Statement st(db, sql);
  if (as_of) st.bind(1, *as_of);
  st.executeStep();
  return st.getColumn(0).getInt();
}
}  // namespace

CurrentKpis get_current_kpis(SQLite::Database& db, const std::optional<std::string>& as_of) {
  OperationContext ctx = new_operation_context("QUERY");
  CurrentKpis k;
  k.as_of = as_of ? *as_of : today_utc();
  k.total_backlog = single_number(db, "SELECT COALESCE(SUM(ext_resale), 0.0) FROM order_lines WHERE status = 'open'");
  k.open_lines = single_count(db, "SELECT COUNT(*) FROM order_lines WHERE status = 'open'");
  // Dates compare as text, which follows the calendar for YYYY-MM-DD.
  k.overdue_lines = single_count(db,
                                 "SELECT COUNT(*) FROM order_lines WHERE status = 'open' "
                                 "AND promise_date IS NOT NULL AND promise_date < ?1",
                                 &k.as_of);
  k.open_pos = single_count(db, "SELECT COUNT(*) FROM purchase_orders WHERE status = 'open'");
  k.total_po_value = single_number(db, "SELECT COALESCE(SUM(total), 0.0) FROM purchase_orders WHERE status = 'open'");
  // Open lines count here even when their order is no longer open: 7 lines over 1 open order give
  // 7.0. No open order gives 0.0 instead of a division by zero.
  k.avg_lines_per_po = k.open_pos >= 1 ? static_cast<double>(k.open_lines) / k.open_pos : 0.0;
  LOG_INFO("[QUERY] GetCurrentKPIs backlog={:.2f} open={} overdue={}{}", k.total_backlog, k.open_lines, k.overdue_lines,
           timing_suffix(ctx));
  return k;
}

std::vector<KpiSnapshot> get_kpi_history(SQLite::Database& db, int64_t limit) {
  OperationContext ctx = new_operation_context("QUERY");
  SQLite::Statement st(db,
                       "SELECT week_ending, weekly_new_po_dollars, total_backlog, overdue_lines, open_lines "
                       "FROM kpi_snapshots ORDER BY week_ending DESC LIMIT ?1");
  st.bind(1, limit);
  std::vector<KpiSnapshot> out;
  while (st.executeStep())
    out.push_back({st.getColumn(0).getString(), st.getColumn(1).getDouble(), st.getColumn(2).getDouble(),
                   st.getColumn(3).getInt(), st.getColumn(4).getInt()});
  LOG_INFO("[QUERY] GetKPIHistory entries={}{}", out.size(), timing_suffix(ctx));
  return out;
}

}  // namespace plixa
