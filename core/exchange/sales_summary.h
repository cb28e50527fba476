// The sales of a date range with the ten best customers.
#pragma once
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plixa {

struct TopCustomer {
  std::string customer_name;
  int64_t order_count = 0;
  double total_revenue = 0.0;
};

struct SalesSummary {
  int64_t total_orders = 0;
  double total_revenue = 0.0;
  std::vector<TopCustomer> top_customers;  // at most ten, highest revenue first
};

// Sales orders created within the bounds, cancelled ones left out (they are not revenue). A bound is compared with
// `created_at` as text; a "YYYY-MM-DD" `to` takes in the whole of that day.
SalesSummary sales_summary(SQLite::Database& db, const std::optional<std::string>& from,
                           const std::optional<std::string>& to);

}  // namespace plixa
