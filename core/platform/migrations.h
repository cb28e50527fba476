// The numbered schema migrations and their runner.
#pragma once
#include <SQLiteCpp/Database.h>

#include <string>

#include "core/platform/database.h"

namespace plixa {

inline constexpr int kSchemaVersion = 42;

// Brings the database to kSchemaVersion; throws (SQLite::Exception or Error) with the first failing step's message.
void run_migrations(SQLite::Database& db);

// A new in-memory database brought by the migrations to `version`, logging nothing: the schema that a
// database this program made holds at that version.
Database schema_at_version(int version);

// Runs `sql` only when `table` has no column named `column`.
void add_column_if_missing(SQLite::Database& db, const std::string& table, const std::string& column,
                           const std::string& sql);

}  // namespace plixa
