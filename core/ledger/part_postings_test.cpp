// The ledger side of parts: the opening entry of a new part's stock, revaluations on cost changes, their
// accounts and amounts, failures that take the whole create or update back, and the ledger's inventory staying
// equal to the stock value.
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <regex>

#include "core/access/users_fixture.h"
#include "core/master_data/master_data_fixture.h"
#include "core/util/money.h"
#include "tests/support/query_rows.h"

namespace plixa::test {
namespace {

// GoogleTest builds a new fixture object for each test, so stock, ledger and part numbers start
// afresh and expected texts can list the whole ledger.
class PartPostings : public ::testing::Test {
 protected:
  // Noon UTC in mid-month keeps the local month at June 2030 in any time zone, which the period
  // lock test needs. The expected date 2030-06-15 also needs the local day to be the 15th, true
  // from UTC-12 to just under UTC+12.
  PartPostings() : clock(std::chrono::sys_days{std::chrono::year{2030} / 6 / 15} + std::chrono::hours(12)) {}

  std::string create(Json input) { return app.ok("create_part", {{"input", std::move(input)}})["id"]; }
  void set_cost(const std::string& id, double cost) {
    app.ok("update_part", {{"input", {{"id", id}, {"avg_cost", cost}}}});
  }

  // "source_type|date|description|account|debit|credit|memo is the part|" for every line, in posting order.
  std::string entries(const std::string& part_id) {
    // The part id does not filter: lines of other parts come back too, and the last column only
    // tells whether the memo equals this id. Tests that compare the whole text therefore clear the
    // journal first. Ordering goes by rowid because the entry ids are random.
    return query_rows(app.db(),
                      "SELECT j.source_type, j.entry_date, j.description, a.account_number, printf('%.2f', l.debit), "
                      "printf('%.2f', l.credit), l.description = '" +
                          part_id +
                          "' "
                          "FROM journal_entries j JOIN journal_entry_lines l ON l.journal_entry_id = j.id "
                          "JOIN accounts a ON a.id = l.account_id ORDER BY j.rowid, l.sort_order");
  }
  // Debits less credits on one account.
  double balance(const std::string& number) {
    // SUM over no lines is NULL, hence the COALESCE to 0. An account that was credited comes out
    // negative: after the opening entry of 23.45, account 3100 would give -23.45.
    SQLite::Statement st(app.db(),
                         "SELECT COALESCE(SUM(l.debit - l.credit), 0) FROM journal_entry_lines l "
                         "JOIN accounts a ON a.id = l.account_id WHERE a.account_number = ?1");
    st.bind(1, number);
    st.executeStep();
    return st.getColumn(0).getDouble();
  }
  // A snapshot of what a create or update could leave behind, compared as one text before and
  // after. The next part number is included, so a number used up by a failed create shows as well.
  std::string counts() {
    return query_rows(app.db(),
                      "SELECT (SELECT COUNT(*) FROM parts), (SELECT COUNT(*) FROM audit_log), "
                      "(SELECT COUNT(*) FROM journal_entries), (SELECT COUNT(*) FROM mutation_receipts), "
                      "(SELECT next_number FROM number_sequences WHERE entity_type = 'part')");
  }

  // Declared before app, so it is constructed first and destroyed last, and the time stays pinned
  // for as long as app exists.
  PinnedClock clock;
  App app;
};

// 10 pieces at 2.345 are worth 23.45, debited to inventory 1200 and credited to equity 3100.
TEST_F(PartPostings, OpeningStockIsPostedAgainstOwnerEquity) {
  std::string id = create({{"qoh", 10}, {"avg_cost", 2.345}});
  EXPECT_EQ(entries(id),
            "opening_inventory|2030-06-15|Opening inventory against owner equity|1200|23.45|0.00|1|\n"
            "opening_inventory|2030-06-15|Opening inventory against owner equity|3100|0.00|23.45|1|\n");
  // The source id is a fresh UUID, not the part.
  std::string source = query_rows(app.db(), "SELECT source_id FROM journal_entries");
  EXPECT_TRUE(std::regex_match(source, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-"
                                                  "[0-9a-f]{12}\\|\n")))
      << source;

