// Manual movements and physical counts through create_adjustment: the count against the quantity the user saw,
// the entry at the part's average cost and its accounts, locked periods, request keys, and the list.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <chrono>

#include "core/util/clock.h"
#include "core/util/money.h"
#include "tests/support/query_rows.h"
#include "tests/support/test_support.h"

namespace plixa::test {

namespace {

// Mid-month noon, so the local month is the same in any time zone of the test machine.
class Adjustments : public ::testing::Test {
 protected:
  // The expected entry dates of 2030-06-15 and the lock on June 2030 depend on this fixed time.
  Adjustments() {
    set_clock_for_tests(std::chrono::sys_days{std::chrono::year{2030} / 6 / 15} + std::chrono::hours(12));
  }
  // The test clock outlives the fixture object, so it is cleared here to keep later tests from
  // running in 2030.
  ~Adjustments() override { set_clock_for_tests(std::nullopt); }

  // Writes the row directly, so the opening stock has no journal entry and even a negative cost
  // gets in. The id doubles as the part number, which the list test relies on.
  void add_part(const std::string& id, double qoh, double avg_cost) {
    SQLite::Statement st(app.db(), "INSERT INTO parts (id, part_number, qoh, avg_cost) VALUES (?1, ?1, ?2, ?3)");
    st.bind(1, id);
    st.bind(2, qoh);
    st.bind(3, avg_cost);
    st.exec();
  }

  // The result keeps the row format of query_rows, such as "14.0|\n", and is compared in that
  // form.
  std::string qoh(const std::string& id) {
    return query_rows(app.db(), "SELECT qoh FROM parts WHERE id = '" + id + "'");
  }

  // Every entry with its lines: "source_type|date|description|account|debit|credit|memo|", lines in order.
  std::string entries() {
    // Adjustment ids are not known in advance, so the second column prints 1 when the entry's
    // source id is that of an existing adjustment row. Amounts are printed with two decimals so
    // that the comparison is by cents.
    return query_rows(app.db(),
                      "SELECT j.source_type, j.source_id = (SELECT id FROM inventory_adjustments a "
                      "WHERE a.id = j.source_id), j.entry_date, j.description, a.account_number, "
                      "printf('%.2f', l.debit), printf('%.2f', l.credit), l.description "
                      "FROM journal_entries j JOIN journal_entry_lines l ON l.journal_entry_id = j.id "
                      "JOIN accounts a ON a.id = l.account_id ORDER BY j.rowid, l.sort_order");
  }

  // One row in the order movements, journal entries, receipts: "2|2|1" means two movements, two
  // entries and one receipt.
  std::string counts() {
    return query_rows(app.db(),
                      "SELECT (SELECT COUNT(*) FROM inventory_adjustments), (SELECT COUNT(*) FROM journal_entries), "
                      "(SELECT COUNT(*) FROM mutation_receipts)");
  }

  // An absent reason is left out of the object instead of being sent as null, and reference is not
  // sent at all, so these calls also show that both fields are optional.
  static Json input(const std::string& part, const std::string& type, double qty,
                    std::optional<std::string> reason = std::nullopt) {
    Json in = {{"part_id", part}, {"adj_type", type}, {"qty_delta", qty}};
    if (reason) in["reason"] = *reason;
    return in;
  }

