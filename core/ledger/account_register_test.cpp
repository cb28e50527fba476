// One account's register: its lines in date order with the running balance on its normal side.
#include <gtest/gtest.h>

#include <tuple>

#include "core/ledger/ledger_fixture.h"
#include "core/util/json.h"
#include "core/util/money.h"

namespace plixa::test {

namespace {
// Entries with fixed numbers, so the text order of numbers shows.
void insert_entry(App& app, const std::string& id, const std::string& number, const std::string& date,
                  const std::string& account, double debit, double credit, const std::string& counter = "acc-6900") {
  // The rows are written straight to the tables, past the posting code, so that the test picks the
  // entry number itself.
  SQLite::Statement e(
      app.db(), "INSERT INTO journal_entries (id, entry_number, entry_date, description) VALUES (?1, ?2, ?3, ?4)");
  e.bind(1, id);
  e.bind(2, number);
  e.bind(3, date);
  e.bind(4, "entry " + number);
  e.exec();
  // The line id is the entry id and the account joined by a dash, such as e2-acc-1010, which a
  // test below uses to reach one line. The insert gives no entry_date, though account_register
  // joins and filters on it, so these tests count on the database to fill it.
  SQLite::Statement l(app.db(),
                      "INSERT INTO journal_entry_lines (id, journal_entry_id, account_id, debit, credit, description, "
                      "sort_order) VALUES (?1 || '-' || ?2, ?1, ?2, ?3, ?4, 'line memo', ?5)");
  // The second line swaps the amounts onto the counter account so that the entry balances;
  // `counter` must differ from `account`, or both lines would get the same id.
  for (auto [acc, d, c, order] : {std::tuple{account, debit, credit, 0}, std::tuple{counter, credit, debit, 1}}) {
    l.reset();
    l.bind(1, id);
    l.bind(2, acc);
    l.bind(3, d);
    l.bind(4, c);
    l.bind(5, order);
    l.exec();
  }
}

// Joins number and balance, such as JE-2000=4, so one comparison checks order and running total
// together.
std::vector<std::string> numbers_and_balances(const Json& lines) {
  std::vector<std::string> out;
  for (const Json& l : lines)
    out.push_back(l["entry_number"].get<std::string>() + "=" + format_number(l["running_balance"].get<double>()));
  return out;
}
using V = std::vector<std::string>;
}  // namespace

// Both accounts get the same amounts and their balances come out with opposite signs: on
// credit-normal acc-2100, 0 + 300, then - 100, then + 50 gives 300, 200, 250; on debit-normal
// acc-1010 the negatives.
TEST(AccountRegister, RunningBalancesFollowTheNormalSideAndTheDateBounds) {
  App app;
  for (const char* acc : {"acc-2100", "acc-1010"}) {
    // The account goes into the entry ids and numbers to keep the two sets apart; the counter
    // lines land on acc-6900, outside both registers.
    std::string a = acc;
    insert_entry(app, a + "1", "JE-" + a + "-1", "2026-03-01", a, 0, 300);
    insert_entry(app, a + "2", "JE-" + a + "-2", "2026-03-02", a, 100, 0);
    insert_entry(app, a + "3", "JE-" + a + "-3", "2026-03-03", a, 0, 50);
  }
  struct Case {
    const char* account;
    Json args;
    std::vector<double> balances;
  } cases[] = {
      {"acc-2100", Json::object(), {300, 200, 250}},
      {"acc-1010", Json::object(), {-300, -200, -250}},
      {"acc-2100", {{"from", nullptr}, {"to", nullptr}}, {300, 200, 250}},
      // No opening balance: the first line shown starts from zero.
      {"acc-2100", {{"from", "2026-03-02"}}, {-100, -50}},
      {"acc-1010", {{"from", "2026-03-02"}}, {100, 50}},
      {"acc-2100", {{"to", "2026-03-02"}}, {300, 200}},
      {"acc-2100", {{"from", "2026-03-02"}, {"to", "2026-03-02"}}, {-100}},
      {"acc-2100", {{"from", "2026-03-04"}}, {}},
      {"acc-3100", Json::object(), {}},  // an account without lines
  };
  for (const auto& c : cases) {
    Json args = c.args;
    args["accountId"] = c.account;
    std::vector<double> got;
    for (const Json& l : app.ok("account_register", args)) got.push_back(l["running_balance"]);
    EXPECT_EQ(got, c.balances) << c.account << " " << c.args.dump();
  }
}

// The query reads the two entries of 2026-03-05 by debit, JE-1001 (1) before JE-10000 (2), so the
// expected order depends on the later sort by number: at the fourth digit, 0 comes before 1.
TEST(AccountRegister, LinesCarryTheEntrysFieldsAndOrderByDateThenNumberAsText) {
  App app;
  insert_entry(app, "e3", "JE-1001", "2026-03-05", "acc-1010", 1, 0);
  insert_entry(app, "e2", "JE-10000", "2026-03-05", "acc-1010", 2, 0);
  insert_entry(app, "e1", "JE-2000", "2026-03-04", "acc-1010", 4, 0);
  EXPECT_EQ(numbers_and_balances(app.ok("account_register", {{"accountId", "acc-1010"}})),
            (V{"JE-2000=4", "JE-10000=6", "JE-1001=7"}));
  // The full text pins the key order and shows that the description is the entry's, not the line's
  // own 'line memo'.
  EXPECT_EQ(app.ok("account_register", {{"accountId", "acc-1010"}, {"to", "2026-03-04"}}).dump(),
            R"([{"entry_number":"JE-2000","entry_date":"2026-03-04","description":"entry JE-2000",)"
            R"("debit":4.0,"credit":0.0,"running_balance":4.0}])");
}

TEST(AccountRegister, ADeactivatedAccountKeepsItsRegisterAndAnUnknownOneIsRefused) {
  App app;
  ASSERT_EQ(post_error(app, "2026-03-01", {dr("acc-1300", 80), cr("acc-1010", 80)}), "");
  app.ok("update_account", {{"id", "acc-1300"}, {"isActive", false}});
  Json lines = app.ok("account_register", {{"accountId", "acc-1300"}});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["debit"], 80.0);
  EXPECT_EQ(lines[0]["description"], "entry");

