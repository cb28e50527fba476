// The numbered schema migrations and their runner.
#pragma once
#include <SQLiteCpp/Database.h>

#include <string>

namespace plixa {

inline constexpr int kSchemaVersion = 37;

// Brings the database to kSchemaVersion; throws (SQLite::Exception or Error) with the first failing step's message.
void run_migrations(SQLite::Database& db);

// Runs `sql` only when `table` has no column named `column`.
void add_column_if_missing(SQLite::Database& db, const std::string& table, const std::string& column,
                           const std::string& sql);

}  // namespace plixa
