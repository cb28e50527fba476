#include "core/ledger/aging_buckets.h"

#include <SQLiteCpp/Statement.h>

#include "core/platform/bind.h"
#include "core/platform/database.h"
#include "core/platform/row_reading.h"
#include "core/util/error.h"
#include "core/util/money.h"

namespace plixa {
namespace {

// The bucket's condition on due_date; the undated rows join "Current" when the source counts them there.
std::string bucket_condition(size_t index, Undated undated) {
  std::string condition = kAgingBuckets[index].condition;
  if (index == 0 && undated == Undated::Current) condition = "(" + condition + " OR due_date IS NULL)";
  return condition;
}

// Whether the rows meeting `condition` (on due_date against ?1) are at least a tenth of the table's rows, its
// largest rowid taken for their number: counted in the due-date index, and no further than that tenth.
bool large_share(SQLite::Database& db, const std::string& table, const std::string& condition,
                 const std::string& as_of) {
  SQLite::Statement rows(db, "SELECT COALESCE(MAX(rowid), 0) FROM " + table);
  rows.executeStep();
  const int64_t tenth = rows.getColumn(0).getInt64() / 10;
  SQLite::Statement st(db, "SELECT COUNT(*) FROM (SELECT 1 FROM " + table + " WHERE " + condition + " LIMIT ?2)");
  st.bind(1, as_of);
  st.bind(2, tenth);
  st.executeStep();
  return st.getColumn(0).getInt64() >= tenth;
}

}  // namespace

std::vector<AgingBucket> age_balances(SQLite::Database& db, const AgedSource& source, const std::string& as_of) {
  std::string sql = "SELECT ";
  for (size_t i = 0; i < kAgingBuckets.size(); ++i) {
    const std::string condition = bucket_condition(i, source.undated);
    if (i > 0) sql += ", ";
    sql += "COUNT(CASE WHEN " + condition + " THEN 1 END), COALESCE(SUM(CASE WHEN " + condition +
           " THEN balance_due END), 0)";
  }
  sql += std::string(" FROM ") + source.table + " WHERE " + source.open_rows;

  SQLite::Statement st(db, sql);
  st.bind(1, as_of);
  st.executeStep();
  std::vector<AgingBucket> out;
  for (size_t i = 0; i < kAgingBuckets.size(); ++i)
    out.push_back(AgingBucket{kAgingBuckets[i].label, st.getColumn(static_cast<int>(2 * i)).getInt64(),
                              round_cents(st.getColumn(static_cast<int>(2 * i + 1)).getDouble())});
  return out;
}

void aged_documents(SQLite::Database& db, const AgedSource& source, const std::string& as_of, const std::string& bucket,
                    const std::function<void(const AgedDocument&)>& each) {
  size_t index = 0;
  while (index < kAgingBuckets.size() && bucket != kAgingBuckets[index].label) ++index;
  if (index == kAgingBuckets.size()) throw Error("Unknown aging bucket: " + bucket);

  // The rows are picked by the very conditions the buckets count, then named. A bucket that holds a large share
  // of the table (most often the oldest one) is picked in one pass over the table, where the due-date index would
  // add a lookup of each row; a small one through that index.
  const std::string table = source.table;
  const std::string number = std::string("d.") + source.number_column;
  const std::string condition = bucket_condition(index, source.undated);
  const std::string rows = "(" + std::string(source.open_rows) + ") AND " + condition;
  const bool through = large_share(db, table, condition, as_of);
  const std::string from = through ? "(SELECT * FROM " + table + " NOT INDEXED WHERE " + rows + ") d" : table + " d";
  const std::string where = through ? "" : " WHERE d.rowid IN (SELECT rowid FROM " + table + " WHERE " + rows + ")";
  const std::string sql = "SELECT d.id, " + number +
                          ", COALESCE(p.name, ''), d.due_date, "
                          "MAX(0, CAST(julianday(?1) - julianday(d.due_date) AS INTEGER)), d.balance_due FROM " +
                          from + " LEFT JOIN " + source.party_table + " p ON p.id = d." + source.party_key + where +
                          " ORDER BY d.due_date IS NULL, d.due_date, " + number;
  MappedRead mapped(db);
  SQLite::Statement st(db, sql);
  st.bind(1, as_of);
  while (st.executeStep()) {
    AgedDocument d{required_text(st, 0),        required_text(st, 1), required_text(st, 2),
                   opt_column(st.getColumn(3)), std::nullopt,         round_cents(st.getColumn(5).getDouble())};
    if (!st.getColumn(4).isNull()) d.days_past_due = st.getColumn(4).getInt64();
    each(d);
  }
}

}  // namespace plixa
