#include "core/util/money.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

#include "core/util/error.h"

namespace plixa {

double round_cents(double amount) {
  // An amount out of range stays as it is, finite, for the range check to name (scaling it could overflow).
  if (!std::isfinite(amount) || std::fabs(amount) >= kAmountLimit) return amount;
  // Scale with a tiny nudge so values such as 1.005 (stored as 1.00499999...) round as written.
  double scaled = amount * 100.0;
  double nudged = scaled + (scaled >= 0 ? 1e-7 : -1e-7);
  double r = std::round(nudged);
  if (r == 0.0) r = 0.0;  // no negative zero
  return r / 100.0;
}

std::optional<double> round_cents(const std::optional<double>& amount) {
  if (!amount) return std::nullopt;
  return round_cents(*amount);
}

void require_amount_in_range(double amount) {
  if (!std::isfinite(amount) || std::fabs(amount) >= kAmountLimit) throw Error("Amount out of range");
}

bool is_settled(double balance) { return std::fabs(balance) < kBalanceTolerance; }

bool qty_at_least(double have, double need) { return have + kQtyTolerance * (1.0 + std::fabs(need)) >= need; }

bool qty_equal(double a, double b) { return std::fabs(a - b) <= kQtyTolerance * (1.0 + std::fabs(a) + std::fabs(b)); }

std::string format_number(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  // Fixed notation without a precision is the shortest text that round-trips; the largest double needs 309 digits.
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  return std::string(buf, res.ptr);
}

std::string format_2dp(double value) { return fmt::format("{:.2f}", value); }

}  // namespace plixa
