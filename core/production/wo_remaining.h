// What a work order still has to produce: its quantity less the units its production reports hold (good,
// scrap and rework alike), never below 0.
#pragma once
#include <SQLiteCpp/Database.h>

#include <string>

namespace plixa {

struct WorkOrderRemaining {
  std::string bom_id;
  double qty = 0.0;
};

enum class ReportsCount { Always, WhileInProgress };

// With WhileInProgress a work order in any other status gives its full quantity. "Work order not found" when
// its row cannot be read.
WorkOrderRemaining remaining_to_produce(SQLite::Database& db, const std::string& wo_id, ReportsCount reports);

}  // namespace plixa
