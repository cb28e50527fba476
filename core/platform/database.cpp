#include "core/platform/database.h"

#include <sqlite3.h>

#include "core/platform/log.h"
#include "core/platform/sql_clock.h"
#include "core/util/error.h"

static_assert(plixa::kBusyTimeoutMs == 60000, "the pragma batch repeats the busy timeout");

namespace plixa {

namespace {
const int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;

// SQLite counts the memory it takes only for sqlite3_memory_used and a heap limit, neither of which this program
// asks for; the count takes a lock around every allocation (a large import makes millions). It can be turned off
// only before SQLite starts, which the first connection of the process does; later calls change nothing.
// A nested savepoint and a statement that may fail part-way keep the pages they change in a sub-journal, in
// memory up to SQLite's 64 KiB and then in a temp file created and deleted in every transaction; a posting
// that writes a few index pages of each of its tables passes that. Up to 128 KiB now stay in memory, and no
// more: the journal kept in memory goes out to its file in pieces of that size, and SQLite's layer of Unix
// files does not write a piece larger than 128 KiB whole, so with a larger size the first sub-journal to outgrow
// it fails with "database or disk is full" (an upgrade that rebuilds an index of a large ledger, for one).
constexpr int kSubJournalInMemory = 128 << 10;

void skip_sqlite_memory_count() {
  static const bool done = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, kSubJournalInMemory);
    return true;
  }();
  (void)done;
}
}  // namespace

std::string database_error_text(const SQLite::Exception& e) {
  if ((e.getErrorCode() & 0xFF) == SQLITE_BUSY || (e.getExtendedErrorCode() & 0xFF) == SQLITE_BUSY)
    return kDatabaseBusyMessage;
  return e.what();
}

Database Database::open(const std::string& path) {
  if (path.find('\0') != std::string::npos) throw Error("database path contains a NUL character");
  skip_sqlite_memory_count();
  use_program_clock_in_sql();
  auto conn = std::make_unique<SQLite::Database>(path, kOpenFlags, kBusyTimeoutMs);
  sqlite3_extended_result_codes(conn->getHandle(), 1);
  // The page cache holds 64 MiB (SQLite's default is 2 MiB): a book of 100,000 documents of each kind keeps the
  // indexes and rows a list or search walks in memory, looked up by their random ids. The file is not read
  // through a memory map: mapped pages count in the process's memory, and a long register or export would grow
  // with the book.
  for (const char* pragma :
       {"PRAGMA journal_mode=WAL;", "PRAGMA foreign_keys=ON;", "PRAGMA synchronous=NORMAL;",
        "PRAGMA wal_autocheckpoint=1000;", "PRAGMA busy_timeout=60000;", "PRAGMA cache_size=-65536;"}) {
    SQLite::Statement st(*conn, pragma);
    while (st.executeStep()) {
    }
  }
  LOG_INFO("[DB] Opened database at {} with WAL mode", path);
  return Database{path, std::move(conn)};
}

Database Database::open_in_memory() {
  skip_sqlite_memory_count();
  use_program_clock_in_sql();
  auto conn = std::make_unique<SQLite::Database>(":memory:", kOpenFlags, kBusyTimeoutMs);
  sqlite3_extended_result_codes(conn->getHandle(), 1);
  conn->exec("PRAGMA foreign_keys=ON;");
  conn->exec("PRAGMA synchronous=NORMAL;");
  return Database{":memory:", std::move(conn)};
}

OnePassRead::OnePassRead(SQLite::Database& db) : db_(db) {
  SQLite::Statement st(db_, "PRAGMA cache_size");
  cache_size_ = st.executeStep() ? st.getColumn(0).getInt64() : -2000;
  db_.exec("PRAGMA cache_size=-2000");
}

OnePassRead::~OnePassRead() {
  try {
    db_.exec("PRAGMA cache_size=" + std::to_string(cache_size_));
  } catch (const std::exception&) {  // a pragma of a number does not fail; the cache keeps the small size if it did
  }
}

MappedRead::MappedRead(SQLite::Database& db) : db_(db) { db_.exec("PRAGMA mmap_size=1073741824"); }

MappedRead::~MappedRead() {
  try {
    db_.exec("PRAGMA mmap_size=0");
  } catch (const std::exception&) {  // a pragma of a number does not fail; the map stays until the connection ends
  }
}

int current_schema_version(SQLite::Database& db) {
  SQLite::Statement has(db, "SELECT COUNT(*) > 0 FROM sqlite_master WHERE type='table' AND name='schema_version'");
  has.executeStep();
  if (has.getColumn(0).getInt() == 0) return 0;
  SQLite::Statement v(db, "SELECT COALESCE(MAX(version), 0) FROM schema_version");
  v.executeStep();
  long long value = v.getColumn(0).getInt64();
  if (value > INT32_MAX || value < INT32_MIN) throw Error("schema version out of range");
  return static_cast<int>(value);
}

void integrity_check(SQLite::Database& db) {
  SQLite::Statement st(db, "PRAGMA integrity_check");
  std::string first = st.executeStep() ? st.getColumn(0).getString() : "";
  if (first != "ok") throw Error("Integrity check failed: " + first);
}

}  // namespace plixa
