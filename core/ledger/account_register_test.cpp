// One account's register: its lines in date order with the running balance on its normal side.
#include <gtest/gtest.h>

#include <tuple>

#include "core/util/money.h"
#include "core/ledger/ledger_fixture.h"

namespace plixa::test {

namespace {
// Entries with fixed numbers, so the text order of numbers shows.
void insert_entry(App& app, const std::string& id, const std::string& number, const std::string& date,
                  const std::string& account, double debit, double credit, const std::string& counter = "acc-6900") {
  SQLite::Statement e(
      app.db(), "INSERT INTO journal_entries (id, entry_number, entry_date, description) VALUES (?1, ?2, ?3, ?4)");
  e.bind(1, id);
  e.bind(2, number);
  e.bind(3, date);
  e.bind(4, "entry " + number);
  e.exec();
  SQLite::Statement l(app.db(),
                      "INSERT INTO journal_entry_lines (id, journal_entry_id, account_id, debit, credit, description, "
                      "sort_order) VALUES (?1 || '-' || ?2, ?1, ?2, ?3, ?4, 'line memo', ?5)");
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

std::vector<std::string> numbers_and_balances(const Json& lines) {
  std::vector<std::string> out;
  for (const Json& l : lines)
    out.push_back(l["entry_number"].get<std::string>() + "=" + format_number(l["running_balance"].get<double>()));
  return out;
}
using V = std::vector<std::string>;
}  // namespace

TEST(AccountRegister, RunningBalancesFollowTheNormalSideAndTheDateBounds) {
  App app;
  for (const char* acc : {"acc-2100", "acc-1010"}) {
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

TEST(AccountRegister, LinesCarryTheEntrysFieldsAndOrderByDateThenNumberAsText) {
  App app;
  insert_entry(app, "e3", "JE-1001", "2026-03-05", "acc-1010", 1, 0);
  insert_entry(app, "e2", "JE-10000", "2026-03-05", "acc-1010", 2, 0);
  insert_entry(app, "e1", "JE-2000", "2026-03-04", "acc-1010", 4, 0);
  EXPECT_EQ(numbers_and_balances(app.ok("account_register", {{"accountId", "acc-1010"}})),
            (V{"JE-2000=4", "JE-10000=6", "JE-1001=7"}));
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
  EXPECT_EQ(app.err("account_register", Json::object()),
            "invalid args `accountId` for command `account_register`: command account_register missing required "
            "key accountId");
}

TEST(AccountRegister, AnUnreadableLineIsLeftOut) {
  App app;
  insert_entry(app, "e1", "JE-1", "2026-03-01", "acc-1010", 10, 0);
  insert_entry(app, "e2", "JE-2", "2026-03-02", "acc-1010", 5, 0);
  insert_entry(app, "e3", "JE-3", "2026-03-03", "acc-1010", 1, 0);
  app.db().exec("UPDATE journal_entry_lines SET debit = 'ten' WHERE id = 'e2-acc-1010'");
  EXPECT_EQ(numbers_and_balances(app.ok("account_register", {{"accountId", "acc-1010"}})), (V{"JE-1=10", "JE-3=11"}));
}

}  // namespace plixa::test
