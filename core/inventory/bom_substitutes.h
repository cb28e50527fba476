// Alternate parts for a BOM line, and the link from a line to the BOM of its sub-assembly.
#pragma once
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>

namespace plixa {

struct AddBomLineSubstitute {
  std::string bom_line_id;
  std::string substitute_part_id;
  std::optional<double> conversion_factor;  // absent: 1.0
  std::optional<int64_t> priority;          // absent: 1
};

// Checks line, part and factor in that order; returns the new substitute's id.
std::string add_bom_line_substitute(SQLite::Database& db, const AddBomLineSubstitute& input);
void remove_bom_line_substitute(SQLite::Database& db, const std::string& id);
// Sets (or, with no sub_bom_id, clears) the line's sub-assembly BOM. Cycles are stored; the explosion refuses them.
void link_sub_bom(SQLite::Database& db, const std::string& bom_line_id, const std::optional<std::string>& sub_bom_id);

}  // namespace plixa
