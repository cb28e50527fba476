// Statements prepared once inside a scope: handed out again reset and unbound, never shared with a caller
// still stepping the same text, never across connections, and gone when the scope closes.
#include "core/platform/statement_cache.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace plixa::test {
namespace {

int open_statements(SQLite::Database& db) {
  int n = 0;
  for (sqlite3_stmt* s = sqlite3_next_stmt(db.getHandle(), nullptr); s; s = sqlite3_next_stmt(db.getHandle(), s)) ++n;
  return n;
}

constexpr const char* kRead = "SELECT ?1 IS NULL, ?1";

TEST(StatementCache, AScopeHandsOutOneStatementPerTextResetAndUnbound) {
  SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  {
    StatementScope scope(db);
    const SQLite::Statement* first = nullptr;
    for (int i = 0; i < 3; ++i) {
      auto st = cached_statement(db, kRead);
      if (!first) first = &*st;
      EXPECT_EQ(&*st, first);
      ASSERT_TRUE(st->executeStep());
      // The value bound by the last use is gone.
      EXPECT_EQ(st->getColumn(0).getInt(), 1) << i;
      // Bound and left mid-step: the next use starts over.
      st->reset();
      st->bind(1, 7);
      ASSERT_TRUE(st->executeStep());
    }
    // The same text from another buffer is the same statement.
    std::string copy = kRead;
    auto again = cached_statement(db, copy.c_str());
    EXPECT_EQ(open_statements(db), 1);

    // While a caller still holds it, a nested use gets a statement of its own.
    auto nested = cached_statement(db, kRead);
    EXPECT_NE(&*nested, &*again);
    nested->bind(1, 5);
    ASSERT_TRUE(nested->executeStep());
    EXPECT_EQ(nested->getColumn(1).getInt(), 5);
  }
  EXPECT_EQ(open_statements(db), 0);
}

TEST(StatementCache, OutsideItsScopeOrOnAnotherConnectionEveryUsePreparesAfresh) {
  SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  SQLite::Database other(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  {
    auto st = cached_statement(db, kRead);
    ASSERT_TRUE(st->executeStep());
  }
  EXPECT_EQ(open_statements(db), 0);

  StatementScope scope(db);
  {
    auto st = cached_statement(other, kRead);
    ASSERT_TRUE(st->executeStep());
  }
  EXPECT_EQ(open_statements(other), 0);
  // An inner scope on the other connection leaves the outer one serving its own.
  {
    StatementScope inner(other);
    { auto st = cached_statement(db, kRead); }
    { auto st = cached_statement(other, kRead); }
    EXPECT_EQ(open_statements(db), 1);
    EXPECT_EQ(open_statements(other), 1);
  }
  EXPECT_EQ(open_statements(other), 0);
  EXPECT_EQ(open_statements(db), 1);
}

}  // namespace
}  // namespace plixa::test
