// What is owed to vendors, by how far past the due date the unpaid bills are.
#pragma once
#include <SQLiteCpp/Database.h>

#include <string>
#include <vector>

#include "core/ledger/aging_buckets.h"

namespace plixa {

// Always the five buckets in that order, empty ones included. A bill counts while it has a positive balance, is
// not void and has a due date; `as_of` is "YYYY-MM-DD" (the command passes today's UTC date).
std::vector<AgingBucket> ap_aging(SQLite::Database& db, const std::string& as_of);

// The bills of one of those buckets, by its label, with their vendors' names.
void ap_aging_bills(SQLite::Database& db, const std::string& as_of, const std::string& bucket,
                    const std::function<void(const AgedDocument&)>& each);

}  // namespace plixa
