// Statements prepared once while many rows go through the same operations (an import of a whole file).
//
// While a StatementScope is open on a connection, `cached_statement(db, sql)` hands out one prepared statement
// per SQL text, reset and with its bindings cleared; outside a scope, on another connection, or while the same
// text is still in use further up the stack, it prepares a fresh one. The operations use it for their fixed
// texts and run the same either way:
//
//   StatementScope scope(db);                  // the import
//   for (...) create_customer(db, row);         // inside: auto st = cached_statement(db, "INSERT ...");
//                                               //         st->bind(1, ...); st->exec();
//
// The scope belongs to the thread that opened it (the one holding the connection's lock) and finalizes its
// statements when it closes.
#pragma once
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <memory>
#include <string>
#include <unordered_map>

namespace plixa {

class CachedStatement;
CachedStatement cached_statement(SQLite::Database& db, const char* sql);

class StatementScope {
 public:
  explicit StatementScope(SQLite::Database& db);
  ~StatementScope();
  StatementScope(const StatementScope&) = delete;
  StatementScope& operator=(const StatementScope&) = delete;

 private:
  friend CachedStatement cached_statement(SQLite::Database& db, const char* sql);
  struct Entry {
    std::unique_ptr<SQLite::Statement> statement;
    bool in_use = false;
  };
  SQLite::Database& db_;
  StatementScope* outer_;
  std::unordered_map<std::string, Entry> entries_;  // by the SQL text
};

// A prepared statement, cached or of its own; used like a pointer to SQLite::Statement.
class CachedStatement {
 public:
  CachedStatement(CachedStatement&& other) noexcept;
  CachedStatement& operator=(CachedStatement&&) = delete;
  ~CachedStatement();
  SQLite::Statement* operator->() { return statement_; }
  SQLite::Statement& operator*() { return *statement_; }

 private:
  friend CachedStatement cached_statement(SQLite::Database& db, const char* sql);
  explicit CachedStatement(std::unique_ptr<SQLite::Statement> own);
  CachedStatement(SQLite::Statement* shared, bool* in_use);
  std::unique_ptr<SQLite::Statement> own_;
  SQLite::Statement* statement_ = nullptr;
  bool* in_use_ = nullptr;
};

}  // namespace plixa
