/*
 * Two read-only queries over work orders that treat bad data in opposite ways. The table query
 * grows its WHERE clause from the filters given, skips rows with an unexpected column type and
 * keeps what it has if stepping fails. The scheduling query is fixed text, and a column that fails
 * its check ends the whole call.
 */
#include "core/production/work_order_lists.h"

#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include "core/platform/row_reading.h"

namespace plixa {

namespace {

// Tests the storage type because getString would also turn a number or NULL into text.
bool is_text(const SQLite::Column& c) { return c.getType() == SQLITE_TEXT; }

}  // namespace

std::vector<WorkOrderListRow> list_work_orders(SQLite::Database& db, const std::optional<std::string>& search,
                                               const std::optional<std::string>& status_filter) {
  bool by_status = status_filter && !status_filter->empty();
  bool by_search = search && !search->empty();
  std::string sql =
      "SELECT w.id, w.wo_number, w.bom_id, b.bom_number, w.output_part_id, p.part_number, w.qty_to_produce, "
      "w.status, w.created_at FROM work_orders w JOIN boms b ON w.bom_id = b.id "
      "JOIN parts p ON w.output_part_id = p.id WHERE 1=1";
  // Placeholders are numbered as clauses are added: a search alone is ?1, but ?2 when a status
  // filter comes first.
  int next = 1;
  if (by_status) sql += " AND w.status = ?" + std::to_string(next++);
  if (by_search) {
    // The same number appears three times, so one bind serves all three comparisons.
    std::string n = "?" + std::to_string(next++);
    sql += " AND (w.wo_number LIKE '%' || " + n + " || '%' OR p.part_number LIKE '%' || " + n +
           " || '%' OR b.bom_number LIKE '%' || " + n + " || '%')";
  }
  // Newest first; rows of the same second keep their insertion order, newest first.
  sql += " ORDER BY w.created_at DESC, w.rowid DESC LIMIT " + std::to_string(kWorkOrderListLimit);

  SQLite::Statement st(db, sql);
  // Binding must follow the order in which the clauses were added, status before search.
  int bind_at = 1;
  if (by_status) st.bind(bind_at++, *status_filter);
  if (by_search) st.bind(bind_at++, *search);

  std::vector<WorkOrderListRow> out;
  try {
    while (st.executeStep()) {
      // The query has already applied the limit, so a row skipped here is not replaced by an older
      // one.
      bool readable = is_number(st.getColumn(6));
      for (int i : {0, 1, 2, 3, 4, 5, 7, 8}) readable = readable && is_text(st.getColumn(i));
      if (!readable) continue;
      out.push_back(
          WorkOrderListRow{st.getColumn(0).getString(), st.getColumn(1).getString(), st.getColumn(2).getString(),
                           st.getColumn(3).getString(), st.getColumn(4).getString(), st.getColumn(5).getString(),
                           st.getColumn(6).getDouble(), st.getColumn(7).getString(), st.getColumn(8).getString()});
    }
  } catch (const SQLite::Exception&) {
    // A failure while stepping ends the list with the rows read so far.
  }
  return out;
}

std::vector<GanttWorkOrder> list_work_orders_for_gantt(SQLite::Database& db) {
  // SQLite sorts NULL first in ascending order, which puts work orders without a scheduled start
  // on top. A completion time alone does not qualify a row.
  SQLite::Statement st(db,
                       "SELECT w.id, w.wo_number, p.part_number, w.qty_to_produce, w.status, w.priority, "
                       "w.work_center, w.scheduled_start, w.scheduled_end, w.started_at, w.completed_at "
                       "FROM work_orders w JOIN parts p ON w.output_part_id = p.id "
                       "WHERE w.status != 'cancelled' AND (w.scheduled_start IS NOT NULL "
                       "OR w.scheduled_end IS NOT NULL OR w.started_at IS NOT NULL) "
                       "ORDER BY w.scheduled_start ASC, w.priority DESC, w.rowid ASC");
  std::vector<GanttWorkOrder> out;
  while (st.executeStep()) {
    GanttWorkOrder g;
    g.id = required_text(st, 0);
    g.wo_number = required_text(st, 1);
    g.output_part_number = required_text(st, 2);
    g.qty_to_produce = required_number(st, 3);
    g.status = required_text(st, 4);
    // Checked before reading, since getInt64 would cut a stored 1.5 down to 1.
    require_readable(st.getColumn(5).isInteger(), st, 5);
    g.priority = st.getColumn(5).getInt64();
    g.work_center = required_text(st, 6);
    g.scheduled_start = optional_text(st, 7);
    g.scheduled_end = optional_text(st, 8);
    g.started_at = optional_text(st, 9);
    g.completed_at = optional_text(st, 10);
    out.push_back(std::move(g));
  }
  return out;
}

}  // namespace plixa
