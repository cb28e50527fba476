// Reading result columns by their stored type, in two forms:
// - the list readers return false when a value is not of the expected type, so a list can leave the row out;
// - the strict readers (the exports, the detail queries) throw an error naming the column instead.
#pragma once
#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>

#include "core/util/error.h"

namespace plixa {

// ---- list readers: false when the stored value is not of the expected type

bool read_text(const SQLite::Column& c, std::string& out);
bool read_opt_text(const SQLite::Column& c, std::optional<std::string>& out);
bool read_flag(const SQLite::Column& c, bool& out);      // an integer that fits 32 bits; true when not 0
bool read_number(const SQLite::Column& c, double& out);  // REAL, or INTEGER taken as a float
bool read_int32(const SQLite::Column& c, int32_t& out);  // an INTEGER within the 32-bit signed range
// A REAL or an INTEGER: a column a figure can be read from.
inline bool is_number(const SQLite::Column& c) {
  const int type = c.getType();
  return type == SQLITE_FLOAT || type == SQLITE_INTEGER;
}
bool read_opt_number(const SQLite::Column& c, std::optional<double>& out);

// ---- strict readers: a value of the wrong type is an error naming the column, never a silently dropped row

// Throws Error("Invalid column type {Null|Integer|Real|Text|Blob} at index: {i}, name: {column}").
[[noreturn]] void throw_unreadable_column(SQLite::Statement& stmt, int index);

// For strict readers that test a column themselves: the same error when `ok` is false.
inline void require_readable(bool ok, SQLite::Statement& stmt, int index) {
  if (!ok) throw_unreadable_column(stmt, index);
}

// Text required; NULL or any other type is an error.
std::string required_text(SQLite::Statement& stmt, int index);
// A number required: REAL, or INTEGER taken as a float.
double required_number(SQLite::Statement& stmt, int index);
// Text or NULL; any other type is an error.
std::optional<std::string> optional_text(SQLite::Statement& stmt, int index);

// ---- one row that must be there

// Reads the row that `sql` answers for `id` (bound as ?1) with `read`, which answers false for a row it cannot
// take. Throws Error(missing) when there is no row, `read` refuses it, or the database fails.
template <typename Read>
void read_one_or(SQLite::Database& db, const char* sql, const std::string& id, const char* missing, Read read) {
  try {
    SQLite::Statement st(db, sql);
    st.bind(1, id);
    if (st.executeStep() && read(st)) return;
  } catch (const SQLite::Exception&) {
  }
  throw Error(missing);
}

}  // namespace plixa
