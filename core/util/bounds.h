// The bounds every value a write command takes is held to, one rule for each kind of value:
//   numbers (money, quantities, hours, rates)  finite and smaller in size than kAmountLimit, the largest amount
//                                              the ledger still posts to the cent:
//                                              "Amount must be greater than -10000000000000 and less than
//                                              10000000000000"
//   texts                                      at most kMaxTextChars characters (a request key
//                                              kMaxRequestKeyChars): "Notes must be at most 10000 characters"
//   dates (a key that names a date)            a real calendar date from kEarliestDate to kLatestDate:
//                                              "Due date must be a valid YYYY-MM-DD date"; an empty date is no date
// The argument readers apply them to every value a write command reads, naming the field by its key ("due_date"
// and "dueDate" read "Due date"). A value out of bounds does not stop the command at once: the command's own
// checks answer first, and when they pass, the refusal of the bound is the answer and nothing is written (see
// BoundsWatch). Products and sums a command computes from such values (qty x price, hours x rate, accumulated
// hours, document totals) are held to the same limit where they are computed, with check_sum.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace plixa {

inline constexpr size_t kMaxRequestKeyChars = 200;

std::string field_label(std::string_view key);
bool is_date_key(std::string_view key);

// The refusal for a value out of bounds, or none. `key` is the argument's key; with `dates` false a key that
// names a date holds a text like any other.
std::optional<std::string> number_out_of_bounds(std::string_view key, double value);
std::optional<std::string> text_out_of_bounds(std::string_view key, std::string_view value, bool dates = true);

// A computed amount: refused with `refusal` when it is not finite or not below kAmountLimit in size.
double check_sum(std::string_view refusal, double value);

// The bounds of one write command, on the thread that runs it. The readers hand it the first value out of
// bounds (note_out_of_bounds); the database lock then runs the command inside a transaction it rolls back, and
// the dispatcher answers the refusal unless the command refused on its own first. A value read while the
// database is already held outside such a transaction is refused at once, so nothing is ever written with it.
class BoundsWatch {
 public:
  // `dates`: whether the keys that name a date hold calendar dates (the production board's are the planner's
  // own words).
  explicit BoundsWatch(bool dates = true);
  ~BoundsWatch();
  BoundsWatch(const BoundsWatch&) = delete;
  BoundsWatch& operator=(const BoundsWatch&) = delete;

  const std::optional<std::string>& refusal() const { return refusal_; }
  bool dates() const { return dates_; }
  // Set by the database lock while it is held without the rolled-back transaction.
  bool holding_database = false;

 private:
  friend void note_out_of_bounds(std::string refusal);
  std::optional<std::string> refusal_;
  bool dates_;
  BoundsWatch* outer_;
};

// This thread's watch, or none (a command that only reads, or work outside the dispatcher).
BoundsWatch* bounds_watch();
// The refusal of a value out of bounds: kept for the watch, thrown when the database is held unguarded, ignored
// when no write command is running.
void note_out_of_bounds(std::string refusal);
// Whether the running write command is to be refused for a value out of bounds (its writes are being undone).
bool refused_for_bounds();

}  // namespace plixa
