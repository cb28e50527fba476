// Document numbers and savepoints on a real database file: numbers given back by a failed
// operation, nesting, and the connection back in autocommit after every path out.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <regex>

#include "core/platform/database.h"
#include "core/platform/migrations.h"
#include "core/platform/numbers.h"
#include "core/platform/savepoint.h"
#include "tests/support/test_support.h"

namespace plixa::test {

namespace {

// A migrated database in a directory of its own for each test. The directory is declared before
// the database because the database opens a path inside it, and members are destroyed in reverse,
// so the connection goes first.
struct FreshFile {
  TempDir dir;
  Database db;
  FreshFile() : db(Database::open((dir.path() / "plixa-erp.db").string())) { run_migrations(*db.conn); }
  SQLite::Database& conn() { return *db.conn; }
  // Reads the sequence without taking a number; -1 stands for a kind that has no row.
  long long next_of(const std::string& kind) {
    SQLite::Statement st(conn(), "SELECT next_number FROM number_sequences WHERE entity_type = ?1");
    st.bind(1, kind);
    return st.executeStep() ? st.getColumn(0).getInt64() : -1;
  }
  // A table name cannot be bound as a parameter, so it is joined into the SQL; pass only fixed
  // names.
  long long rows(const std::string& table) {
    SQLite::Statement st(conn(), "SELECT COUNT(*) FROM " + table);
    st.executeStep();
    return st.getColumn(0).getInt64();
  }
  // SQLite leaves autocommit while a transaction is open, and an outermost savepoint opens one, so
  // true here means no savepoint is left.
  bool autocommit() { return sqlite3_get_autocommit(conn().getHandle()) != 0; }
};

}  // namespace

TEST(DocumentNumbers, EveryKindStartsAtItsPrefixAnd1001) {
  FreshFile f;
  const std::pair<const char*, const char*> kinds[] = {
      {"customer", "C-1001"},
      {"vendor", "V-1001"},
      {"part", "P-1001"},
      {"sales_order", "SO-1001"},
      {"quote", "Q-1001"},
      {"invoice", "INV-1001"},
      {"bom", "BOM-1001"},
      {"native_po", "PO-1001"},
      {"work_order", "WO-1001"},
      {"vendor_bill", "VB-1001"},
      {"recurring_invoice", "RI-1001"},
      {"journal_entry", "JE-1001"},
      {"rma", "RMA-1001"},
      {"shipment", "SHP-1001"},
  };
  for (const auto& [kind, first] : kinds) {
    EXPECT_EQ(next_document_number(f.conn(), kind), first);
    // The row holds the number to give out next, so it stands at 1002 once 1001 is taken.
    EXPECT_EQ(f.next_of(kind), 1002) << kind;
  }
  EXPECT_EQ(next_document_number(f.conn(), "native_po"), "PO-1002");
  EXPECT_EQ(f.next_of("native_po"), 1003);
}

TEST(DocumentNumbers, LargeNumbersAreNeitherPaddedNorCut) {
  FreshFile f;
  f.conn().exec("UPDATE number_sequences SET next_number = 1000000 WHERE entity_type = 'quote'");
  EXPECT_EQ(next_document_number(f.conn(), "quote"), "Q-1000000");
  // This is 2^53 + 1, which a double cannot hold: a number passed through floating point would
  // come back ending in 992.
  f.conn().exec("UPDATE number_sequences SET next_number = 9007199254740993 WHERE entity_type = 'quote'");
  EXPECT_EQ(next_document_number(f.conn(), "quote"), "Q-9007199254740993");
}

TEST(DocumentNumbers, UnknownKindFailsAndChangesNothing) {
  FreshFile f;
  std::string before;
  {
    // Joins every kind with its number into one text, so a change to any sequence shows. The block
    // ends this read before the failing call is made.
    SQLite::Statement st(f.conn(), "SELECT group_concat(entity_type || next_number) FROM number_sequences");
    st.executeStep();
    before = st.getColumn(0).getString();
  }
  try {
    next_document_number(f.conn(), "Invoice");  // kinds are matched exactly
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Query returned no rows");
  }
  SQLite::Statement st(f.conn(), "SELECT group_concat(entity_type || next_number) FROM number_sequences");
  st.executeStep();
  EXPECT_EQ(st.getColumn(0).getString(), before);
}

// The usual shape of an operation: a number and a row inside one savepoint, then a failure.
TEST(DocumentNumbers, FailedOperationGivesItsNumberBack) {
  FreshFile f;
  f.conn().exec("INSERT INTO customers (id, customer_number, name) VALUES ('c1', 'C-1', 'Acme')");
  // The exception is thrown after both the number and the row are written, and it leaves through
  // the guard without a commit. The number serves as the invoice's id as well.
  auto create_invoice = [&](bool fail_after_insert) {
    SavepointGuard guard(f.conn());
    std::string number = next_document_number(f.conn(), "invoice");
    SQLite::Statement ins(f.conn(), "INSERT INTO invoices (id, invoice_number, customer_id) VALUES (?1, ?1, 'c1')");
    ins.bind(1, number);
    ins.exec();
    if (fail_after_insert) throw std::runtime_error("posting failed");
    guard.commit();
    return number;
  };
  EXPECT_THROW(create_invoice(true), std::runtime_error);
  // The sequence is back at 1001, so the next success takes the number the failed attempt had and
  // the series shows no gap.
  EXPECT_EQ(f.next_of("invoice"), 1001);
  EXPECT_EQ(f.rows("invoices"), 0);
  EXPECT_TRUE(f.autocommit());
  EXPECT_EQ(create_invoice(false), "INV-1001");
  EXPECT_EQ(create_invoice(false), "INV-1002");
  EXPECT_TRUE(f.autocommit());

  // Committed numbers are durable: another connection to the file sees them.
  SQLite::Database other(f.db.path, SQLite::OPEN_READONLY);
  // Two invoices were committed, 1001 and 1002, so the second connection must read 1003.
  SQLite::Statement st(other, "SELECT next_number FROM number_sequences WHERE entity_type = 'invoice'");
  st.executeStep();
  EXPECT_EQ(st.getColumn(0).getInt64(), 1003);
}

TEST(Savepoints, NamesAreUniqueVersion4Digits) {
  FreshFile f;
  SavepointGuard a(f.conn());
  SavepointGuard b(f.conn());
  // The digits add up to 12 + 1 + 3 + 1 + 15 = 32, and with the seven characters of "action_" the
  // name is 39 long. The fixed 4 is the UUID version and [89ab] its variant.
  std::regex form("action_[0-9a-f]{12}4[0-9a-f]{3}[89ab][0-9a-f]{15}");
  for (const auto* g : {&a, &b}) {
    EXPECT_EQ(g->name().size(), 39u);
    EXPECT_TRUE(std::regex_match(g->name(), form)) << g->name();
  }
  EXPECT_NE(a.name(), b.name());
  // The guards end in reverse order: releasing the outer savepoint first would release the inner
  // one with it.
  b.commit();
  a.commit();
  EXPECT_TRUE(f.autocommit());
}

TEST(Savepoints, OuterRollbackUndoesAnInnerCommit) {
  FreshFile f;
  {
    SavepointGuard outer(f.conn());
    f.conn().exec("INSERT INTO tax_rates (id, name, rate) VALUES ('t1', 'Outer', 0.05)");
    {
      SavepointGuard inner(f.conn());
      f.conn().exec("INSERT INTO tax_rates (id, name, rate) VALUES ('t2', 'Inner', 0.07)");
      next_document_number(f.conn(), "quote");
      // Committing an inner savepoint only hands its changes to the outer one, which can still
      // undo them.
      inner.commit();
    }
    // Both rows are visible here on the same connection; they go when the outer guard ends without
    // a commit.
    EXPECT_EQ(f.rows("tax_rates"), 2);
  }
  EXPECT_EQ(f.rows("tax_rates"), 0);
  // The number taken inside the committed inner savepoint is given back as well.
  EXPECT_EQ(f.next_of("quote"), 1001);
  EXPECT_TRUE(f.autocommit());
}

TEST(Savepoints, InnerRollbackKeepsTheOuterChanges) {
  FreshFile f;
  {
    SavepointGuard outer(f.conn());
    f.conn().exec("INSERT INTO tax_rates (id, name, rate) VALUES ('t1', 'Outer', 0.05)");
    {
      SavepointGuard inner(f.conn());
      // No commit follows, so the end of this block undoes t2 alone.
      f.conn().exec("INSERT INTO tax_rates (id, name, rate) VALUES ('t2', 'Inner', 0.07)");
    }
    // The outer savepoint still holds the transaction open after the inner rollback.
    EXPECT_FALSE(f.autocommit());
    outer.commit();
  }
  EXPECT_EQ(f.rows("tax_rates"), 1);
  EXPECT_TRUE(f.autocommit());
}

// A guard whose savepoint vanished with its transaction (ROLLBACK by someone else) ends quietly.
TEST(Savepoints, EndingAfterTheSavepointIsGoneIsQuiet) {
  FreshFile f;
  {
    SavepointGuard g(f.conn());
    f.conn().exec("INSERT INTO tax_rates (id, name) VALUES ('t1', 'Gone')");
    // This ends the whole transaction and the guard's savepoint with it, so the guard's destructor
    // has nothing left to roll back. An exception escaping from it would end the program.
    f.conn().exec("ROLLBACK");
  }
  EXPECT_EQ(f.rows("tax_rates"), 0);
  EXPECT_TRUE(f.autocommit());
}

// A savepoint inside a transaction keeps every page it changes in a sub-journal, which outgrows what stays in
// memory when it rewrites a large table: it goes out to a file and the savepoint still commits or undoes whole.
TEST(Savepoints, AnInnerSavepointThatRewritesMegabytesCommitsOrUndoesWhole) {
  for (bool commit_inner : {true, false}) {
    FreshFile f;
    // 8000 rows of 1000 characters each, about 8 MB; the precision in the format repeats the
    // letter 1000 times.
    f.conn().exec(
        "CREATE TABLE wide (id INTEGER PRIMARY KEY, body TEXT);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 8000) "
        "INSERT INTO wide (body) SELECT printf('%.1000c', 'a') FROM n");
    {
      SavepointGuard outer(f.conn());
      {
        SavepointGuard inner(f.conn());
        f.conn().exec("UPDATE wide SET body = printf('%.1000c', 'b')");  // every page of 8 MB, journaled
        if (commit_inner) inner.commit();
      }
      // The outer savepoint commits in both rounds, so the letter that remains depends on the
      // inner one alone.
      outer.commit();
    }
    EXPECT_TRUE(f.autocommit());
    // The smallest and the largest first letter must be the same, which rules out a table left
    // partly rewritten.
    SQLite::Statement st(f.conn(), "SELECT COUNT(*), MIN(substr(body, 1, 1)), MAX(substr(body, 1, 1)) FROM wide");
    ASSERT_TRUE(st.executeStep());
    EXPECT_EQ(st.getColumn(0).getInt64(), 8000);
    const std::string kept = commit_inner ? "b" : "a";
    EXPECT_EQ(st.getColumn(1).getString(), kept) << commit_inner;
    EXPECT_EQ(st.getColumn(2).getString(), kept) << commit_inner;
  }
}

}  // namespace plixa::test
