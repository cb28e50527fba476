#include "core/receivables/ar_aging.h"

#include <SQLiteCpp/Statement.h>

#include "core/ledger/aging_buckets.h"

namespace plixa {

ArAgingSummary ar_aging_summary(SQLite::Database& db, const std::string& as_of) {
  // Past due: the shared buckets after "Current"; not yet due also takes the invoices without a due date.
  std::string sql =
      "SELECT "
      "COALESCE(SUM(CASE WHEN due_date < ?1 THEN balance_due END), 0), "
      "COUNT(CASE WHEN due_date < ?1 THEN 1 END), "
      "COALESCE(SUM(CASE WHEN due_date >= ?1 OR due_date IS NULL THEN balance_due END), 0)";
  for (size_t i = 1; i < kAgingBuckets.size(); ++i)
    sql += std::string(", COALESCE(SUM(CASE WHEN ") + kAgingBuckets[i].condition + " THEN balance_due END), 0)";
  sql += " FROM invoices WHERE balance_due > 0 AND status NOT IN ('void', 'credit')";

  SQLite::Statement st(db, sql);
  st.bind(1, as_of);
  st.executeStep();
  return ArAgingSummary{st.getColumn(0).getDouble(), st.getColumn(1).getInt64(),  st.getColumn(2).getDouble(),
                        st.getColumn(3).getDouble(), st.getColumn(4).getDouble(), st.getColumn(5).getDouble(),
                        st.getColumn(6).getDouble()};
}

std::vector<AgingBucket> ar_aging_buckets(SQLite::Database& db, const std::string& as_of) {
  return age_balances(db, "FROM invoices WHERE balance_due > 0 AND LOWER(status) NOT IN ('paid','void','credit')",
                      as_of, Undated::Current);
}

}  // namespace plixa
