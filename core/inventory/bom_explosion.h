// The multi-level explosion of a BOM through its lines' sub-assembly links.
// Lines are listed depth first, each line before the lines of the BOM it links; quantities and costs
// carry down the levels. A BOM met again on its own path is a cycle. Nothing here writes.
#pragma once
#include <SQLiteCpp/Database.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plixa {

struct BomSubstitute {
  std::string id;
  std::string part_id;
  std::string part_number;
  std::optional<std::string> description;
  double conversion_factor = 1.0;
  int64_t priority = 1;
  double qoh = 0.0;
};

// What every row of one distinct BOM line carries, however many paths through the structure list it.
struct BomTreeLine {
  std::string bom_id;
  std::string bom_number;
  std::string part_id;
  std::string part_number;
  std::optional<std::string> description;
  double qty_per_parent = 0.0;
  double unit_cost = 0.0;
  bool has_sub_bom = false;
  std::vector<BomSubstitute> substitutes;
};

// One row of the flat list: a path to a line, with what that path makes of it.
struct BomTreeRow {
  int32_t level = 0;
  uint32_t line = 0;  // index into BomTree::lines
  double extended_qty = 0.0;
  double extended_cost = 0.0;
};

struct BomTree {
  std::vector<BomTreeLine> lines;  // each distinct line once
  std::vector<BomTreeRow> rows;    // depth first
};

struct MaterialRequirement {
  std::string part_id;
  std::string part_number;
  std::optional<std::string> description;
  double total_qty = 0.0;
  double unit_cost = 0.0;
  double total_cost = 0.0;
  double qoh = 0.0;
  double shortage = 0.0;
};

// Bounds that keep any stored structure from holding the database for long: the levels of sub-assemblies
// below a BOM, and the lines one flat explosion may list (a sub-assembly linked from n places is listed n times).
inline constexpr int kMaxBomLevels = 64;
inline constexpr size_t kMaxExplodedLines = 100000;

// The substitutes of one line by priority; none for an unknown line.
std::vector<BomSubstitute> list_line_substitutes(SQLite::Database& db, const std::string& bom_line_id);

// The flat multi-level list (level 0 = the BOM's own lines, per batch of it); the rows of a line listed on
// many paths share its texts and substitutes. Fails with
// "Circular BOM reference detected: {id}", "BOM not found: {id}", "BOM yield must be positive",
// "Query returned no rows" (a link to no BOM), or the depth or size bound's message.
BomTree explode_bom_lines(SQLite::Database& db, const std::string& bom_id);

// The same checks as explode_bom_lines, without listing the lines (its cost grows with the distinct BOMs
// and lines, not with the paths through them). The BOMs of a structure that passed are kept with the connection
// while the database stays unchanged, outside write transactions: a later check stops at them instead of
// reading them again, so analysing many work orders checks each BOM once.
void check_bom_structure(SQLite::Database& db, const std::string& bom_id);

// Per-part requirements for building `build_qty` units of the BOM's output, with quantity on hand and
// shortage, in byte order of part numbers. Sub-assembly lines count only through their own BOM's lines.
std::vector<MaterialRequirement> explode_bom(SQLite::Database& db, const std::string& bom_id, double build_qty);

}  // namespace plixa
