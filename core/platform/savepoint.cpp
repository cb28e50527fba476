#include "core/platform/savepoint.h"

#include <sqlite3.h>

#include <algorithm>

#include "core/util/ids.h"

namespace plixa {

namespace {
std::string new_savepoint_name() {
  std::string uuid = new_uuid_v4();
  uuid.erase(std::remove(uuid.begin(), uuid.end(), '-'), uuid.end());
  return "action_" + uuid;
}

bool in_transaction(SQLite::Database& db) { return sqlite3_get_autocommit(db.getHandle()) == 0; }
}  // namespace

SavepointGuard::SavepointGuard(SQLite::Database& db)
    : db_(db), name_(new_savepoint_name()), outermost_(!in_transaction(db)) {
  // The outermost guard's transaction is its savepoint: a savepoint of its own inside it would only make SQLite
  // copy every page the operation changes to the sub-journal first.
  if (outermost_)
    db_.exec("BEGIN IMMEDIATE");
  else
    db_.exec("SAVEPOINT " + name_);
}

void SavepointGuard::commit() {
  db_.exec(outermost_ ? std::string("COMMIT") : "RELEASE " + name_);
  done_ = true;
}

// SQLite's ROLLBACK TO leaves the savepoint (and its transaction) open, so it is released too; the outermost
// guard ends its transaction instead. A failure here has nowhere to go: the savepoint may already be gone with
// its transaction.
SavepointGuard::~SavepointGuard() {
  if (done_) return;
  try {
    if (outermost_) {
      if (in_transaction(db_)) db_.exec("ROLLBACK");
    } else {
      db_.exec("ROLLBACK TO " + name_ + "; RELEASE " + name_);
    }
  } catch (...) {
  }
}

}  // namespace plixa