  EXPECT_EQ(app.err("account_register", {{"accountId", "1010"}}), "Account not found");  // a number, not an id
  // A missing key is refused by the argument check, so it gets a different message from an unknown
  // id.
  EXPECT_EQ(app.err("account_register", Json::object()),
            "invalid args `accountId` for command `account_register`: command account_register missing required "
            "key accountId");
}

TEST(AccountRegister, AnUnreadableLineIsLeftOut) {
  App app;
  insert_entry(app, "e1", "JE-1", "2026-03-01", "acc-1010", 10, 0);
  insert_entry(app, "e2", "JE-2", "2026-03-02", "acc-1010", 5, 0);
  insert_entry(app, "e3", "JE-3", "2026-03-03", "acc-1010", 1, 0);
  // The text cannot be read as a number, so the line is dropped before it touches the balance: 10
  // + 1 = 11, not 16.
  app.db().exec("UPDATE journal_entry_lines SET debit = 'ten' WHERE id = 'e2-acc-1010'");
  EXPECT_EQ(numbers_and_balances(app.ok("account_register", {{"accountId", "acc-1010"}})), (V{"JE-1=10", "JE-3=11"}));
}

TEST(AccountRegister, ADatesLinesComeByEntryNumberAndEachEntrysLinesInTheirOwnOrder) {
  App app;
  // The lines are inserted out of order. On 2026-03-05 the query reads debits 1, 2, 4, and the
  // sort puts JE-100 first: 8 + 4 = 12, then 13 and 15. SQLite orders text after numbers, so
  // 'sixteen' is read last on its date, after the 32 that makes 47.
  app.db().exec(R"sql(
INSERT INTO journal_entries (id, entry_number, entry_date, description) VALUES
  ('e-b', 'JE-20', '2026-03-05', 'b'), ('e-a', 'JE-100', '2026-03-05', 'a'), ('e-c', 'JE-3', '2026-03-04', 'c'),
  ('e-d', 'JE-1', '2026-03-06', 'd'), ('e-e', 'JE-0', '2026-03-06', 'e');
INSERT INTO journal_entry_lines (id, journal_entry_id, account_id, debit, credit, sort_order) VALUES
  ('b3', 'e-b', 'acc-1010', 2, 0, 2), ('b2', 'e-b', 'acc-6900', 0, 3, 1), ('b1', 'e-b', 'acc-1010', 1, 0, 0),
  ('a1', 'e-a', 'acc-1010', 4, 0, 0), ('c1', 'e-c', 'acc-1010', 8, 0, 0),
  ('d1', 'e-d', 'acc-1010', 'sixteen', 0, 0), ('e1', 'e-e', 'acc-1010', 32, 0, 0);
)sql");
  // JE-100 sorts before JE-20 as text; JE-20's own lines keep their order; the unreadable last line of a date
  // is left out and the next date still follows.
  EXPECT_EQ(numbers_and_balances(app.ok("account_register", {{"accountId", "acc-1010"}})),
            (V{"JE-3=8", "JE-100=12", "JE-20=13", "JE-20=15", "JE-0=47"}));
  // The bound leaves out JE-3, so these balances are the ones above less its 8.
  EXPECT_EQ(numbers_and_balances(app.ok("account_register", {{"accountId", "acc-1010"}, {"from", "2026-03-05"}})),
            (V{"JE-100=4", "JE-20=5", "JE-20=7", "JE-0=39"}));
}

