// One account's journal lines in date order with a running balance on the account's normal side.
#pragma once
#include <SQLiteCpp/Database.h>

#include <functional>
#include <optional>
#include <string>

namespace plixa {

struct RegisterLine {
  std::string entry_number;
  std::string entry_date;
  std::string description;  // the entry's description
  double debit = 0.0;
  double credit = 0.0;
  double running_balance = 0.0;  // after this line
};

// Active and deactivated accounts alike; Error("Account not found") for an unknown id. Bounds are optional and
// inclusive, compared as text. The running balance starts at 0 at the first line shown (no opening balance).
// Each line is handed to `each` in order, a date's lines as soon as that date has been read (a year of the cash
// account is tens of thousands of lines, which the caller writes out without holding them all).
void account_register(SQLite::Database& db, const std::string& account_id, const std::optional<std::string>& from,
                      const std::optional<std::string>& to, const std::function<void(RegisterLine&)>& each);

}  // namespace plixa
