/*
 * Maintains the alternates of a BOM line and the line's optional link to another BOM. The writers
 * look up the rows they refer to first, so an unknown id gives a specific message instead of a
 * constraint failure, and then write with one statement. No cost is recomputed by any of these
 * changes.
 */
#include "core/inventory/bom_substitutes.h"

#include <SQLiteCpp/Statement.h>

#include <cmath>

#include "core/platform/bind.h"
#include "core/util/error.h"
#include "core/util/ids.h"

namespace plixa {

namespace {
// The query must take the id as its one parameter, ?1; a returned row means it exists.
bool row_exists(SQLite::Database& db, const char* sql, const std::string& id) {
  SQLite::Statement st(db, sql);
  st.bind(1, id);
  return st.executeStep();
}
}  // namespace

std::string add_bom_line_substitute(SQLite::Database& db, const AddBomLineSubstitute& input) {
  if (!row_exists(db, "SELECT 1 FROM bom_lines WHERE id = ?1", input.bom_line_id)) throw Error("BOM line not found");
  if (!row_exists(db, "SELECT 1 FROM parts WHERE id = ?1", input.substitute_part_id))
    throw Error("Substitute part not found");
  double factor = input.conversion_factor.value_or(1.0);
  // NaN compares false with everything, so the range test alone would let it through.
  if (!std::isfinite(factor) || factor <= 0.0) throw Error("conversion_factor must be a positive number.");
  std::string id = new_uuid_v4();
  SQLite::Statement st(
      db,
      "INSERT INTO bom_line_substitutes (id, bom_line_id, substitute_part_id, conversion_factor, priority) "
      "VALUES (?1, ?2, ?3, ?4, ?5)");
  st.bind(1, id);
  st.bind(2, input.bom_line_id);
  st.bind(3, input.substitute_part_id);
  st.bind(4, factor);
  st.bind(5, static_cast<int64_t>(input.priority.value_or(1)));
  st.exec();
  return id;
}

void remove_bom_line_substitute(SQLite::Database& db, const std::string& id) {
  SQLite::Statement st(db, "DELETE FROM bom_line_substitutes WHERE id = ?1");
  st.bind(1, id);
  if (st.exec() == 0) throw Error("BOM line substitute not found");
}

void link_sub_bom(SQLite::Database& db, const std::string& bom_line_id, const std::optional<std::string>& sub_bom_id) {
  if (!row_exists(db, "SELECT 1 FROM bom_lines WHERE id = ?1", bom_line_id)) throw Error("BOM line not found");
  // With no id there is nothing to look up, and the update below stores NULL.
  if (sub_bom_id && !row_exists(db, "SELECT 1 FROM boms WHERE id = ?1", *sub_bom_id)) throw Error("Sub-BOM not found");
  SQLite::Statement st(db, "UPDATE bom_lines SET sub_bom_id = ?2 WHERE id = ?1");
  st.bind(1, bom_line_id);
  bind_opt(st, 2, sub_bom_id);
  // The count is of matched rows, so setting the same link again is not an error.
  if (st.exec() == 0) throw Error("BOM line not found");
}

}  // namespace plixa
