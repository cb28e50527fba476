#include "core/ledger/aging_buckets.h"

#include <SQLiteCpp/Statement.h>

#include "core/util/money.h"

namespace plixa {

std::vector<AgingBucket> age_balances(SQLite::Database& db, const std::string& from_where, const std::string& as_of,
                                      Undated undated) {
  std::string sql = "SELECT ";
  for (size_t i = 0; i < kAgingBuckets.size(); ++i) {
    std::string condition = kAgingBuckets[i].condition;
    if (i == 0 && undated == Undated::Current) condition = "(" + condition + " OR due_date IS NULL)";
    if (i > 0) sql += ", ";
    sql += "COUNT(CASE WHEN " + condition + " THEN 1 END), COALESCE(SUM(CASE WHEN " + condition +
           " THEN balance_due END), 0)";
  }
  sql += " " + from_where;

  SQLite::Statement st(db, sql);
  st.bind(1, as_of);
  st.executeStep();
  std::vector<AgingBucket> out;
  for (size_t i = 0; i < kAgingBuckets.size(); ++i)
    out.push_back(AgingBucket{kAgingBuckets[i].label, st.getColumn(static_cast<int>(2 * i)).getInt64(),
                              round_cents(st.getColumn(static_cast<int>(2 * i + 1)).getDouble())});
  return out;
}

}  // namespace plixa
