/*
 * Computes the current KPIs and stores them as the single row of the week that today falls in, so
 * a later snapshot in the same week replaces the earlier one.
 */
#include "core/board/kpi_snapshots.h"

#include <SQLiteCpp/Statement.h>

#include "core/board/board_snapshots.h"
#include "core/board/kpis.h"
#include "core/platform/log.h"
#include "core/util/clock.h"
#include "core/util/ids.h"
#include "core/util/money.h"

namespace plixa {

// Moves forward to the day with index 6: index 2 adds 4 days, index 6 adds none.
std::string kpi_week_ending(const std::string& date) { return add_days(date, 6 - snapshot_day_index(date)); }

std::string take_kpi_snapshot(SQLite::Database& db) {
  OperationContext ctx = new_operation_context("CMD");
  // Read once, so the figures and the week belong to the same day even if midnight passes
  // meanwhile.
  std::string today = today_utc();
  CurrentKpis k = get_current_kpis(db, today);
  std::string week_ending = kpi_week_ending(today);
  // A replaced week gets a new id, so the id returned for its earlier snapshot no longer matches a
  // row.
  std::string id = new_uuid_v4();
  // One statement: week_ending is unique, so the week's earlier row goes and this one takes its place.
  SQLite::Statement ins(db,
                        "INSERT OR REPLACE INTO kpi_snapshots (id, week_ending, weekly_new_po_dollars, total_backlog, "
                        "overdue_lines, open_lines) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  ins.bind(1, id);
  ins.bind(2, week_ending);
  ins.bind(3, round_cents(k.total_po_value));
  ins.bind(4, round_cents(k.total_backlog));
  ins.bind(5, k.overdue_lines);
  ins.bind(6, k.open_lines);
  ins.exec();
  LOG_INFO("[CMD] TakeKPISnapshot week_ending={} backlog={:.2f} overdue={}{}", week_ending, k.total_backlog,
           k.overdue_lines, timing_suffix(ctx));
  return id;
}

}  // namespace plixa
