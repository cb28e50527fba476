/*
 * Prices a work order from the rows as they stand at the call. The order's quantity over its BOM's
 * yield scales the material sum, booked hours times rate give the labor, and overhead, total and
 * unit cost follow from those two sums. The yield lookup is also used by the pick list, so both
 * divide by the same figure.
 */
#include "core/production/wo_job_cost.h"

#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <algorithm>
#include <optional>

#include "core/platform/row_reading.h"
#include "core/util/error.h"

namespace plixa {

namespace {

constexpr double kSmallestYield = 0.001;

// An aggregate without GROUP BY gives one row even when nothing matches, so the step result needs
// no test. ?2 is bound only with a scale, because binding a parameter the SQL lacks throws.
double single_number(SQLite::Database& db, const char* sql, const std::string& id, std::optional<double> scale = {}) {
  SQLite::Statement st(db, sql);
  st.bind(1, id);
  if (scale) st.bind(2, *scale);
  st.executeStep();
  return st.getColumn(0).getDouble();
}

}  // namespace

double bom_yield_divisor(SQLite::Database& db, const std::string& bom_id) {
  try {
    SQLite::Statement st(db, "SELECT qty_produced FROM boms WHERE id = ?1");
    st.bind(1, bom_id);
    if (st.executeStep() && is_number(st.getColumn(0))) return std::max(st.getColumn(0).getDouble(), kSmallestYield);
  } catch (const SQLite::Exception&) {
  }
  return 1.0;
}

JobCost compute_job_cost(SQLite::Database& db, const std::string& wo_id) {
  std::string bom_id;
  double qty = 0.0;
  try {
    SQLite::Statement st(db, "SELECT bom_id, qty_to_produce FROM work_orders WHERE id = ?1");
    st.bind(1, wo_id);
    if (!st.executeStep() || st.getColumn(0).getType() != SQLITE_TEXT || !is_number(st.getColumn(1)))
      throw Error("Work order not found");
    bom_id = st.getColumn(0).getString();
    qty = st.getColumn(1).getDouble();
  } catch (const SQLite::Exception&) {
    throw Error("Work order not found");
  }

  // Quantity 10 at yield 4 gives 2.5, so a line of 2 costs 5 parts.
  const double scale = qty / bom_yield_divisor(db, bom_id);
  JobCost c;
  c.material_cost = single_number(db,
                                  "SELECT COALESCE(SUM(l.qty * ?2 * p.avg_cost), 0.0) FROM bom_lines l "
                                  "JOIN parts p ON l.component_part_id = p.id WHERE l.bom_id = ?1",
                                  bom_id, scale);
  c.labor_cost = single_number(
      db, "SELECT COALESCE(SUM(actual_hours * labor_rate), 0.0) FROM work_order_operations WHERE wo_id = ?1", wo_id);
  c.overhead_cost = kOverheadRate * c.labor_cost;
  c.total_cost = (c.material_cost + c.labor_cost) + c.overhead_cost;
  c.cost_per_unit = qty > 0.0 ? c.total_cost / qty : 0.0;
  return c;
}

}  // namespace plixa
