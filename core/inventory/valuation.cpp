/*
 * Works out a part's average cost after a receipt, and posts the value difference left when the
 * stock was below zero. The posting takes the new average, so it comes second.
 */
#include "core/inventory/valuation.h"

#include <cmath>

#include "core/ledger/operational_postings.h"
#include "core/ledger/part_postings.h"
#include "core/util/money.h"

namespace plixa {

std::optional<double> average_cost_after_receipt(double qoh, double avg_cost, double qty, double value) {
  if (!(qty > 0) || !std::isfinite(qty) || !std::isfinite(value)) return std::nullopt;
  double average = value / qty;
  if (qoh > 0 && average != avg_cost) {  // a receipt at the stock's own average leaves it exactly as it was
    const double weighted = (qoh * avg_cost + value) / (qoh + qty);
    // A negative or NaN blend leaves the receipt's own cost, value / qty, in place.
    if (weighted >= 0) average = weighted;
  }
  if (!std::isfinite(average) || average < 0) return std::nullopt;
  return average + 0.0;  // a negative zero is stored as zero
}

void settle_receipt_below_zero(SQLite::Database& db, const std::string& part_id, double qoh_before,
                               double avg_before, double qoh_after, double avg_after, double received_value) {
  if (!(qoh_before < 0)) return;
  // Going from -4 at 5 to 6 at 6 by receiving 10 for 60, the carried value moves from -20 to 36,
  // so 56 - 60 posts -4.
  const double carried = stock_value_change(qoh_before, avg_before, qoh_after, avg_after);
  post_inventory_value(db, part_id, carried - round_cents(received_value), source_type::kInventoryRevaluation,
                       system_account::kCogsMaterials);
}

}  // namespace plixa
