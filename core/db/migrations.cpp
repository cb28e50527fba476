/*
 * Adds a column only where it is absent, and creates the version table when the recorded schema
 * version is low enough.
 */
#include "core/db/migrations.h"

#include "core/db/database.h"
#include "core/log.h"

namespace plixa {

void add_column_if_missing(SQLite::Database& db, const std::string& table, const std::string& column,
                           const std::string& sql) {
  SQLite::Statement st(db, "SELECT COUNT(*) FROM pragma_table_info(?1) WHERE name = ?2");
  st.bind(1, table);
  st.bind(2, column);
  st.executeStep();
  // An unknown table has no columns and also counts 0, so the statement runs and SQLite reports
  // the missing table.
  if (st.getColumn(0).getInt64() != 0) return;
  db.exec(sql);
}

void run_migrations(SQLite::Database& db) {
  // 0 for a new database, which therefore goes on to the statement below.
  int v = current_schema_version(db);
  if (v > 33) {
    LOG_INFO("[DB] Schema at version {}, no migrations needed", v);
    return;
  }
  LOG_INFO("[DB] Migrating schema from version {} to {}", v, kSchemaVersion);
  // Placeholder until the schema lands.
  db.exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL, description TEXT, applied_at TEXT NOT NULL DEFAULT (datetime('now')))");
}

}  // namespace plixa
