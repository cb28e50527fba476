#include "core/db/savepoint.h"

#include "core/log.h"
#include "core/util/ids.h"

namespace plixa {

SavepointGuard::SavepointGuard(SQLite::Database& db) : db_(db), name_("action_" + random_hex(16)) {
  db_.exec("SAVEPOINT " + name_);
}

void SavepointGuard::commit() {
  db_.exec("RELEASE " + name_);
  done_ = true;
}

SavepointGuard::~SavepointGuard() {
  if (done_) return;
  try {
    db_.exec("ROLLBACK TO " + name_);
    db_.exec("RELEASE " + name_);
  } catch (const std::exception& e) {
    LOG_ERROR("[DB] Savepoint rollback failed: {}", e.what());
  }
}

}  // namespace plixa
