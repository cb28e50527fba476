/*
 * Computes the average cost a receipt leaves and posts what keeps the ledger in step with stock
 * value; back-posted issues and revaluations both go through settle_stock_value, which needs
 * quantity and average from before and after the change.
 */
#include "core/inventory/stock_value.h"

#include <SQLiteCpp/Statement.h>

#include <cmath>

#include "core/ledger/operational_postings.h"
#include "core/ledger/part_postings.h"
#include "core/util/money.h"

namespace plixa {

std::optional<double> average_cost_after_receipt(double qoh, double avg_cost, double qty, double value) {
  // Written as a negation so that a NaN quantity, which fails the comparison, is refused too.
  if (!(qty > 0) || !std::isfinite(qty) || !std::isfinite(value)) return std::nullopt;
  double average = value / qty;
  if (qoh > 0 && average != avg_cost) {  // a receipt at the stock's own average leaves it exactly as it was
    const double weighted = (qoh * avg_cost + value) / (qoh + qty);
    // 10 at -5 plus 1 worth 3 blends to -47 / 11, so the receipt's own 3 stands.
    if (weighted >= 0) average = weighted;
  }
  if (!std::isfinite(average) || average < 0) return std::nullopt;
  return average + 0.0;  // a negative zero is stored as zero
}

void settle_stock_value(SQLite::Database& db, const std::string& part_id, double qoh_before, double avg_before,
                        double qoh_after, double avg_after, double posted) {
  const double carried = stock_value_change(qoh_before, avg_before, qoh_after, avg_after);
  // A receipt of 12 that turns -1 at 100 into 2 at 4 carries 108, so 96 is posted here.
  post_inventory_value(db, part_id, carried - round_cents(posted), source_type::kInventoryRevaluation,
                       system_account::kCogsMaterials);
}

PostedMovement issue_for_back_posting(SQLite::Database& db, const CreateAdjustment& movement) {
  // Must be read before the movement, which changes the quantity.
  const PartStock before = part_stock(db, movement.part_id);
  // The engine moves the quantity only: the average stays as it was.
  const PostedMovement moved = post_inventory_movement(db, movement);
  // 2 at 0.333 carry 0.67; issuing 1 journals 0.33 and leaves 0.33, so -0.01 is settled.
  const double journaled = round_cents(std::fabs(movement.qty_delta) * moved.unit_cost);
  if (std::isfinite(journaled))
    settle_stock_value(db, movement.part_id, before.qoh, before.avg_cost, moved.qoh, before.avg_cost, -journaled);
  return moved;
}

void revalue_stock(SQLite::Database& db, const std::string& part_id, double qoh, double avg_before, double avg_after) {
  // No movement entry goes with this, so the full change is posted: 10 units from 2 to 2.5 post
  // 5.00.
  settle_stock_value(db, part_id, qoh, avg_before, qoh, avg_after, 0.0);
  SQLite::Statement st(db, "UPDATE parts SET avg_cost = ?2, updated_at = datetime('now') WHERE id = ?1");
  st.bind(1, part_id);
  st.bind(2, avg_after);
  st.exec();
}

}  // namespace plixa
