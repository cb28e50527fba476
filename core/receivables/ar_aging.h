// What customers owe on open invoices, by how far past the due date they are.
#pragma once
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/ledger/aging_buckets.h"

namespace plixa {

struct ArAgingSummary {
  double total_overdue = 0.0;
  int64_t overdue_count = 0;
  double aging_current = 0.0;  // not yet due, due today, without a due date, or a credit
  double aging_1_30 = 0.0;
  double aging_31_60 = 0.0;
  double aging_61_90 = 0.0;
  double aging_90_plus = 0.0;
};

// The buckets of ar_aging_buckets as one record: what is past due in all, how many invoices, and each bucket's
// total. Due dates are compared as "YYYY-MM-DD" text with `as_of`: due yesterday is 1 day past due, due 30 days
// ago still in 1–30.
ArAgingSummary ar_aging_summary(SQLite::Database& db, const std::string& as_of);

// The five buckets of the receivables, empty ones included: the open invoices of the receivables rule
// (core/ledger/open_receivables.h), so they add up to the receivables account. An invoice without a due date is
// owed all the same and is not past due, so it counts as current; so does a credit memo's negative balance.
std::vector<AgingBucket> ar_aging_buckets(SQLite::Database& db, const std::string& as_of);

// The invoices of one of those buckets, by its label, with their customers' names.
void ar_aging_invoices(SQLite::Database& db, const std::string& as_of, const std::string& bucket,
                       const std::function<void(const AgedDocument&)>& each);

}  // namespace plixa