  // Values that round to nothing post nothing; half a cent posts a cent.
  struct Case {
    // The product is rounded, not the unit cost: 3 × 1.115 = 3.345 gives 3.35, while rounding the
    // cost first would give 3 × 1.12 = 3.36. Likewise 3 × 0.001 = 0.003 rounds to zero and must
    // post no entry instead of failing.
    Json input;
    std::string debit;  // "" for no entry
  } cases[] = {
      {{{"qoh", 3}, {"avg_cost", 0.001}}, ""},
      {{{"qoh", 4}}, ""},
      {{{"avg_cost", 9}}, ""},
      {{{"qoh", 1}, {"avg_cost", 0.004}}, ""},
      {{{"qoh", 1}, {"avg_cost", 0.005}}, "0.01"},
      {{{"qoh", 3}, {"avg_cost", 1.115}}, "3.35"},
  };
  for (const auto& c : cases) {
    std::string part = create(c.input);
    // Entries of earlier cases stay in the journal, so the memo picks out this part, and debit > 0
    // leaves its one debit line. No row reads as an empty text.
    EXPECT_EQ(query_rows(app.db(), "SELECT printf('%.2f', debit) FROM journal_entry_lines WHERE description = '" +
                                       part + "' AND debit > 0"),
              c.debit.empty() ? "" : c.debit + "|\n")
        << c.input.dump();
  }
}

// The change in stock value is posted against 5100. From 2 to 2.5 on 10 pieces is +5.00, a debit
// to 1200; from 2.5 to 1.25 is -12.50, so the sides swap.
TEST_F(PartPostings, CostChangesRevalueTheStockOnHand) {
  std::string id = create({{"qoh", 10}, {"avg_cost", 2}});
  // Drops the opening entry, so that the comparison below sees revaluations only. Lines go first
  // because they refer to their entries.
  app.db().exec("DELETE FROM journal_entry_lines; DELETE FROM journal_entries");

  set_cost(id, 2.5);
  set_cost(id, 2.5);  // unchanged: nothing
  set_cost(id, 1.25);
  EXPECT_EQ(entries(id),
            "inventory_revaluation|2030-06-15|Inventory cost correction|1200|5.00|0.00|1|\n"
            "inventory_revaluation|2030-06-15|Inventory cost correction|5100|0.00|5.00|1|\n"
            "inventory_revaluation|2030-06-15|Inventory cost correction|1200|0.00|12.50|1|\n"
            "inventory_revaluation|2030-06-15|Inventory cost correction|5100|12.50|0.00|1|\n");
  // Two entries with two different source ids: a revaluation gets its own id, even for the same
  // part.
  EXPECT_EQ(query_rows(app.db(), "SELECT COUNT(DISTINCT source_id) FROM journal_entries"), "2|\n");
  EXPECT_EQ(query_rows(app.db(), "SELECT avg_cost FROM parts WHERE id = '" + id + "'"), "1.25|\n");

  // A part without stock has nothing to revalue.
  std::string empty = create({{"avg_cost", 1}});
  set_cost(empty, 100);
  // Still the two revaluations from above: neither creating the part without stock nor raising its
  // cost added an entry.
  EXPECT_EQ(count_sql(app, "SELECT COUNT(*) FROM journal_entries"), 2);
}

TEST_F(PartPostings, ProductClassInventoryAccountIsUsedWhileTheClassIsActive) {
  std::string cls = app.ok("create_product_class", {{"input", {{"code", "RAW"}, {"inventory_account", "1300"}}}});
  std::string bare = app.ok("create_product_class", {{"input", {{"code", "BARE"}}}});
  std::string mapped = create({{"qoh", 2}, {"avg_cost", 1}});
  std::string unmapped = create({{"qoh", 2}, {"avg_cost", 1}});
  app.ok("assign_parts_to_class", {{"partIds", {mapped}}, {"classId", cls}});
  app.ok("assign_parts_to_class", {{"partIds", {unmapped}}, {"classId", bare}});
  // Both parts were created before they joined a class, so their opening entries are cleared away
  // here.
  app.db().exec("DELETE FROM journal_entry_lines; DELETE FROM journal_entries");

  set_cost(mapped, 3);
  set_cost(unmapped, 3);
  // Raising 2 pieces from 1 to 3 is worth 4.00. The journal now holds both parts' lines, so the
  // test searches for one line, and the closing 1 ties it to the part.
  EXPECT_NE(entries(mapped).find("Inventory cost correction|1300|4.00|0.00|1|\n"), std::string::npos);
  EXPECT_NE(entries(unmapped).find("Inventory cost correction|1200|4.00|0.00|1|\n"), std::string::npos);

  // 1200 must exist even when the class maps the inventory; an inactive class falls back to 1200.
  app.db().exec("UPDATE accounts SET is_active = 0 WHERE account_number = '1200'");
  EXPECT_EQ(app.err("update_part", {{"input", {{"id", mapped}, {"avg_cost", 4}}}}),
            "System account 1200 not found — chart of accounts may need setup");
  app.db().exec("UPDATE accounts SET is_active = 1 WHERE account_number = '1200'");
  app.db().exec("UPDATE product_classes SET is_active = 0 WHERE id = '" + cls + "'");
  // The refused update left the cost at 3, so this posts 2 × (4 - 3) = 2.00. Had the cost of 4
  // been kept, there would be nothing to post.
  set_cost(mapped, 4);
  EXPECT_NE(entries(mapped).find("Inventory cost correction|1200|2.00|0.00|1|\n"), std::string::npos);
  // An inactive class account itself refuses the posting.
  app.db().exec("UPDATE product_classes SET is_active = 1 WHERE id = '" + cls + "'");
  app.db().exec("UPDATE accounts SET is_active = 0 WHERE account_number = '1300'");
  // This is the message of create_journal_entry's account check, not of lookup_system_account: an
  // inactive 1300 is still chosen and then refused, with no fallback to 1200.
  EXPECT_EQ(app.err("update_part", {{"input", {{"id", mapped}, {"avg_cost", 5}}}}),
            "Journal account is missing or inactive");
}

TEST_F(PartPostings, AFailedPostingLeavesNothingBehind) {
  std::string id = create({{"qoh", 10}, {"avg_cost", 1}, {"description", "Bolt"}});

  app.ok("set_period_lock", {{"year", 2030}, {"month", 6}, {"lock", true}});
  // Taken after locking, so anything the lock call itself records is not mistaken for a leftover.
  const std::string after_lock = counts();
  EXPECT_EQ(app.err("create_part", {{"input", {{"qoh", 1}, {"avg_cost", 1}}}, {"requestKey", "k"}}),
            "Accounting period 2030-06 is locked");
  EXPECT_EQ(app.err("update_part", {{"input", {{"id", id}, {"avg_cost", 2}, {"description", "Nut"}}}}),
            "Accounting period 2030-06 is locked");
  EXPECT_EQ(counts(), after_lock);
  // The new description had nothing to do with the ledger, yet it is taken back together with the
  // cost.
  EXPECT_EQ(query_rows(app.db(), "SELECT description, avg_cost FROM parts WHERE id = '" + id + "'"), "Bolt|1.0|\n");
  // Autocommit is on again only when no transaction or savepoint has been left open.
  EXPECT_TRUE(sqlite3_get_autocommit(app.db().getHandle()));
  // Nothing to post: the lock does not stand in the way.
  app.ok("update_part", {{"input", {{"id", id}, {"description", "Nut"}}}});
  app.ok("set_period_lock", {{"year", 2030}, {"month", 6}, {"lock", false}});

  // Missing system accounts and overflowing values fail the same way.
  app.db().exec("UPDATE accounts SET is_active = 0 WHERE account_number = '3100'");
  EXPECT_EQ(app.err("create_part", {{"input", {{"qoh", 1}, {"avg_cost", 1}}}}),
            "System account 3100 not found — chart of accounts may need setup");
  app.db().exec("UPDATE accounts SET is_active = 1 WHERE account_number = '3100'");
  app.db().exec("UPDATE accounts SET is_active = 0 WHERE account_number = '5100'");
  EXPECT_EQ(app.err("update_part", {{"input", {{"id", id}, {"avg_cost", 3}}}}),
            "System account 5100 not found — chart of accounts may need setup");
  app.db().exec("UPDATE accounts SET is_active = 1 WHERE account_number = '5100'");
  // 1e300 × 1e12 = 1e312 is beyond the largest double, about 1.8e308. The cost of 1.7e308 below is
  // still finite by itself and is refused with another message.
  EXPECT_EQ(app.err("create_part", {{"input", {{"qoh", 1e300}, {"avg_cost", 1e12}}}}),
            "Inventory value exceeds supported range");
  EXPECT_EQ(app.err("update_part", {{"input", {{"id", id}, {"avg_cost", 1.7e308}}}}), "Amount out of range");

  // The next part takes the number the failures gave back.
  EXPECT_EQ(app.ok("create_part", {{"input", {{"qoh", 1}, {"avg_cost", 1}}}, {"requestKey", "k"}})["part_number"],
            "P-1002");
}

TEST_F(PartPostings, LedgerInventoryEqualsTheStockValueAfterManyChanges) {
  // Costs with fractions of a cent, where rounding each change on its own would drift from the rounded value.
  std::string id = create({{"qoh", 3}, {"avg_cost", 0.001}});
  // The first steps raise the value by 0.003 each, which alone rounds to nothing, yet the stock is
  // worth 0.006 after the first of them and the ledger must show 0.01. The list also goes down,
  // through zero and back to the starting cost.
  for (double cost : {0.002, 0.003, 0.004, 1.005, 1.115, 2.345, 0.333, 0.0, 7.777, 7.7771, 0.001}) {
    set_cost(id, cost);
    EXPECT_NEAR(balance("1200"), round_cents(3 * cost), 1e-9) << "after cost " << cost;
    // Opening entries go against 3100 and revaluations against 5100, so the three accounts
    // together must cancel out.
    EXPECT_NEAR(balance("1200") + balance("3100") + balance("5100"), 0.0, 1e-9);
  }
}

}  // namespace
}  // namespace plixa::test
