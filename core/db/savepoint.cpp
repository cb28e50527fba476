#include "core/db/savepoint.h"

#include <algorithm>

#include "core/util/ids.h"

namespace plixa {

namespace {
std::string new_savepoint_name() {
  std::string uuid = new_uuid_v4();
  uuid.erase(std::remove(uuid.begin(), uuid.end(), '-'), uuid.end());
  return "action_" + uuid;
}
}  // namespace

SavepointGuard::SavepointGuard(SQLite::Database& db) : db_(db), name_(new_savepoint_name()) {
  db_.exec("SAVEPOINT " + name_);
}

void SavepointGuard::commit() {
  db_.exec("RELEASE " + name_);
  done_ = true;
}

// SQLite's ROLLBACK TO leaves the savepoint (and its transaction) open, so it is released too.
// A failure here has nowhere to go: the savepoint may already be gone with its transaction.
SavepointGuard::~SavepointGuard() {
  if (done_) return;
  try {
    db_.exec("ROLLBACK TO " + name_ + "; RELEASE " + name_);
  } catch (...) {
  }
}

}  // namespace plixa
