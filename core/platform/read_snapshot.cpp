/*
 * Autocommit being on means no transaction is open: the constructor then begins one, and the
 * destructor has nothing left to commit.
 */
#include "core/platform/read_snapshot.h"

#include <sqlite3.h>

namespace plixa {

ReadSnapshot::ReadSnapshot(SQLite::Database& db) : db_(db), outermost_(sqlite3_get_autocommit(db.getHandle()) != 0) {
  if (outermost_) db_.exec("BEGIN DEFERRED");
}

ReadSnapshot::~ReadSnapshot() {
  if (!outermost_ || sqlite3_get_autocommit(db_.getHandle()) != 0) return;
  try {
    db_.exec("COMMIT");
  } catch (...) {
  }
}

}  // namespace plixa
