// Money and quantities as every rule of the program treats them: amounts rounded to the cent in one place, the
// largest amount that still holds its cents, the tolerances a balance, an available amount and a quantity are
// compared with, and the number forms messages show.
#pragma once
#include <optional>
#include <string>

namespace plixa {

// Every stored money value goes through here: cents, half away from zero.
double round_cents(double amount);
// The same for an amount that may be absent.
std::optional<double> round_cents(const std::optional<double>& amount);

// Amounts from 10^13 up no longer hold their cents exactly in a double; such amounts, and values that are not
// finite, are refused where money enters.
constexpr double kAmountLimit = 1e13;
// Throws Error("Amount out of range") for such an amount.
void require_amount_in_range(double amount);

// Half a cent: a balance below it counts as settled, a stock value within it of zero counts as none, and a bill
// against an order may go over what is left to bill by up to it.
constexpr double kBalanceTolerance = 0.005;
bool is_settled(double balance);

// A money check against an available amount (credit to refund, amount paid to take back, received value to
// cover bills) lets the caller's side exceed it by this much.
// The same slack holds for a payment against what its bill still owes (the stored balance may hold fractions of a
// cent from before amounts were stored in cents).
constexpr double kAvailableTolerance = 0.001;

// Payments standing on a document (the amount paid on an invoice, the payments not reversed on a bill) up to this
// much count as none.
constexpr double kPaymentTraceTolerance = 0.001;

// Quantities compare with a small tolerance, so 0.7 + 0.1 covers an issue of 0.8.
constexpr double kQtyTolerance = 1e-9;
bool qty_at_least(double have, double need);
bool qty_equal(double a, double b);

// Stored quantities (received, returned, reported, held) compare with this fixed tolerance, so rounding in the
// stored sums neither blocks a limit nor leaves a change of nothing.
constexpr double kStoredQtyTolerance = 0.000001;

// Numbers inside messages: the shortest decimal text that reads back to the same value, never an exponent,
// no trailing ".0" (250 → "250", 0.1 → "0.1", 1e20 → "100000000000000000000").
std::string format_number(double value);

// Two decimals, as money totals appear in messages ("100.00").
std::string format_2dp(double value);

}  // namespace plixa
