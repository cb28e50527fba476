/*
 * Builds document numbers from a per-kind counter row: one UPDATE advances the counter and returns
 * the prefix with the value just used.
 */
#include "core/db/numbers.h"

#include "core/util/error.h"

namespace plixa {

std::string next_document_number(SQLite::Database& db, const std::string& kind) {
  // RETURNING reads the row after the update, hence the minus 1: a stored 7 becomes 8 and yields
  // 7.
  SQLite::Statement st(db, "UPDATE number_sequences SET next_value = next_value + 1 WHERE kind = ?1 RETURNING prefix, next_value - 1");
  st.bind(1, kind);
  if (!st.executeStep()) throw Error("Unknown number sequence: " + kind);
  return st.getColumn(0).getString() + std::to_string(st.getColumn(1).getInt64());
}

}  // namespace plixa
