/*
 * Walks a fixed list of table and column pairs in a database and hands every stored text value to
 * the JSON depth check, with a message naming the table, row and column.
 */
#include "core/system/stored_json_bounds.h"

#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>

#include "core/util/error.h"
#include "core/util/json.h"

namespace plixa {

namespace {

struct StoredJsonColumn {
  const char* table;
  const char* column;
};

// Every column whose text a reader parses as JSON.
constexpr StoredJsonColumn kStoredJsonColumns[] = {
    {"event_store", "event_data"},      {"event_store", "metadata"},          {"mutation_receipts", "payload"},
    {"mutation_receipts", "result"},    {"recurring_invoices", "lines_json"}, {"chain_executions", "nodes_json"},
    {"chain_executions", "edges_json"}, {"shared_chains", "steps_json"},      {"shared_chains", "graph_json"},
};

bool has_column(SQLite::Database& db, const char* table, const char* column) {
  SQLite::Statement st(db, "SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2");
  st.bind(1, table);
  st.bind(2, column);
  return st.executeStep();
}

}  // namespace

void refuse_unreadable_stored_json(SQLite::Database& db) {
  for (const StoredJsonColumn& c : kStoredJsonColumns) {
    // Preparing the SELECT below would throw on a missing table, so absent pairs are skipped
    // first.
    if (!has_column(db, c.table, c.column)) continue;
    // Identifiers cannot be bound as parameters, so the constant names are formatted in; the
    // typeof filter passes over NULLs, numbers and blobs.
    SQLite::Statement rows(
        db, fmt::format("SELECT rowid, \"{}\" FROM \"{}\" WHERE typeof(\"{}\") = 'text'", c.column, c.table, c.column));
    while (rows.executeStep()) {
      const std::string what = fmt::format("Backup table {} holds JSON the program cannot read: row {} ({})", c.table,
                                           rows.getColumn(0).getInt64(), c.column);
      check_stored_json_depth(rows.getColumn(1).getString(), what);
    }
  }
}

}  // namespace plixa
