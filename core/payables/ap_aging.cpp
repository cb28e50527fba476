/*
 * Feeds one description of the unpaid vendor bills to the shared aging code, so bucket totals and
 * bill listings work from the same table and filter.
 */
#include "core/payables/ap_aging.h"

namespace plixa {

namespace {

// In SQL a NULL balance or status also fails this filter.
constexpr AgedSource kPayables{"vendor_bills",
                               "bill_number",
                               "vendors",
                               "vendor_id",
                               "balance_due > 0 AND status != 'void' AND due_date IS NOT NULL",
                               Undated::Left};

}  // namespace

std::vector<AgingBucket> ap_aging(SQLite::Database& db, const std::string& as_of) {
  return age_balances(db, kPayables, as_of);
}

void ap_aging_bills(SQLite::Database& db, const std::string& as_of, const std::string& bucket,
                    const std::function<void(const AgedDocument&)>& each) {
  aged_documents(db, kPayables, as_of, bucket, each);
}

}  // namespace plixa
