/*
 * Reads two stock reports straight from the parts table, each filtered and computed in SQL and
 * passed row by row to the caller's callback, so no list is built or sorted here.
 */
#include "core/inventory/stock_reports.h"

#include <SQLiteCpp/Statement.h>

#include "core/platform/database.h"
#include "core/platform/row_reading.h"
#include "core/util/row_list.h"

namespace plixa {

void inventory_valuation(SQLite::Database& db, const std::function<void(const InventoryValuationRow&)>& each) {
  OnePassRead pass(db);  // every part's row, once
  // A part at -1 is left out rather than reported with a negative value, and the product is not
  // rounded: 3 at 1.115 gives 3.345.
  SQLite::Statement st(db,
                       "SELECT part_number, description, category, qoh, avg_cost, qoh * avg_cost as extended_value\n"
                       "         FROM parts WHERE is_active = 1 AND qoh > 0");
  each_row_refilled<InventoryValuationRow>(
      st,
      [&](InventoryValuationRow& r) {
        // The indexes follow the SELECT list, so the two must change together.
        return read_text(st.getColumn(0), r.part_number) && read_opt_text(st.getColumn(1), r.description) &&
               read_opt_text(st.getColumn(2), r.category) && read_number(st.getColumn(3), r.qoh) &&
               read_number(st.getColumn(4), r.avg_cost) && read_number(st.getColumn(5), r.extended_value);
      },
      each);
}

void low_stock_parts(SQLite::Database& db, const std::function<void(const LowStockPart&)>& each) {
  OnePassRead pass(db);  // every part's row, once
  // The comparison is strict: with a reorder point of 10, stock of 10 is not listed, 9.5 is 0.5
  // below and -2 is 12 below.
  SQLite::Statement st(db,
                       "SELECT id, part_number, description, category, qoh, reorder_point, "
                       "(reorder_point - qoh) as units_below\n"
                       "         FROM parts WHERE is_active = 1 AND reorder_point > 0 AND qoh < reorder_point");
  each_row_refilled<LowStockPart>(
      st,
      [&](LowStockPart& r) {
        return read_text(st.getColumn(0), r.id) && read_text(st.getColumn(1), r.part_number) &&
               read_opt_text(st.getColumn(2), r.description) && read_opt_text(st.getColumn(3), r.category) &&
               read_number(st.getColumn(4), r.qoh) && read_number(st.getColumn(5), r.reorder_point) &&
               read_number(st.getColumn(6), r.units_below);
      },
      each);
}

}  // namespace plixa
