// What is owed to vendors, by how far past the due date the unpaid bills are.
#pragma once
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <string>
#include <vector>

namespace plixa {

struct AgingBucket {
  std::string bucket;  // "Current", "1-30 days", "31-60 days", "61-90 days", "90+ days"
  int64_t count = 0;
  double total = 0.0;  // Σ balance_due
};

// Always the five buckets in that order, empty ones included. A bill counts while it has a positive balance, is
// not void and has a due date; `as_of` is "YYYY-MM-DD" (the command passes today's UTC date).
std::vector<AgingBucket> ap_aging(SQLite::Database& db, const std::string& as_of);

}  // namespace plixa
