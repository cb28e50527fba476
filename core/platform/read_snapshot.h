// One read transaction around an operation that only reads but runs many statements: they share one snapshot
// of the file and one lock, instead of each taking and dropping its own. Inside a transaction already open it
// does nothing. A failure to end it is ignored: a read transaction holds nothing to lose.
//
//   ReadSnapshot snapshot(db);
//   ... many SELECTs ...
#pragma once
#include <SQLiteCpp/Database.h>

namespace plixa {

class ReadSnapshot {
 public:
  explicit ReadSnapshot(SQLite::Database& db);
  ~ReadSnapshot();
  ReadSnapshot(const ReadSnapshot&) = delete;
  ReadSnapshot& operator=(const ReadSnapshot&) = delete;

 private:
  SQLite::Database& db_;
  bool outermost_ = false;
};

}  // namespace plixa
