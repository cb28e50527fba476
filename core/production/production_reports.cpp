/*
 * Turns reported units into stock movements, stored rows and one balanced journal entry, inside a
 * savepoint that is committed last. A report issues components, sums their cost and splits it into
 * good, rework and scrap shares; the rework share is stored on the report, and later dispositions
 * draw it down. Both paths receive good units through the same receipt function and end by testing
 * whether the work order is complete. That test must follow the insert, since it sums the stored
 * rows.
 */
#include "core/production/production_reports.h"

#include <SQLiteCpp/Statement.h>

#include <cmath>
#include <vector>

#include "core/inventory/stock_movements.h"
#include "core/inventory/stock_value.h"
#include "core/ledger/operational_postings.h"
#include "core/ledger/part_postings.h"
#include "core/platform/reasons.h"
#include "core/platform/savepoint.h"
#include "core/production/work_orders.h"
#include "core/util/error.h"
#include "core/util/ids.h"
#include "core/util/money.h"

namespace plixa {

namespace {

// Negative zero passes as zero.
void require_quantities(std::initializer_list<double> quantities) {
  // The isfinite test is needed beside the sign test: NaN < 0 is false, so NaN would otherwise get
  // through.
  for (double q : quantities)
    if (!std::isfinite(q) || q < 0) throw Error("Quantities must be finite and nonnegative");
}

void require_units(double units) {
  if (!(units > 0)) throw Error("Enter at least one unit to report");
}

struct WorkOrderHead {
  std::string bom_id;
  std::string output_part_id;
  double qty_to_produce = 0.0;
  std::string status;
};

WorkOrderHead read_work_order(SQLite::Database& db, const std::string& wo_id) {
  SQLite::Statement st(db, "SELECT bom_id, output_part_id, qty_to_produce, status FROM work_orders WHERE id = ?1");
  st.bind(1, wo_id);
  if (!st.executeStep()) throw Error(kNoRows);
  return {st.getColumn(0).getString(), st.getColumn(1).getString(), st.getColumn(2).getDouble(),
          st.getColumn(3).getString()};
}

// Units the BOM makes per run of its lines; the caller must check that it is above 0 before
// dividing by it.
double bom_yield(SQLite::Database& db, const std::string& bom_id) {
  SQLite::Statement st(db, "SELECT qty_produced FROM boms WHERE id = ?1");
  st.bind(1, bom_id);
  if (!st.executeStep()) throw Error(kNoRows);
  return st.getColumn(0).getDouble();
}

struct Component {
  std::string part_id;
  double qty_per_yield = 0.0;  // the sum of the BOM's lines of this part
};

// The BOM's own lines, one row per component part, in the order the parts first appear on the BOM.
std::vector<Component> bom_components(SQLite::Database& db, const std::string& bom_id) {
  // Grouping gives one stock check and one issue per part: lines of 1 and 2 of the same part
  // become one component of 3.
  SQLite::Statement st(db,
                       "SELECT component_part_id, SUM(qty) FROM bom_lines WHERE bom_id = ?1 "
                       "GROUP BY component_part_id ORDER BY MIN(rowid)");
  st.bind(1, bom_id);
  std::vector<Component> out;
  while (st.executeStep()) out.push_back({st.getColumn(0).getString(), st.getColumn(1).getDouble()});
  return out;
}

}  // namespace

void receive_production_output(SQLite::Database& db, const std::string& part_id, double qty, double value,
                               const std::string& reference) {
  // A report of only scrap or rework comes here with 0 and must leave the output's stock and
  // average as they are.
  if (!(qty > 0)) return;
  // The row carries the average the receipt leaves, as the output's stock is then valued.
  post_valued_movement(db, {{part_id, movement_type::kReceipt, qty, movement_reason::kProductionOutput, reference},
                            value,
                            std::nullopt,
                            value,
                            "Production output value exceeds supported range"});
}

// Held units count as reported in the first condition, so the second is needed to keep the order
// open for them. An order of 4 with 2 good and 2 held meets the first at once, but the second only
// when dispositions add up to 2. Testing and updating in one statement makes a repeated call
// harmless: the status no longer matches.
void auto_complete_work_order(SQLite::Database& db, const std::string& wo_id) {
  // Only an in-progress work order: a complete one keeps its completion time, a cancelled one stays cancelled.
  SQLite::Statement st(
      db,
      "UPDATE work_orders SET status = 'complete', completed_at = datetime('now'), updated_at = datetime('now') "
      "WHERE id = ?1 AND status = 'in_progress' "
      "AND qty_to_produce <= (SELECT COALESCE(SUM(good_qty + scrap_qty + rework_qty), 0) FROM production_reports "
      "WHERE wo_id = ?1) + ?2 "
      "AND (SELECT COALESCE(SUM(rework_qty), 0) FROM production_reports WHERE wo_id = ?1) <= "
      "(SELECT COALESCE(SUM(d.good_qty + d.scrap_qty), 0) FROM rework_dispositions d "
      "JOIN production_reports r ON d.report_id = r.id WHERE r.wo_id = ?1) + ?2");
  st.bind(1, wo_id);
  st.bind(2, kStoredQtyTolerance);
  st.exec();
}

std::string post_production_report(SQLite::Database& db, const std::string& wo_id, double good, double scrap,
                                   double rework, const std::string& reason) {
  require_reason(reason);
  require_quantities({good, scrap, rework});
  const double units = (good + scrap) + rework;
  require_units(units);

  SavepointGuard sp(db);
  WorkOrderHead wo = read_work_order(db, wo_id);
  if (wo.status != "in_progress") throw Error("Work order must be in progress");
  // Scrap and rework use up the order's quantity just as good units do. The tolerance absorbs
  // rounding in sums of fractional quantities.
  if (reported_quantity(db, wo_id) + units > wo.qty_to_produce + kStoredQtyTolerance)
    throw Error("Reported quantities exceed the work order's remaining quantity");
  const double yield = bom_yield(db, wo.bom_id);
  // Checked before the loop divides by it; the negated comparison also refuses zero.
  if (!std::isfinite(yield) || !(yield > 0)) throw Error("BOM output quantity must be positive");
  const std::vector<Component> components = bom_components(db, wo.bom_id);

  // The id is made before the row exists because the component issues carry it as their reference.
  const std::string report_id = new_uuid_v4();
  std::vector<AccountAmount> lines;
  double material = 0.0;  // the sum of the rounded component costs
  for (const Component& c : components) {
    const PartStock stock = part_stock(db, c.part_id);
    // Scrap and rework units consume material too. With 3 of a part per yield of 2, 8 units take 3
    // x 8 / 2 = 12.
    const double consumed = (c.qty_per_yield * units) / yield;
    // A component line of quantity 0 is refused here rather than skipped. The tolerance only
    // softens this check; the movement engine still has its own say on stock.
    if (!std::isfinite(consumed) || !(consumed > 0) || consumed > stock.qoh + kStoredQtyTolerance)
      throw Error("Insufficient or invalid component quantity");
    // The component's stock value falls by its change in cents, not by the consumed value rounded alone.
    const PostedMovement moved =
        post_inventory_movement(db, {c.part_id, movement_type::kIssue, -consumed, reason, report_id});
    // An issue leaves the average alone, so the same average values both sides. Stock of 100 at
    // 1.25 falling to 88 goes from 125.00 to 110.00, a cost of 15.00.
    const double cost = -stock_value_change(stock.qoh, stock.avg_cost, moved.qoh, stock.avg_cost);
    material += cost;
    lines.push_back({part_inventory_account(db, c.part_id), -cost});
  }

  // Good units take their share first; what is left splits between rework and scrap.
  const double good_value = round_cents(good * material / units);
  const double rest = round_cents(material - good_value);
  // Half of 5.85 is 2.925, rounded to 2.93. Without the test, a report of good units only would
  // divide 0 by 0.
  const double rework_value = scrap + rework > 0 ? round_cents(rework * rest / (scrap + rework)) : 0.0;
  // Taken as the remainder, here 2.92, so that the three shares add up to the material cost;
  // rounding it separately could leave the entry a cent out of balance.
  const double scrap_value = round_cents(rest - rework_value);

  {
    SQLite::Statement ins(db,
                          "INSERT INTO production_reports (id, wo_id, good_qty, scrap_qty, rework_qty, material_cost, "
                          "reason, rework_cost) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    ins.bind(1, report_id);
    ins.bind(2, wo_id);
    ins.bind(3, good);
    ins.bind(4, scrap);
    ins.bind(5, rework);
    ins.bind(6, material);
    ins.bind(7, reason);
    // The stored share is what dispositions draw on, so it must be the same amount that is debited
    // to rework below.
    ins.bind(8, rework_value);
    ins.exec();
  }
  receive_production_output(db, wo.output_part_id, good, good_value, report_id);

  // Positive amounts are debits and negative ones credits: these three offset the component
  // credits pushed in the loop. Zero shares are pushed as well, so both system accounts are looked
  // up on each report.
  lines.push_back({part_inventory_account(db, wo.output_part_id), good_value});
  lines.push_back({lookup_system_account(db, system_account::kManufacturingScrap), scrap_value});
  lines.push_back({lookup_system_account(db, system_account::kReworkInProgress), rework_value});
  post_balanced_entry(db, source_type::kProductionReport, report_id, reason, lines);

  auto_complete_work_order(db, wo_id);
  sp.commit();
  return report_id;
}

void post_rework_disposition(SQLite::Database& db, const std::string& report_id, double good, double scrap,
                             const std::string& reason) {
  require_reason(reason);
  require_quantities({good, scrap});
  const double units = good + scrap;
  require_units(units);

  SavepointGuard sp(db);
  SQLite::Statement rep(db,
                        "SELECT r.wo_id, r.rework_qty, r.rework_cost, w.output_part_id FROM production_reports r "
                        "JOIN work_orders w ON w.id = r.wo_id WHERE r.id = ?1");
  rep.bind(1, report_id);
  if (!rep.executeStep()) throw Error(kNoRows);
  const std::string wo_id = rep.getColumn(0).getString();
  const double held = rep.getColumn(1).getDouble();
  const double held_cost = rep.getColumn(2).getDouble();
  const std::string output_part_id = rep.getColumn(3).getString();
  // The row's values are copied out above, as a reset gives up the current row.
  rep.reset();

  // Earlier dispositions tell how many units and how much cost have already left this report.
  SQLite::Statement earlier(db,
                            "SELECT COALESCE(SUM(good_qty + scrap_qty), 0), COALESCE(SUM(material_cost), 0) "
                            "FROM rework_dispositions WHERE report_id = ?1");
  earlier.bind(1, report_id);
  earlier.executeStep();
  const double resolved = earlier.getColumn(0).getDouble();
  const double moved = earlier.getColumn(1).getDouble();
  earlier.reset();

  // Requiring held units above 0 also protects the division by held below.
  if (!(held > 0) || resolved + units > held + kStoredQtyTolerance)
    throw Error("Disposition exceeds quantity held for rework");
  // The disposition that clears the report takes whatever cost is left on it, so 1250 empties to the cent.
  const bool clears = std::fabs(resolved + units - held) < kStoredQtyTolerance;
  // For 3 units held at 10.00 and resolved singly, the first two take 3.33 each and the last takes
  // 10.00 - 6.66 = 3.34.
  const double value = clears ? round_cents(held_cost - moved) : round_cents(held_cost * units / held);
  const double good_value = round_cents(value * good / units);

  const std::string disposition_id = new_uuid_v4();
  receive_production_output(db, output_part_id, good, good_value, disposition_id);
  {
    SQLite::Statement ins(db,
                          "INSERT INTO rework_dispositions (id, report_id, good_qty, scrap_qty, reason, material_cost) "
                          "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    ins.bind(1, disposition_id);
    ins.bind(2, report_id);
    ins.bind(3, good);
    ins.bind(4, scrap);
    ins.bind(5, reason);
    ins.bind(6, value);
    ins.exec();
  }

  std::vector<AccountAmount> lines;
  lines.push_back({lookup_system_account(db, system_account::kReworkInProgress), -value});
  lines.push_back({part_inventory_account(db, output_part_id), good_value});
  // Scrap gets the remainder, so good and scrap together equal the value taken out of rework.
  lines.push_back({lookup_system_account(db, system_account::kManufacturingScrap), round_cents(value - good_value)});
  post_balanced_entry(db, source_type::kReworkDisposition, disposition_id, reason, lines);

  auto_complete_work_order(db, wo_id);
  sp.commit();
}

void complete_work_order(SQLite::Database& db, const std::string& wo_id) {
  SQLite::Statement st(db,
                       "SELECT qty_to_produce - (SELECT COALESCE(SUM(good_qty + scrap_qty + rework_qty), 0) "
                       "FROM production_reports WHERE wo_id = ?1) FROM work_orders WHERE id = ?1");
  st.bind(1, wo_id);
  if (!st.executeStep()) throw Error(kNoRows);
  // Units held for rework count as reported, so they are not reported again here. A remainder of 0
  // or below is passed on and refused by the quantity checks, which run before the status check.
  const double remaining = st.getColumn(0).getDouble();
  st.reset();
  post_production_report(db, wo_id, remaining, 0.0, 0.0, "Complete remaining production");
}

}  // namespace plixa
