// One savepoint around an operation: "action_" + 32 hex digits, released by commit(),
// rolled back (ROLLBACK TO, then RELEASE) when dropped uncommitted. Nests.
#pragma once
#include <SQLiteCpp/Database.h>

#include <string>

namespace plixa {

class SavepointGuard {
 public:
  explicit SavepointGuard(SQLite::Database& db);
  ~SavepointGuard();
  SavepointGuard(const SavepointGuard&) = delete;
  SavepointGuard& operator=(const SavepointGuard&) = delete;

  void commit();
  const std::string& name() const { return name_; }

 private:
  SQLite::Database& db_;
  std::string name_;
  bool done_ = false;
};

}  // namespace plixa
