// The five aging buckets that receivables and payables share: how many whole days past its due date a
// document is, as of a date. Each condition compares `due_date` ("YYYY-MM-DD" text) with the as-of date bound as
// parameter ?1, so due today is current, due yesterday 1 day past due and due 30 days ago still in 1-30.
#pragma once
#include <SQLiteCpp/Database.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace plixa {

struct AgingBucketRange {
  const char* label;
  const char* condition;  // SQL on due_date against ?1
};

inline constexpr std::array<AgingBucketRange, 5> kAgingBuckets{{
    {"Current", "due_date >= ?1"},
    {"1-30 days", "due_date < ?1 AND due_date >= date(?1, '-30 days')"},
    {"31-60 days", "due_date < date(?1, '-30 days') AND due_date >= date(?1, '-60 days')"},
    {"61-90 days", "due_date < date(?1, '-60 days') AND due_date >= date(?1, '-90 days')"},
    {"90+ days", "due_date < date(?1, '-90 days')"},
}};

// One row of an aging report.
struct AgingBucket {
  std::string bucket;  // "Current", "1-30 days", "31-60 days", "61-90 days", "90+ days"
  int64_t count = 0;
  double total = 0.0;  // Σ balance_due
};

enum class Undated { Current, Left };

// The five buckets in that order, empty ones included, of the rows that `from_where` ("FROM table WHERE ...",
// fixed SQL without parameters) selects, each row counted with its `balance_due`. One statement, so the buckets
// are read from one state of the table. A row without a due date counts as current or is left out.
std::vector<AgingBucket> age_balances(SQLite::Database& db, const std::string& from_where, const std::string& as_of,
                                      Undated undated);

}  // namespace plixa
