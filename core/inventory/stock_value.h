// The moving average cost of a part: the one rule every receipt into stock follows.
#pragma once
#include <SQLiteCpp/Database.h>

#include <optional>
#include <string>

#include "core/inventory/stock_movements.h"

namespace plixa {

// The part's average cost after `qty` stock units worth `value` in total come into a stock of `qoh` at `avg_cost`.
// With stock on hand, the value in stock plus the value received over the new quantity; into stock at or below
// zero, the receipt's own cost (value ÷ qty): units that refill stock already issued below zero carry no value of
// their own to average with. Never negative, never unbounded: nullopt when qty is not above zero or the result
// would be negative or not finite, so each caller refuses with its own message.
std::optional<double> average_cost_after_receipt(double qoh, double avg_cost, double qty, double value);

// Keeps the inventory account equal to the sum of the parts' stock values in cents (stock_value). A movement's own
// entry moves the inventory by `posted` (positive raises it; already in cents, or the back-posting's amount for it),
// while the part's carried value moves from its value before to its value after: each rounded to cents on its own,
// so the two differ by the rounding of the moved value, and a receipt into stock below zero also re-prices the
// units issued below zero at the receipt's cost. Posts that difference against cost of sales, so no residue is
// left to pile up; nothing when there is none. Runs in the caller's savepoint.
void settle_stock_value(SQLite::Database& db, const std::string& part_id, double qoh_before, double avg_before,
                        double qoh_after, double avg_after, double posted);

// Issues `qty` units (above zero) of a part from stock for a shipment, a movement whose value the back-posting
// journals later as the issued quantity times the cost stored on it, in cents; the rounding that leaves against
// the part's stock value is settled now. Answers the movement engine's row.
PostedMovement issue_for_back_posting(SQLite::Database& db, const CreateAdjustment& movement);

// Sets the average cost of a part with `qoh` on hand from `avg_before` to `avg_after` without moving stock, and
// posts the change of its stock value against cost of sales (a revaluation). Runs in the caller's savepoint.
void revalue_stock(SQLite::Database& db, const std::string& part_id, double qoh, double avg_before, double avg_after);

}  // namespace plixa
