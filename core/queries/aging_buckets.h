// The five aging buckets that receivables and payables share: how many whole days past its due date a
// document is, as of a date. Each condition compares `due_date` ("YYYY-MM-DD" text) with the as-of date bound as
// parameter ?1, so due today is current, due yesterday 1 day past due and due 30 days ago still in 1-30.
#pragma once
#include <array>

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

}  // namespace plixa
