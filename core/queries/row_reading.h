// Strict reading of result columns for the exports: a value of the wrong type is an error naming the column,
// never a silently dropped row.
#pragma once
#include <SQLiteCpp/Statement.h>

#include <optional>
#include <string>

namespace plixa {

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

}  // namespace plixa
