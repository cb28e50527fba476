/*
 * Checks a column's stored type before reading its value, because SQLite's own accessors convert
 * instead of failing: the text "abc" would read as the number 0.0. The readers share one function
 * that throws the error.
 */
#include "core/queries/row_reading.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include "core/util/error.h"

namespace plixa {

void throw_unreadable_column(SQLite::Statement& stmt, int index) {
  // NULL has no case below and keeps this name.
  const char* type = "Null";
  switch (stmt.getColumn(index).getType()) {
    case SQLITE_INTEGER: type = "Integer"; break;
    case SQLITE_FLOAT: type = "Real"; break;
    case SQLITE_TEXT: type = "Text"; break;
    case SQLITE_BLOB: type = "Blob"; break;
    default: break;
  }
  throw Error(fmt::format("Invalid column type {} at index: {}, name: {}", type, index, stmt.getColumnName(index)));
}

std::string required_text(SQLite::Statement& stmt, int index) {
  SQLite::Column c = stmt.getColumn(index);
  if (c.getType() != SQLITE_TEXT) throw_unreadable_column(stmt, index);
  return c.getString();
}

double required_number(SQLite::Statement& stmt, int index) {
  SQLite::Column c = stmt.getColumn(index);
  if (c.getType() != SQLITE_FLOAT && c.getType() != SQLITE_INTEGER) throw_unreadable_column(stmt, index);
  return c.getDouble();
}

std::optional<std::string> optional_text(SQLite::Statement& stmt, int index) {
  // NULL has to be caught first, since required_text rejects it.
  if (stmt.getColumn(index).isNull()) return std::nullopt;
  return required_text(stmt, index);
}

}  // namespace plixa
