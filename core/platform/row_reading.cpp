
/*
 * Checks a column's stored type before fetching its value, so SQLite's own conversions never pass
 * text off as a number or a number as text; the one conversion accepted is INTEGER to double. On a
 * mismatch the bool readers return false and leave `out` as it was, while the strict ones end in
 * throw_unreadable_column, which builds its message from the statement and the column index.
 */
#include <fmt/format.h>
#include <sqlite3.h>

#include <limits>

#include "core/util/error.h"

#include "core/platform/row_reading.h"

namespace plixa {

bool read_text(const SQLite::Column& c, std::string& out) {
  if (!c.isText()) return false;
  const char* text = c.getText();                       // before its length, as SQLite asks
  out.assign(text, static_cast<size_t>(c.getBytes()));  // into the room `out` already has
  return true;
}

bool read_opt_text(const SQLite::Column& c, std::optional<std::string>& out) {
  const int type = c.getType();  // asked once: each question is a call into SQLite
  if (type == SQLITE_NULL) {
    out.reset();
    return true;
  }
  if (type != SQLITE_TEXT) return false;
  const char* text = c.getText();  // before its length, as SQLite asks
  const auto size = static_cast<size_t>(c.getBytes());
  if (out)
    out->assign(text, size);  // into the room the text already has
  else
    out.emplace(text, size);
  return true;
}

bool read_number(const SQLite::Column& c, double& out) {
  const int type = c.getType();
  if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) return false;
  out = c.getDouble();
  return true;
}

bool read_int32(const SQLite::Column& c, int32_t& out) {
  if (!c.isInteger()) return false;
  const int64_t v = c.getInt64();
  // Tested before the cast, which could not hold the value: 2147483648 is refused, and `out` keeps
  // what it had.
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
  out = static_cast<int32_t>(v);
  return true;
}

bool read_flag(const SQLite::Column& c, bool& out) {
  if (!c.isInteger()) return false;
  int64_t v = c.getInt64();
  // A value beyond 32 bits counts as unreadable, not as true: 2 and -1 give true, 4294967296 makes
  // the reader return false.
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
  out = v != 0;
  return true;
}

bool read_opt_number(const SQLite::Column& c, std::optional<double>& out) {
  if (c.isNull()) {
    out.reset();
    return true;
  }
  // Read into a local first, so a refused value leaves the optional untouched.
  double v = 0.0;
  if (!read_number(c, v)) return false;
  out = v;
  return true;
}

void throw_unreadable_column(SQLite::Statement& stmt, int index) {
  // The starting value serves SQLITE_NULL, which has no case below.
  const char* type = "Null";
  switch (stmt.getColumn(index).getType()) {
    case SQLITE_INTEGER:
      type = "Integer";
      break;
    case SQLITE_FLOAT:
      type = "Real";
      break;
    case SQLITE_TEXT:
      type = "Text";
      break;
    case SQLITE_BLOB:
      type = "Blob";
      break;
    default:
      break;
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
  // NULL has to be settled here, because required_text treats it as an error.
  if (stmt.getColumn(index).isNull()) return std::nullopt;
  return required_text(stmt, index);
}

}  // namespace plixa
