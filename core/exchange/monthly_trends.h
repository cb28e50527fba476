// Revenue, costs and payments received, month by month.
#pragma once
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <string>
#include <vector>

namespace plixa {

struct MonthlyTrend {
  std::string month;  // "YYYY-MM"
  double revenue = 0.0;
  double costs = 0.0;
  double payments_received = 0.0;
};

// The `months` calendar months up to and including the month of `today` ("YYYY-MM-DD"), oldest first, one row
// each: revenue of the sales orders created in the month (drafts and cancelled orders left out), costs of the
// purchase orders to vendors created in it, and the customer payments received in it less those reversed in it.
std::vector<MonthlyTrend> monthly_trends(SQLite::Database& db, int64_t months, const std::string& today);

}  // namespace plixa
