#include "core/ledger/aging_buckets.h"

#include <SQLiteCpp/Statement.h>

#include "core/platform/database.h"
#include "core/util/money.h"

namespace plixa {

std::string aging_condition(size_t index, Undated undated) {
  std::string condition = kAgingBuckets[index].condition;
  if (index == 0 && undated == Undated::Current) condition = "(" + condition + " OR due_date IS NULL)";
  return condition;
}

std::vector<AgingBucket> age_balances(SQLite::Database& db, const AgedSource& source, const std::string& as_of) {
  std::string sql = "SELECT ";
  for (size_t i = 0; i < kAgingBuckets.size(); ++i) {
    const std::string condition = aging_condition(i, source.undated);
    if (i > 0) sql += ", ";
    sql += "COUNT(CASE WHEN " + condition + " THEN 1 END), COALESCE(SUM(CASE WHEN " + condition +
           " THEN balance_due END), 0)";
  }
  sql += std::string(" FROM ") + source.table + " WHERE " + source.open_rows;

  MappedRead mapped(db);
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
