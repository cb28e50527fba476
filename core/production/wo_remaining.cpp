/*
 * Reads one work order's row and pairs its BOM with the quantity left, asking for the reported
 * units only when the caller's mode or the status makes them count.
 */
#include "core/production/wo_remaining.h"

#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <algorithm>

#include "core/production/work_orders.h"
#include "core/util/error.h"

namespace plixa {

WorkOrderRemaining remaining_to_produce(SQLite::Database& db, const std::string& wo_id, ReportsCount reports) {
  try {
    SQLite::Statement st(db, "SELECT bom_id, qty_to_produce, status FROM work_orders WHERE id = ?1");
    st.bind(1, wo_id);
    if (st.executeStep()) {
      const SQLite::Column bom = st.getColumn(0), qty = st.getColumn(1);
      if (bom.getType() == SQLITE_TEXT && (qty.getType() == SQLITE_FLOAT || qty.getType() == SQLITE_INTEGER)) {
        const bool counts = reports == ReportsCount::Always || st.getColumn(2).getString() == "in_progress";
        const double reported = counts ? reported_quantity(db, wo_id) : 0.0;
        // Reporting 11 units against an order of 10 gives 0, not -1.
        return WorkOrderRemaining{bom.getString(), std::max(0.0, qty.getDouble() - reported)};
      }
    }
  } catch (const SQLite::Exception&) {
  }
  // Reached by a missing row, a bom_id or quantity of the wrong storage type, and a
  // SQLite::Exception from anywhere in the block.
  throw Error("Work order not found");
}

}  // namespace plixa
