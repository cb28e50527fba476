// The moving average cost of a part: the one rule every receipt into stock follows.
#pragma once
#include <SQLiteCpp/Database.h>

#include <optional>
#include <string>

namespace plixa {

// The part's average cost after `qty` stock units worth `value` in total come into a stock of `qoh` at `avg_cost`.
// With stock on hand, the value in stock plus the value received over the new quantity; into stock at or below
// zero, the receipt's own cost (value ÷ qty): units that refill stock already issued below zero carry no value of
// their own to average with. Never negative, never unbounded: nullopt when qty is not above zero or the result
// would be negative or not finite, so each caller refuses with its own message.
std::optional<double> average_cost_after_receipt(double qoh, double avg_cost, double qty, double value);

// A receipt into stock below zero re-prices the units that were issued below zero at the receipt's cost, so the
// stock's carried value moves by other than the value received. Posts that difference (carried value after less
// carried value before less `received_value`) against cost of sales, so the inventory account keeps equal to the
// stock value; nothing when the stock was not below zero. Runs in the caller's savepoint.
void settle_receipt_below_zero(SQLite::Database& db, const std::string& part_id, double qoh_before,
                               double avg_before, double qoh_after, double avg_after, double received_value);

}  // namespace plixa
