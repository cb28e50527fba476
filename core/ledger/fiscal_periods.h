// Fiscal periods: one row per calendar month somebody has touched, open or locked. The posting engine enforces
// the lock; a month without a row is open.
#pragma once
#include <SQLiteCpp/Database.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plixa {

struct FiscalPeriod {
  std::string id;
  int32_t year = 0;
  int32_t month = 0;
  bool is_locked = false;
  std::optional<std::string> closed_at;  // RFC 3339 UTC time of the last lock, while locked
};

// Every recorded month, newest first. Rows that cannot be read are left out.
std::vector<FiscalPeriod> list_fiscal_periods(SQLite::Database& db);

// Opens (lock false) or locks the month, creating its row when needed, and records the change in the audit log
// under `user_id` (none for the local user). Error("Invalid fiscal year or month") outside 1..9999 / 1..12.
FiscalPeriod set_period_lock(SQLite::Database& db, int64_t year, int64_t month, bool lock,
                             const std::optional<std::string>& user_id);

}  // namespace plixa
