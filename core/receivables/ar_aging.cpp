#include "core/receivables/ar_aging.h"

#include <SQLiteCpp/Statement.h>

#include "core/ledger/aging_buckets.h"
#include "core/platform/database.h"
#include "core/util/money.h"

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
  sql += " FROM invoices WHERE balance_due > 0 AND status NOT IN ('draft', 'void', 'credit')";

  MappedRead mapped(db);
  SQLite::Statement st(db, sql);
  st.bind(1, as_of);
  st.executeStep();
  const auto money = [&](int i) { return round_cents(st.getColumn(i).getDouble()); };
  return ArAgingSummary{money(0), st.getColumn(1).getInt64(), money(2), money(3), money(4), money(5), money(6)};
}

namespace {

constexpr AgedSource kReceivables{"invoices", "invoice_number", "customers", "customer_id",
                                  "balance_due > 0 AND LOWER(status) NOT IN ('draft','paid','void','credit')",
                                  Undated::Current};

}  // namespace

std::vector<AgingBucket> ar_aging_buckets(SQLite::Database& db, const std::string& as_of) {
  return age_balances(db, kReceivables, as_of);
}

void ar_aging_invoices(SQLite::Database& db, const std::string& as_of, const std::string& bucket,
                       const std::function<void(const AgedDocument&)>& each) {
  aged_documents(db, kReceivables, as_of, bucket, each);
}

}  // namespace plixa