  // GoogleTest builds a new fixture for each test, so each one starts with its own App and no
  // stock or entries from another.
  App app;
};

}  // namespace

TEST_F(Adjustments, MovementsPostTheirValueAtAverageCostRoundedToCents) {
  add_part("p", 10, 2.5);
  add_part("q", 10, 0.25);
  add_part("free", 10, 0.0);
  EXPECT_EQ(app.ok("create_adjustment", {{"input", input("p", "receipt", 4, "Found on shelf")}}).get<double>(), 14.0);
  EXPECT_EQ(app.ok("create_adjustment", {{"input", input("p", "issue", -2)}}).get<double>(), 12.0);
  // 0.5 × 0.25 = 0.125, rounded half away from zero.
  app.ok("create_adjustment", {{"input", input("q", "adjustment", 0.5)}});
  // No value, no entry.
  app.ok("create_adjustment", {{"input", input("free", "adjustment", -3)}});

  EXPECT_EQ(entries(),
            "inventory_adjustment|1|2030-06-15|Manual inventory movement|1200|10.00|0.00|Found on shelf|\n"
            "inventory_adjustment|1|2030-06-15|Manual inventory movement|5100|0.00|10.00|Found on shelf|\n"
            "inv_issue|1|2030-06-15|Manual inventory movement|1200|0.00|5.00|<null>|\n"
            "inv_issue|1|2030-06-15|Manual inventory movement|5100|5.00|0.00|<null>|\n"
            "inventory_adjustment|1|2030-06-15|Manual inventory movement|1200|0.13|0.00|<null>|\n"
            "inventory_adjustment|1|2030-06-15|Manual inventory movement|5100|0.00|0.13|<null>|\n");
  // Four movement rows against three entries: the part without a cost still gets its row, with the
  // unit cost recorded as zero.
  EXPECT_EQ(query_rows(app.db(), "SELECT part_id, unit_cost FROM inventory_adjustments ORDER BY rowid"),
            "p|2.5|\np|2.5|\nq|0.25|\nfree|0.0|\n");
}

// Each movement posts the change of the part's rounded stock value, as a cost change does, so the inventory
// account stays equal to the sum of round(qoh × avg_cost) over the parts whatever the sequence.
TEST_F(Adjustments, TheInventoryAccountEqualsTheStockValueAfterMixedMovementsAndCostChanges) {
  // Debits less credits, as inventory is a debit account; COALESCE gives 0.00 while the account
  // has no lines.
  auto ledger_1200 = [&] {
    return query_rows(app.db(),
                      "SELECT printf('%.2f', COALESCE(SUM(l.debit - l.credit), 0)) FROM journal_entry_lines l "
                      "JOIN accounts a ON a.id = l.account_id WHERE a.account_number = '1200'");
  };
  // Each part is rounded before it is added. Two parts worth 0.004 each count as 0.00 here, while
  // rounding their sum would give 0.01 and disagree with the ledger.
  auto stock_value = [&] {
    double sum = 0;
    SQLite::Statement st(app.db(), "SELECT qoh, avg_cost FROM parts");
    while (st.executeStep()) sum += round_cents(st.getColumn(0).getDouble() * st.getColumn(1).getDouble());
    // Laid out like a query_rows result so that the two sides compare as plain strings.
    return fmt::format("{:.2f}|\n", sum);
  };
  // Goes through the create_part command, not add_part: the ledger can only match the stock value
  // if the opening value is posted too.
  auto make = [&](double qoh, double cost) {
    return app.ok("create_part", {{"input", {{"qoh", qoh}, {"avg_cost", cost}}}})["id"].get<std::string>();
  };
  auto move = [&](const std::string& part, const std::string& type, double qty) {
    app.ok("create_adjustment", {{"input", input(part, type, qty)}});
  };
  auto cost = [&](const std::string& part, double c) {
    app.ok("update_part", {{"input", {{"id", part}, {"avg_cost", c}}}});
  };

  // The short run that used to leave 0.68 against a stock value of 0.67.
  const std::string a = make(3, 0.333);
  // The rounded value runs 3 × 0.333 = 1.00, then 4 × 0.333 = 1.33, then 4 × 0.337 = 1.35, then 2
  // × 0.337 = 0.67. The issue must therefore post 0.68; its own 2 × 0.337, rounded to 0.67, would
  // leave a cent behind.
  move(a, "receipt", 1);
  cost(a, 0.337);
  move(a, "issue", -2);
  EXPECT_EQ(ledger_1200(), "0.67|\n");
  EXPECT_EQ(stock_value(), "0.67|\n");

  // The opening value, 7 × 0.005 = 0.035, lies on a half cent, so rounding matters from the first
  // step on.
  const std::string b = make(7, 0.005);
  // The meaning of value depends on kind: a signed quantity for a movement, the new average cost
  // for "cost", the absolute quantity found for "count".
  struct Step {
    std::string part;
    std::string kind;  // a movement type, "cost" or "count"
    double value;
  };
  // The steps mix fractional quantities, a receipt at cost zero and a count down to nothing. They
  // end with a at 1 × 0.001 and b at 0 pieces, so the account has to come back to 0.00.
  const std::vector<Step> steps = {
      {a, "receipt", 5},   {b, "issue", -1},        {a, "cost", 1.115},   {a, "issue", -3},   {b, "adjustment", 3},
      {b, "cost", 0.125},  {a, "adjustment", -0.5}, {b, "receipt", 0.3},  {a, "count", 1.25}, {b, "issue", -2.7},
      {a, "cost", 2.345},  {a, "receipt", 11},      {b, "cost", 0.0},     {b, "receipt", 4},  {b, "cost", 7.7771},
      {a, "issue", -7.25}, {b, "count", 0},         {a, "adjustment", 1}, {a, "cost", 0.001}, {a, "issue", -5},
  };
  for (const Step& s : steps) {
    if (s.kind == "cost") {
      cost(s.part, s.value);
    } else if (s.kind == "count") {
      // A count must name the current quantity, so it is read back first; std::stod stops at the
      // column separator.
      const double on_hand = std::stod(qoh(s.part));
      app.ok("create_adjustment",
             {{"input", input(s.part, "adjustment", 1)}, {"countedQty", s.value}, {"expectedQoh", on_hand}});
    } else {
      move(s.part, s.kind, s.value);
    }
    // Compared after each step, not just at the end, so that two errors cannot cancel out and the
    // message names the step that broke the match.
    EXPECT_EQ(ledger_1200(), stock_value()) << s.kind << " " << s.value;
  }
}

TEST_F(Adjustments, TheProductClassSuppliesTheAccounts) {
  add_part("p", 0, 3);
  std::string cls = app.ok("create_product_class",
                           {{"input", {{"code", "RAW"}, {"inventory_account", "1300"}, {"cos_account", "5200"}}}})
                        .get<std::string>();
  // Has to come before the movement, since the accounts are looked up when it posts.
  app.ok("assign_parts_to_class", {{"partIds", {"p"}}, {"classId", cls}});
  app.ok("create_adjustment", {{"input", input("p", "receipt", 1)}});
  EXPECT_EQ(query_rows(app.db(),
                       "SELECT a.account_number, l.debit, l.credit FROM journal_entry_lines l "
                       "JOIN accounts a ON a.id = l.account_id ORDER BY l.sort_order"),
            "1300|3.0|0.0|\n5200|0.0|3.0|\n");

  // A missing fallback account fails the movement even though the class maps the slot.
  app.db().exec("UPDATE accounts SET is_active = 0 WHERE account_number = '5100'");
  EXPECT_EQ(app.err("create_adjustment", {{"input", input("p", "receipt", 1)}}),
            "System account 5100 not found — chart of accounts may need setup");
  // Still the 1 from the first receipt: the refused movement left no stock behind.
  EXPECT_EQ(qoh("p"), "1.0|\n");
}

TEST_F(Adjustments, CountsWriteTheDifferenceAgainstTheQuantityTheUserSaw) {
  add_part("p", 15, 2);
  // A count of 12 opened at 15: a count row of -3, Dr cost of sales / Cr inventory for 6.00. The request's own
  // type and quantity are replaced.
  EXPECT_EQ(app.ok("create_adjustment", {{"input", input("p", "receipt", 99)}, {"countedQty", 12}, {"expectedQoh", 15}})
                .get<double>(),
            12.0);
  // A count of 18 opened at 12 posts the reverse.
  app.ok("create_adjustment", {{"input", input("p", "count", 0)}, {"countedQty", 18}, {"expectedQoh", 12}});
  // The type and quantity that were sent, receipt 99, appear nowhere; the rows hold 12 - 15 = -3
  // and 18 - 12 = 6.
  EXPECT_EQ(query_rows(app.db(), "SELECT adj_type, qty_delta FROM inventory_adjustments ORDER BY rowid"),
            "count|-3.0|\ncount|6.0|\n");
  EXPECT_EQ(entries(),
            "inventory_adjustment|1|2030-06-15|Manual inventory movement|1200|0.00|6.00|<null>|\n"
            "inventory_adjustment|1|2030-06-15|Manual inventory movement|5100|6.00|0.00|<null>|\n"
            "inventory_adjustment|1|2030-06-15|Manual inventory movement|1200|12.00|0.00|<null>|\n"
            "inventory_adjustment|1|2030-06-15|Manual inventory movement|5100|0.00|12.00|<null>|\n");

  // A count equal to the stock writes nothing but still keeps its receipt.
  EXPECT_EQ(app.ok("create_adjustment",
                   {{"input", input("p", "count", 0)}, {"countedQty", 18}, {"expectedQoh", 18}, {"requestKey", "k"}})
                .get<double>(),
            18.0);
  // Only the last count carried a request key, hence one receipt; the movements and entries are
  // still those of the first two counts.
  EXPECT_EQ(counts(), "2|2|1|\n");
  // Counting down to nothing empties the shelf.
  EXPECT_EQ(app.ok("create_adjustment", {{"input", input("p", "count", 0)}, {"countedQty", 0}, {"expectedQoh", 18}})
                .get<double>(),
            0.0);
}

TEST_F(Adjustments, RefusedCountsAndCostsChangeNothing) {
  add_part("p", 14, 2);
  add_part("bad", 5, -1);
  const std::string stale = "Stock changed since this count was opened (now 14). Refresh and recount before saving.";
  struct Case {
    Json args;
    std::string message;
  };
  // The second case gives no expected quantity and gets the stale message too. The malformed
  // inputs fail while the arguments are read, before any stock is looked up, and a request key of
  // spaces counts as empty.
  const Case cases[] = {
      {{{"input", input("p", "count", 0)}, {"countedQty", 12}, {"expectedQoh", 15}}, stale},
      {{{"input", input("p", "count", 0)}, {"countedQty", 12}}, stale},
      {{{"input", input("p", "count", 0)}, {"countedQty", -1}, {"expectedQoh", 14}},
       "Physical count must be finite and nonnegative"},
      {{{"input", input("p", "count", 3)}}, "Physical count requires an absolute quantity and expected stock"},
      {{{"input", input("bad", "receipt", 1)}}, "Part cost must be finite and nonnegative"},
      {{{"input", input("nope", "receipt", 1)}}, "Query returned no rows"},
      {{{"input", Json{{"part_id", "p"}, {"adj_type", "receipt"}}}},
       "invalid args `input` for command `create_adjustment`: missing field `qty_delta`"},
      {{{"input", Json::array({"p", "receipt", 1})}},
       "invalid args `input` for command `create_adjustment`: invalid length 3, expected struct CreateAdjustment "
       "with 5 elements"},
      {{{"input", input("p", "receipt", 1)}, {"requestKey", "  "}}, "Empty request key"},
  };
  // The arguments are printed on a mismatch, because the loop alone would not tell which case
  // failed.
  for (const Case& c : cases) EXPECT_EQ(app.err("create_adjustment", c.args), c.message) << c.args.dump();
  EXPECT_EQ(counts(), "0|0|0|\n");
  EXPECT_EQ(qoh("p"), "14.0|\n");

  // The array form of the request reads as the object it stands for.
  EXPECT_EQ(app.ok("create_adjustment", {{"input", Json::array({"p", "receipt", 1, nullptr, "doc-1"})}}).get<double>(),
            15.0);
  // The array is read by position: part, type, quantity, reason, reference. The null therefore
  // lands in reason and "doc-1" in reference.
  EXPECT_EQ(query_rows(app.db(), "SELECT reason, reference FROM inventory_adjustments"), "<null>|doc-1|\n");
}

TEST_F(Adjustments, ALockedPeriodRefusesTheMovementAndItsReceipt) {
  add_part("p", 10, 2);
  app.ok("set_period_lock", {{"year", 2030}, {"month", 6}, {"lock", true}});
  EXPECT_EQ(app.err("create_adjustment", {{"input", input("p", "receipt", 1)}, {"requestKey", "k-1"}}),
            "Accounting period 2030-06 is locked");
  // The expected 10 matches the stock, so the count passes its own checks and it is the lock that
  // refuses it.
  EXPECT_EQ(app.err("create_adjustment", {{"input", input("p", "count", 0)}, {"countedQty", 7}, {"expectedQoh", 10}}),
            "Accounting period 2030-06 is locked");
  // No receipt may remain for "k-1", or the retry below would be answered from it instead of
  // moving stock.
  EXPECT_EQ(counts(), "0|0|0|\n");
  EXPECT_EQ(qoh("p"), "10.0|\n");

  // Once the month is open again the same key goes through.
  app.ok("set_period_lock", {{"year", 2030}, {"month", 6}, {"lock", false}});
  EXPECT_EQ(app.ok("create_adjustment", {{"input", input("p", "receipt", 1)}, {"requestKey", "k-1"}}).get<double>(),
            11.0);
}

TEST_F(Adjustments, ARequestKeyMovesStockOnceAndGuardsItsArguments) {
  add_part("p", 10, 1);
  // Kept in a variable so that the replay sends exactly the same request.
  Json args = {{"input", input("p", "receipt", 2)}, {"requestKey", "key-1"}};
  EXPECT_EQ(app.ok("create_adjustment", args).get<double>(), 12.0);
  app.ok("create_adjustment", {{"input", input("p", "issue", -5)}});
  // The replay returns the first result although the stock has changed since.
  EXPECT_EQ(app.ok("create_adjustment", args).get<double>(), 12.0);
  // 10 + 2 - 5 = 7; a replay that moved stock again would show 9.
  EXPECT_EQ(qoh("p"), "7.0|\n");
  EXPECT_EQ(counts(), "2|2|1|\n");
  // The payload always has three elements; the last two are null because the request was not a
  // count. The stored result is what the replay returned above.
  EXPECT_EQ(query_rows(app.db(), "SELECT scope, payload, result FROM mutation_receipts"),
            "create_adjustment|[{\"adj_type\":\"receipt\",\"part_id\":\"p\",\"qty_delta\":2.0,\"reason\":null,"
            "\"reference\":null},null,null]|12.0|\n");

  Json other = {{"input", input("p", "receipt", 3)}, {"requestKey", "key-1"}};
  EXPECT_EQ(app.err("create_adjustment", other), "Request key was already used for different data");
  // The movement is the same as in the first request and only the count figures differ. The
  // expected 7 is the current stock, so the key is the one reason left to refuse it.
  Json counted = {{"input", input("p", "receipt", 2)}, {"requestKey", "key-1"}, {"countedQty", 12}, {"expectedQoh", 7}};
  EXPECT_EQ(app.err("create_adjustment", counted), "Request key was already used for different data");
  EXPECT_EQ(counts(), "2|2|1|\n");
}

TEST_F(Adjustments, TheListShowsTheNewestRowsFirstForOnePartOrAll) {
  add_part("a", 0, 0);
  add_part("b", 0, 0);
  app.ok("create_adjustment", {{"input", input("a", "receipt", 1, "first")}});
  app.ok("create_adjustment", {{"input", input("b", "receipt", 2)}});
  Json only_a = app.ok("list_adjustments", {{"partId", "a"}});
  ASSERT_EQ(only_a.size(), 1u);
  // The id and the creation time are not predictable, so they are removed before the rest is
  // compared as text.
  Json row = only_a[0];
  row.erase("id");
  row.erase("created_at");
  EXPECT_EQ(
      row.dump(),
      R"({"part_id":"a","part_number":"a","adj_type":"receipt","qty_delta":1.0,"reason":"first","reference":null})");
  // Checks the full set of keys and their order, including the two removed above.
  std::vector<std::string> keys;
  for (auto& [k, v] : only_a[0].items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "part_id", "part_number", "adj_type", "qty_delta", "reason",
                                            "reference", "created_at"}));

  // 600 older rows of part a: the list of all parts stops at the 500 newest.
  app.db().exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
      "INSERT INTO inventory_adjustments (id, part_id, adj_type, qty_delta, created_at) "
      "SELECT 'old-' || i, 'a', 'receipt', 1, datetime('2020-01-01', '+' || i || ' minutes') FROM n");
  Json all = app.ok("list_adjustments", {{"partId", nullptr}});
  ASSERT_EQ(all.size(), 500u);
  // The two rows made through the command come first, b's being the later one. The old rows follow
  // from the highest number down, so index n holds old-(602 - n): 600 at index 2 and 103 at index
  // 499.
  EXPECT_EQ(all[0]["part_id"], "b");
  EXPECT_EQ(all[1]["reason"], "first");
  EXPECT_EQ(all[2]["id"], "old-600");
  EXPECT_EQ(all[499]["id"], "old-103");
  // Leaving partId out works like sending null.
  EXPECT_EQ(app.ok("list_adjustments").size(), 500u);
}

}  // namespace plixa::test
