// What still depends on a customer, vendor or part before it is deactivated. The checks only warn: they
// never refuse the deactivation and never write.
#pragma once
#include <SQLiteCpp/Database.h>

#include <string>
#include <vector>

namespace plixa {

struct SafetyCheckResult {
  std::vector<std::string> warnings;  // one sentence per non-zero count, in the order of the counts
  bool blocking = false;              // always false: the page lets the user confirm whatever the warnings say
};

// Open sales orders, then unpaid invoices of the customer.
SafetyCheckResult check_customer_safety(SQLite::Database& db, const std::string& customer_id);

// Open purchase orders, then unpaid vendor bills of the vendor.
SafetyCheckResult check_vendor_safety(SQLite::Database& db, const std::string& vendor_id);

// Active work orders making the part, BOM lines using it, then its lines on open purchase orders.
SafetyCheckResult check_part_safety(SQLite::Database& db, const std::string& part_id);

}  // namespace plixa
