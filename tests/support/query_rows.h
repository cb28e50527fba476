// Query results as plain text for comparisons in tests: each row's columns joined by "|" and
// ended by "|\n", NULL shown as "<null>".
#pragma once
#include <SQLiteCpp/Database.h>

#include <string>

namespace plixa::test {

inline std::string query_rows(SQLite::Database& db, const std::string& sql) {
  SQLite::Statement st(db, sql);
  std::string out;
  while (st.executeStep()) {
    for (int i = 0; i < st.getColumnCount(); ++i)
      out += (st.getColumn(i).isNull() ? "<null>" : st.getColumn(i).getString()) + "|";
    out += "\n";
  }
  return out;
}

}  // namespace plixa::test
