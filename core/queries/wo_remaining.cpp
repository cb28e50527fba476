/*
 * Works out what a work order still has to produce, in one query that also fetches its bill of
 * materials id.
 */
#include "core/queries/wo_remaining.h"

#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include "core/util/error.h"

namespace plixa {

WorkOrderRemaining remaining_to_produce(SQLite::Database& db, const std::string& wo_id, ReportsCount reports) {
  try {
    // With 100 to produce and 60 good, 5 scrap and 5 rework reported, 30 remain; 120 reported
    // gives 0, not -20.
    SQLite::Statement st(db,
                         "SELECT w.bom_id, MAX(0, w.qty_to_produce - CASE WHEN ?2 OR w.status = 'in_progress' "
                         "THEN COALESCE((SELECT SUM(r.good_qty + r.scrap_qty + r.rework_qty) FROM production_reports r "
                         "WHERE r.wo_id = w.id), 0) ELSE 0 END) FROM work_orders w WHERE w.id = ?1");
    st.bind(1, wo_id);
    st.bind(2, reports == ReportsCount::Always ? 1 : 0);
    if (st.executeStep()) {
      const SQLite::Column bom = st.getColumn(0), qty = st.getColumn(1);
      // A NULL bom_id or quantity fails this test and ends in the same error as an unknown id or a
      // database exception.
      if (bom.getType() == SQLITE_TEXT && (qty.getType() == SQLITE_FLOAT || qty.getType() == SQLITE_INTEGER))
        return WorkOrderRemaining{bom.getString(), qty.getDouble()};
    }
  } catch (const SQLite::Exception&) {
  }
  throw Error("Work order not found");
}

}  // namespace plixa
