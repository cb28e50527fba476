#include "core/ledger/aging_buckets.h"

#include <SQLiteCpp/Statement.h>

#include "core/platform/database.h"
#include "core/util/money.h"

namespace plixa {

std::string aging_condition(size_t index, const AgedSource& source) {
  std::string condition = kAgingBuckets[index].condition;
  if (index > 0) return source.owed ? std::string("(") + source.owed + ") AND " + condition : condition;
  if (source.undated == Undated::Current) condition += " OR due_date IS NULL";
  if (source.owed) condition += std::string(" OR NOT (") + source.owed + ")";
  return condition == kAgingBuckets[0].condition ? condition : "(" + condition + ")";
}

namespace {

// The rows of `table` that `open_rows` selects as a FROM clause of two columns, read in one pass in the table's
// order: `bucket`, the index in kAgingBuckets of the bucket the row falls in (the conditions exclude one another,
// so it is the first that holds; NULL for none), and its balance_due. Each condition is then tested once for a
// row, however many sums are taken over the buckets; the OFFSET keeps SQLite from folding it into the outer query,
// which would test them again for each sum.
std::string aged_rows(const AgedSource& source) {
  std::string bucket = "CASE";
  for (size_t i = 0; i < kAgingBuckets.size(); ++i)
    bucket += " WHEN " + aging_condition(i, source) + " THEN " + std::to_string(i);
  return "(SELECT " + bucket + " END AS bucket, balance_due FROM " + source.table + " WHERE " + source.open_rows +
         " LIMIT -1 OFFSET 0)";
}

}  // namespace

std::vector<AgingBucket> age_balances(SQLite::Database& db, const AgedSource& source, const std::string& as_of) {
  std::string sql = "SELECT ";
  for (size_t i = 0; i < kAgingBuckets.size(); ++i) {
    const std::string is = "bucket = " + std::to_string(i);
    if (i > 0) sql += ", ";
    sql += "COUNT(CASE WHEN " + is + " THEN 1 END), COALESCE(SUM(CASE WHEN " + is + " THEN balance_due END), 0)";
  }
  sql += " FROM " + aged_rows(source);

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
