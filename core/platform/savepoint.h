// One savepoint around an operation: "action_" + 32 hex digits, released by commit(),
// rolled back (ROLLBACK TO, then RELEASE) when dropped uncommitted. Nests.
//
// The outermost guard (no transaction open yet) takes the write lock with BEGIN IMMEDIATE instead, waiting through
// the busy timeout for another process on the same file, and commits or rolls back that transaction. A deferred
// transaction would read first and then fail at once, without waiting, when another process wrote in between.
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
  bool outermost_ = false;
  bool done_ = false;
};

}  // namespace plixa
