#include "core/receivables/ar_aging.h"

#include "core/ledger/aging_buckets.h"
#include "core/ledger/open_receivables.h"
#include "core/util/money.h"

namespace plixa {

namespace {

// The open invoices as the receivables account carries them; undated ones and credits are current.
const AgedSource& receivables() {
  static const std::string open_rows = open_invoice_condition();
  static const AgedSource source{"invoices",        "invoice_number", "customers", "customer_id",
                                 open_rows.c_str(), Undated::Current, kOwed};
  return source;
}

}  // namespace

ArAgingSummary ar_aging_summary(SQLite::Database& db, const std::string& as_of) {
  // The summary is the buckets of the aging report: past due is every bucket after "Current".
  const std::vector<AgingBucket> buckets = age_balances(db, receivables(), as_of);
  ArAgingSummary s;
  s.aging_current = buckets[0].total;
  s.aging_1_30 = buckets[1].total;
  s.aging_31_60 = buckets[2].total;
  s.aging_61_90 = buckets[3].total;
  s.aging_90_plus = buckets[4].total;
  double overdue = 0.0;
  for (size_t i = 1; i < buckets.size(); ++i) {
    overdue += buckets[i].total;
    s.overdue_count += buckets[i].count;
  }
  s.total_overdue = round_cents(overdue);
  return s;
}

std::vector<AgingBucket> ar_aging_buckets(SQLite::Database& db, const std::string& as_of) {
  return age_balances(db, receivables(), as_of);
}

void ar_aging_invoices(SQLite::Database& db, const std::string& as_of, const std::string& bucket,
                       const std::function<void(const AgedDocument&)>& each) {
  aged_documents(db, receivables(), as_of, bucket, each);
}

}  // namespace plixa