// The reply is written as text row by row: it holds what the JSON writer gives for the same rows, key order,
// escapes, replaced bytes and numbers included, whether sent alone or as the answer of a request line.
TEST(AccountRegister, TheReplyTextIsWhatTheJsonWriterGivesForTheSameRows) {
  App app;
  EXPECT_EQ(app.call("account_register", {{"accountId", "acc-1010"}}).text, "[]");
  // The rows mix quotes, control characters, an invalid UTF-8 byte, an empty text and numbers far
  // apart in size. By debit they would come as JE-2, JE-3, JE-1, so the sort by number matters
  // here too.
  struct Row {
    const char* number;
    std::string description;
    double debit, credit;
  } rows[] = {
      {"JE-1", "He said \"paid\"\\ in full\n\tthanks", 1234567.891, 0},
      {"JE-2", "Caf\xc3\xa9 \xe2\x82\xac and a stray byte \xff\x01", 0, 0.1 + 0.2},
      {"JE-3", "", 1e-7, 2.5e16},
  };
  Json expected = Json::array();
  double running = 0.0;
  int n = 0;
  for (const Row& r : rows) {
    const std::string id = "e" + std::to_string(++n);
    SQLite::Statement e(app.db(),
                        "INSERT INTO journal_entries (id, entry_number, entry_date, description) "
                        "VALUES (?1, ?2, '2026-03-01', ?3)");
    e.bind(1, id);
    e.bind(2, r.number);
    e.bind(3, r.description);
    e.exec();
    SQLite::Statement l(app.db(),
                        "INSERT INTO journal_entry_lines (id, journal_entry_id, account_id, debit, credit) "
                        "VALUES (?1, ?1, 'acc-1010', ?2, ?3)");
    l.bind(1, id);
    l.bind(2, r.debit);
    l.bind(3, r.credit);
    l.exec();
    // Adds up in the register's order with its debit-normal formula, so rounding falls the same
    // way and the texts can match exactly.
    running += r.debit - r.credit;
    expected.push_back(Json{{"entry_number", r.number},
                            {"entry_date", "2026-03-01"},
                            {"description", r.description},
                            {"debit", r.debit},
                            {"credit", r.credit},
                            {"running_balance", running}});
  }
  Reply reply = app.call("account_register", {{"accountId", "acc-1010"}});
  ASSERT_TRUE(reply.ok) << reply.error;
  // The rows travel as ready text, leaving the JSON value null.
  EXPECT_TRUE(reply.value.is_null());
  EXPECT_EQ(reply.text, dump_json(expected));
  // answer_text wraps the rows under the key "ok"; value_text gives them bare.
  EXPECT_EQ(answer_text(reply), dump_json(Json{{"ok", expected}}));
  EXPECT_EQ(value_text(reply), dump_json(expected));
}

}  // namespace plixa::test
