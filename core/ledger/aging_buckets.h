// The five aging buckets that receivables and payables share: how many whole days past its due date a
// document is, as of a date. Each condition compares `due_date` ("YYYY-MM-DD" text) with the as-of date bound as
// parameter ?1, so due today is current, due yesterday 1 day past due and due 30 days ago still in 1-30.
#pragma once
#include <SQLiteCpp/Database.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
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

// What is aged: the documents of `table` that `open_rows` (fixed SQL on its columns, without parameters)
// selects, each counted with its `balance_due`, numbered by `number_column` and owed to or by the row of
// `party_table` that `party_key` names. A row without a due date counts as current or is left out. A row that
// `owed` (SQL on its columns, or none for every row) does not select is never past due and counts as current.
struct AgedSource {
  const char* table;
  const char* number_column;
  const char* party_table;
  const char* party_key;
  const char* open_rows;
  Undated undated;
  const char* owed = nullptr;
};

// One document of a bucket, as the aging screens list it.
struct AgedDocument {
  std::string id;
  std::string number;
  std::string party_name;  // empty when the party's row is gone
  std::optional<std::string> due_date;
  std::optional<int64_t> days_past_due;  // 0 while not yet due; none without a readable due date
  double balance_due = 0.0;
};

// The condition (SQL on due_date against ?1, and on what `source.owed` reads) of the bucket kAgingBuckets[index]
// for `source`: its undated rows as `source.undated` says, the rows it does not owe in "Current".
std::string aging_condition(size_t index, const AgedSource& source);

// The five buckets in that order, empty ones included. One statement, so the buckets are read from one state of
// the table.
std::vector<AgingBucket> age_balances(SQLite::Database& db, const AgedSource& source, const std::string& as_of);

// The documents of the bucket labelled `bucket`, the ones due first first (then by number; undated ones last),
// exactly those its count and total are made of, each handed to `each` in turn once all are read. Error("Unknown aging
// bucket: {bucket}") for any other label, before any document.
void aged_documents(SQLite::Database& db, const AgedSource& source, const std::string& as_of, const std::string& bucket,
                    const std::function<void(const AgedDocument&)>& each);

}  // namespace plixa
