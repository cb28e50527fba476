/*
 * Reads the reports of one work order in a single query. Subqueries per report sum its
 * dispositions, so a report resolved in several steps still gives one line.
 */
#include "core/production/production_history.h"

#include <SQLiteCpp/Statement.h>

#include "core/platform/row_reading.h"

namespace plixa {

std::vector<ProductionHistoryLine> production_history(SQLite::Database& db, const std::string& wo_id) {
  // SUM over no dispositions is NULL, which COALESCE turns into 0, so held then equals the whole
  // rework quantity. With 3 held and dispositions of 2 good and 0.5 scrap, held is 0.5. The rowid
  // orders reports that share a created_at.
  SQLite::Statement st(db,
                       "SELECT r.id, r.good_qty, r.scrap_qty, r.rework_qty, r.reason, r.created_at, "
                       "r.rework_qty - COALESCE((SELECT SUM(d.good_qty + d.scrap_qty) FROM rework_dispositions d "
                       "WHERE d.report_id = r.id), 0), "
                       "COALESCE((SELECT SUM(d.good_qty) FROM rework_dispositions d WHERE d.report_id = r.id), 0), "
                       "COALESCE((SELECT SUM(d.scrap_qty) FROM rework_dispositions d WHERE d.report_id = r.id), 0) "
                       "FROM production_reports r WHERE r.wo_id = ?1 ORDER BY r.created_at, r.rowid");
  st.bind(1, wo_id);
  std::vector<ProductionHistoryLine> out;
  while (st.executeStep()) {
    ProductionHistoryLine l;
    l.id = required_text(st, 0);
    l.good = required_number(st, 1);
    l.scrap = required_number(st, 2);
    l.rework = required_number(st, 3);
    l.reason = required_text(st, 4);
    l.date = required_text(st, 5);
    l.held = required_number(st, 6);
    l.recovered_good = required_number(st, 7);
    l.rework_scrap = required_number(st, 8);
    out.push_back(std::move(l));
  }
  return out;
}

}  // namespace plixa
