// The program's one SQLite connection and the small operations on any connection.
#pragma once
#include <SQLiteCpp/Database.h>

#include <memory>
#include <string>

namespace plixa {

// How long a statement waits for another process on the same file (a window beside `call`s, several `call`s)
// before it gives up: longer than the longest write the program makes.
inline constexpr int kBusyTimeoutMs = 60'000;

// What the user reads when a write still could not get the database within that time.
inline constexpr const char* kDatabaseBusyMessage =
    "The database is busy: another Plixa ERP window or command on this data folder kept it for over 60 seconds. "
    "Nothing was changed; try again.";

// The text of a database failure: the busy message above for a database held by another connection, else
// the failure's own text.
std::string database_error_text(const SQLite::Exception& e);

struct Database {
  std::string path;  // full path of the file, or ":memory:"
  std::unique_ptr<SQLite::Database> conn;

  // Opens or creates the file with the fixed pragma batch; logs "[DB] Opened database at {} with WAL mode".
  static Database open(const std::string& path);
  // A private in-memory database with foreign keys on.
  static Database open_in_memory();
};

// While it lives, the connection's page cache is SQLite's default 2 MiB instead of its own 64 MiB, and then the
// size it had again. For a report that reads a large stretch of the ledger's indexes once: a cache that holds
// them would only fill, each database page taking a fresh page of memory, and push out what the lists keep there.
class OnePassRead {
 public:
  explicit OnePassRead(SQLite::Database& db);
  ~OnePassRead();
  OnePassRead(const OnePassRead&) = delete;
  OnePassRead& operator=(const OnePassRead&) = delete;

 private:
  SQLite::Database& db_;
  long long cache_size_;
};

// While it lives, the connection reads the file through a memory map of up to 1 GiB, and then as before. For a
// figure that reads whole tables: their pages come from the operating system's cache as they are, without each
// being copied into a page of the connection's cache. Mapped pages count in the process's memory, so a report
// that reads a long stretch row by row and writes it out keeps to OnePassRead instead.
class MappedRead {
 public:
  explicit MappedRead(SQLite::Database& db);
  ~MappedRead();
  MappedRead(const MappedRead&) = delete;
  MappedRead& operator=(const MappedRead&) = delete;

 private:
  SQLite::Database& db_;
};

// Highest version recorded in schema_version; 0 when there is no such table or it is empty.
int current_schema_version(SQLite::Database& db);
// Throws Error("Integrity check failed: {first row}") unless PRAGMA integrity_check says "ok".
void integrity_check(SQLite::Database& db);

}  // namespace plixa
