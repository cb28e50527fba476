// The seeded table of payment terms, as a list only: due dates come from the customer's terms text.
#pragma once
#include <SQLiteCpp/Database.h>

#include <string>
#include <vector>

namespace plixa {

struct PaymentTerm {
  std::string id;
  std::string name;
  int net_days = 0;
  double discount_percent = 0.0;
  int discount_days = 0;
  bool is_default = false;
};

// Shortest terms first; unreadable rows are left out.
std::vector<PaymentTerm> list_payment_terms(SQLite::Database& db);

}  // namespace plixa
