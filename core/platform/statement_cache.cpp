/*
 * Open scopes form a stack per thread, linked through outer_; a lookup walks it outwards to the
 * nearest scope on the same connection and borrows its statement until the handle is destroyed.
 */
#include "core/platform/statement_cache.h"

namespace plixa {

namespace {
thread_local StatementScope* innermost = nullptr;
}  // namespace

StatementScope::StatementScope(SQLite::Database& db) : db_(db), outer_(innermost) { innermost = this; }

// Scopes must close in the reverse order of opening, or this would restore the wrong one.
StatementScope::~StatementScope() { innermost = outer_; }

CachedStatement::CachedStatement(std::unique_ptr<SQLite::Statement> own)
    : own_(std::move(own)), statement_(own_.get()) {}

CachedStatement::CachedStatement(SQLite::Statement* shared, bool* in_use) : statement_(shared), in_use_(in_use) {
  *in_use_ = true;
}

CachedStatement::CachedStatement(CachedStatement&& other) noexcept
    : own_(std::move(other.own_)), statement_(other.statement_), in_use_(other.in_use_) {
  // With its flag pointer cleared, the moved-from handle's destructor does nothing, so the
  // statement is released once.
  other.statement_ = nullptr;
  other.in_use_ = nullptr;
}

CachedStatement::~CachedStatement() {
  if (!in_use_) return;
  // Ready for the next use: no step left running, no value left bound.
  statement_->tryReset();
  statement_->clearBindings();
  *in_use_ = false;
}

CachedStatement cached_statement(SQLite::Database& db, const char* sql) {
  StatementScope* scope = innermost;
  while (scope && &scope->db_ != &db) scope = scope->outer_;
  if (!scope) return CachedStatement(std::make_unique<SQLite::Statement>(db, sql));
  // References to map entries survive later insertions, so the in_use pointer handed out stays
  // valid while the scope lives.
  StatementScope::Entry& e = scope->entries_[std::string(sql)];
  if (e.in_use) return CachedStatement(std::make_unique<SQLite::Statement>(db, sql));
  if (!e.statement) e.statement = std::make_unique<SQLite::Statement>(db, sql);
  return CachedStatement(e.statement.get(), &e.in_use);
}

}  // namespace plixa
