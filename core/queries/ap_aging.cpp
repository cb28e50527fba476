/*
 * Builds one aggregate query over vendor_bills from the shared bucket conditions and turns its
 * single row into a list in kAgingBuckets order.
 */
#include "core/queries/ap_aging.h"

#include <SQLiteCpp/Statement.h>

#include "core/queries/aging_buckets.h"

namespace plixa {

std::vector<AgingBucket> ap_aging(SQLite::Database& db, const std::string& as_of) {
  // One statement, so the five buckets are read from the same state of the bills.
  std::string sql = "SELECT ";
  for (const AgingBucketRange& b : kAgingBuckets) {
    // "SELECT " is 7 characters long, so only the first bucket goes without a leading comma.
    if (sql.size() > 7) sql += ", ";
    sql += std::string("COUNT(CASE WHEN ") + b.condition + " THEN 1 END), COALESCE(SUM(CASE WHEN " + b.condition +
           " THEN balance_due END), 0)";
  }
  sql += " FROM vendor_bills WHERE balance_due > 0 AND status != 'void' AND due_date IS NOT NULL";

  SQLite::Statement st(db, sql);
  st.bind(1, as_of);
  st.executeStep();
  std::vector<AgingBucket> out;
  // Bucket i owns columns 2i and 2i+1: "31-60 days" is i = 2, its count column 4, its sum column
  // 5.
  for (size_t i = 0; i < kAgingBuckets.size(); ++i)
    out.push_back(AgingBucket{kAgingBuckets[i].label, st.getColumn(static_cast<int>(2 * i)).getInt64(),
                              st.getColumn(static_cast<int>(2 * i + 1)).getDouble()});
  return out;
}

}  // namespace plixa
