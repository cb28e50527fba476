#pragma once

namespace plixa {

// Every stored money value goes through here: cents, half away from zero.
double round_cents(double amount);

// A balance counts as settled below half a cent.
constexpr double kBalanceTolerance = 0.005;
bool is_settled(double balance);

// Quantities compare with a small tolerance, so 0.7 + 0.1 covers an issue of 0.8.
constexpr double kQtyTolerance = 1e-9;
bool qty_at_least(double have, double need);
bool qty_equal(double a, double b);

}  // namespace plixa
