// The program's one SQLite connection and the small operations on any connection.
#pragma once
#include <SQLiteCpp/Database.h>

#include <memory>
#include <string>

namespace plixa {

struct Database {
  std::string path;  // full path of the file, or ":memory:"
  std::unique_ptr<SQLite::Database> conn;

  // Opens or creates the file with the fixed pragma batch; logs "[DB] Opened database at {} with WAL mode".
  static Database open(const std::string& path);
  // A private in-memory database with foreign keys on.
  static Database open_in_memory();
};

// Highest version recorded in schema_version; 0 when there is no such table or it is empty.
int current_schema_version(SQLite::Database& db);
// Throws Error("Integrity check failed: {first row}") unless PRAGMA integrity_check says "ok".
void integrity_check(SQLite::Database& db);

}  // namespace plixa
