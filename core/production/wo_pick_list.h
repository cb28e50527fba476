// The pick list of a work order: what its BOM's lines call for, one level deep, for the quantity still to be
// produced, against the stock on hand. Nothing here writes; the components are issued by production reports.
#pragma once
#include <SQLiteCpp/Database.h>

#include <optional>
#include <string>
#include <vector>

namespace plixa {

struct PickListLine {
  std::string component_part_id;
  std::string part_number;
  std::optional<std::string> description;
  double qty_required = 0.0;
  double qoh = 0.0;
  double shortfall = 0.0;  // what the stock lacks, never below 0
};

// One line per BOM line (a sub-assembly is listed as itself, a component on two lines twice), by part number.
// The quantity still to produce is the full quantity unless the work order is in progress, when what its
// production reports hold is taken off. "Work order not found" when its row cannot be read.
std::vector<PickListLine> get_wo_pick_list(SQLite::Database& db, const std::string& wo_id);

}  // namespace plixa
