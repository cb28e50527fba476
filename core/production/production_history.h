// The production reports of one work order, oldest first, with what became of the units held for rework.
#pragma once
#include <SQLiteCpp/Database.h>

#include <string>
#include <vector>

namespace plixa {

struct ProductionHistoryLine {
  std::string id;
  double good = 0.0;
  double scrap = 0.0;
  double rework = 0.0;
  std::string reason;
  std::string date;             // the report's created_at as stored (UTC)
  double held = 0.0;            // rework units not yet resolved; slightly below 0 after a disposition in tolerance
  double recovered_good = 0.0;  // resolved units that came out good
  double rework_scrap = 0.0;    // resolved units scrapped
};

// An unknown work order, or one without reports, has an empty history.
std::vector<ProductionHistoryLine> production_history(SQLite::Database& db, const std::string& wo_id);

}  // namespace plixa
