/*
 * Lists the parts a work order still needs, set against the stock on hand. The remaining quantity
 * over the BOM's yield scales each line, so the list shrinks with that quantity while the job cost
 * covers the full one.
 */
#include "core/production/wo_pick_list.h"

#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include "core/platform/row_reading.h"
#include "core/production/wo_job_cost.h"
#include "core/production/wo_remaining.h"

namespace plixa {

std::vector<PickListLine> get_wo_pick_list(SQLite::Database& db, const std::string& wo_id) {
  const WorkOrderRemaining wo = remaining_to_produce(db, wo_id, ReportsCount::WhileInProgress);
  const double scale = wo.qty / bom_yield_divisor(db, wo.bom_id);

  SQLite::Statement st(db,
                       "SELECT l.component_part_id, p.part_number, p.description, l.qty, p.qoh FROM bom_lines l "
                       "JOIN parts p ON l.component_part_id = p.id WHERE l.bom_id = ?1 "
                       "ORDER BY p.part_number ASC, l.rowid ASC");
  st.bind(1, wo.bom_id);
  std::vector<PickListLine> out;
  // Preparing and binding happen before this block, so their errors reach the caller.
  try {
    while (st.executeStep()) {
      const SQLite::Column description = st.getColumn(2);
      // A line with a wrongly typed value is left out and the rest still appear; a null
      // description is allowed.
      if (st.getColumn(0).getType() != SQLITE_TEXT || st.getColumn(1).getType() != SQLITE_TEXT ||
          !(description.isNull() || description.getType() == SQLITE_TEXT) || !is_number(st.getColumn(3)) ||
          !is_number(st.getColumn(4)))
        continue;
      PickListLine line;
      line.component_part_id = st.getColumn(0).getString();
      line.part_number = st.getColumn(1).getString();
      if (!description.isNull()) line.description = description.getString();
      line.qty_required = st.getColumn(3).getDouble() * scale;
      line.qoh = st.getColumn(4).getDouble();
      // Needing 7.5 with 5 on hand gives a shortfall of 2.5; with 9 on hand it is 0, not -1.5.
      const double lacking = line.qty_required - line.qoh;
      line.shortfall = lacking > 0.0 ? lacking : 0.0;
      out.push_back(std::move(line));
    }
  } catch (const SQLite::Exception&) {
    // A failure while stepping ends the list with the lines read so far.
  }
  return out;
}

}  // namespace plixa
