// Material shortages of one work order: how much of each bought-in component is still needed to finish the
// quantity not yet produced, against the stock there is for it. Sub-assembly stock on hand is used before
// the sub-assembly's own BOM is needed. Nothing here writes.
#pragma once
#include <SQLiteCpp/Database.h>

#include <optional>
#include <string>
#include <vector>

namespace plixa {

struct MaterialShortage {
  std::string part_id;
  std::string part_number;
  double required_qty = 0.0;  // stock units, over every line at any level where the part is a plain component
  double qoh = 0.0;           // its stock, or what sub-assembly netting left of it
  double shortage = 0.0;      // required_qty - qoh, above 0
  std::optional<std::string> preferred_vendor_id;
  std::optional<std::string> preferred_vendor_name;
};

// The distinct BOM lines one analysis may walk.
inline constexpr size_t kMaxShortageLines = 100000;

// Rows by part number (byte order). The remaining quantity is the work order's quantity less all its reported
// units, whatever its status. Each BOM below the work order's is walked once, for the sum of what its parents
// need of it after their stock, so the cost follows the distinct BOMs and lines, not the paths through them.
// Fails with "Work order not found", the structure check's refusals, "Invalid BOM quantity or yield",
// "Invalid BOM component quantity", the size bound's message or the database's text.
std::vector<MaterialShortage> compute_material_shortages(SQLite::Database& db, const std::string& wo_id);

}  // namespace plixa
