#include "core/payables/ap_aging.h"

namespace plixa {

std::vector<AgingBucket> ap_aging(SQLite::Database& db, const std::string& as_of) {
  return age_balances(db, "FROM vendor_bills WHERE balance_due > 0 AND status != 'void' AND due_date IS NOT NULL",
                      as_of, Undated::Left);
}

}  // namespace plixa
