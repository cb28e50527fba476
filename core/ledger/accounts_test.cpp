// The chart of accounts: the seeded chart, creating and updating accounts, and what deactivation means.
#include <gtest/gtest.h>

#include <regex>

#include "core/ledger/ledger_fixture.h"
#include "core/ledger/posting.h"

namespace plixa::test {

namespace {
long long count_accounts(App& app) { return ledger_rows(app, "accounts"); }

// Gives JSON null when no account has the number, which the tests compare with nullptr.
Json find_account(App& app, const std::string& number, bool include_inactive = true) {
  for (const Json& a : app.ok("list_accounts", {{"includeInactive", include_inactive}}))
    if (a["account_number"] == number) return a;
  return nullptr;
}
}  // namespace

TEST(LedgerAccounts, FreshChartListsTheSeededAccountsInNumberOrder) {
  App app;
  Json all = app.ok("list_accounts", {{"includeInactive", true}});
  std::vector<std::string> numbers;
  int system = 0;
  for (const Json& a : all) {
    numbers.push_back(a["account_number"]);
    system += a["is_system"].get<bool>() ? 1 : 0;
  }
  // Pins the whole seeded chart, so adding an account there means changing this list and the 27
  // that the counts below expect.
  EXPECT_EQ(numbers,
            (std::vector<std::string>{"1010", "1100", "1200", "1250", "1300", "1500", "2100", "2150", "2200",
                                      "2250", "2300", "3100", "3200", "3300", "4100", "4200", "4900", "5100",
                                      "5150", "5200", "6100", "6200", "6300", "6400", "6500", "6600", "6900"}));
  EXPECT_EQ(system, 13);
  // Comparing the text checks the key order and the absence of extra keys too.
  EXPECT_EQ(dump_json(all[0]),
            R"({"id":"acc-1010","account_number":"1010","name":"Cash","account_type":"asset","normal_balance":"debit",)"
            R"("is_system":true,"is_active":true,"description":"Cash and cash equivalents"})");
  EXPECT_EQ(find_account(app, "1300")["description"], nullptr);
}

// The two bad types are stopped by create_account's own list, the other two cases by the table:
// "Debit" fails its CHECK on case, and 1010 is already taken in the seeded chart.
TEST(LedgerAccounts, CreateRefusesBadTypesSidesAndTakenNumbers) {
  App app;
  struct Case {
    std::string number, type, side, message;
  } cases[] = {
      {"7000", "Asset", "debit", "Invalid account type: Asset"},
      {"7000", "", "debit", "Invalid account type: "},
      {"7000", "asset", "Debit", "CHECK constraint failed"},
      {"1010", "asset", "debit", "UNIQUE constraint failed: accounts.account_number"},
  };
  for (const auto& c : cases) {
    std::string e =
        app.err("create_account",
                {{"accountNumber", c.number}, {"name", "X"}, {"accountType", c.type}, {"normalBalance", c.side}});
    // Searched as a substring, because SQLite's CHECK message goes on to name what failed.
    EXPECT_NE(e.find(c.message), std::string::npos) << c.type << "/" << c.side << ": " << e;
  }
  // None of the four refused calls may leave a row behind.
  EXPECT_EQ(count_accounts(app), 27);
}

TEST(LedgerAccounts, CreatedAccountIsActiveAndNotSystem) {
  App app;
  Json id = app.ok("create_account", {{"accountNumber", "6700"},
                                      {"name", "Travel"},
                                      {"accountType", "expense"},
                                      {"normalBalance", "debit"},
                                      {"description", "Trips"}});
  ASSERT_TRUE(id.is_string());
  // A version 4 UUID in lower case: the third group starts with 4 and the fourth with 8, 9, a or
  // b.
  EXPECT_TRUE(std::regex_match(id.get<std::string>(),
                               std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
  app.ok("create_account",
         {{"accountNumber", "6800"}, {"name", "Fees"}, {"accountType", "expense"}, {"normalBalance", "debit"}});

  // Looked up among active accounts alone, so finding it already shows that the new account is
  // active.
  Json travel = find_account(app, "6700", false);
  EXPECT_EQ(travel["id"], id);
  EXPECT_EQ(travel["is_system"], false);
  EXPECT_EQ(travel["is_active"], true);
  EXPECT_EQ(travel["description"], "Trips");
  EXPECT_EQ(find_account(app, "6800")["description"], nullptr);
}

TEST(LedgerAccounts, SystemAccountsCannotBeDeactivatedOthersCan) {
  App app;
  EXPECT_EQ(app.err("update_account", {{"id", "acc-1010"}, {"isActive", false}}), "Cannot deactivate a system account");
  EXPECT_EQ(find_account(app, "1010")["is_active"], true);

  // 2300 is looked up by number but is not a system account: deactivating it makes those lookups fail.
  app.ok("update_account", {{"id", "acc-2300"}, {"isActive", false}});
  EXPECT_EQ(find_account(app, "2300", false), nullptr);
  EXPECT_EQ(find_account(app, "2300")["is_active"], false);
  try {
    lookup_system_account(app.db(), "2300");
    // Without this the test would pass if the lookup did not throw.
    ADD_FAILURE() << "lookup of an inactive account succeeded";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "System account 2300 not found \u2014 chart of accounts may need setup");
  }
  // Posting by account id is refused as well, so deactivation blocks new entries and not just
  // lookups by number.
  EXPECT_EQ(post_error(app, "2026-03-05", {dr("acc-1010", 5), cr("acc-2300", 5)}),
            "Journal account is missing or inactive");

  app.ok("update_account", {{"id", "acc-2300"}, {"isActive", true}});
  // Deactivation can be undone: the same row comes back under its old id.
  EXPECT_EQ(lookup_system_account(app.db(), "2300"), "acc-2300");
}

TEST(LedgerAccounts, UpdateChangesOnlyWhatIsSent) {
  App app;
  EXPECT_EQ(app.ok("update_account", {{"id", "acc-1010"}, {"name", "Bank"}}), nullptr);
  Json cash = find_account(app, "1010");
  EXPECT_EQ(cash["name"], "Bank");
  EXPECT_EQ(cash["description"], "Cash and cash equivalents");
  EXPECT_EQ(cash["is_active"], true);

  // An explicit null name counts as absent, so "Bank" from the first update must survive.
  app.ok("update_account", {{"id", "acc-1010"}, {"description", "Current account"}, {"name", nullptr}});
  cash = find_account(app, "1010");
  EXPECT_EQ(cash["name"], "Bank");
  EXPECT_EQ(cash["description"], "Current account");

  EXPECT_EQ(app.err("update_account", {{"id", "no-such"}, {"name", "X"}}), "Account not found");
  // An id alone asks for no change yet is still refused, since the account is looked up before the
  // update.
  EXPECT_EQ(app.err("update_account", {{"id", "no-such"}}), "Account not found");
}

TEST(LedgerAccounts, ChangingTheChartNeedsAnAdminWhenASessionIsSent) {
  App app;
  Users users(app);
  std::string clerk = users.session_for("user");
  std::string viewer = users.session_for("readonly");
  Json create{{"accountNumber", "6700"},
              {"name", "Travel"},
              {"accountType", "expense"},
              {"normalBalance", "debit"},
              {"sessionId", clerk}};
  // Both refusals come from the role check and must leave the chart as it was, which the count and
  // the flag below confirm.
  EXPECT_EQ(app.err("create_account", create), "Insufficient permissions: admin required, you have user");
  EXPECT_EQ(app.err("update_account", {{"id", "acc-6100"}, {"isActive", false}, {"sessionId", clerk}}),
            "Insufficient permissions: admin required, you have user");
  EXPECT_EQ(count_accounts(app), 27);
  EXPECT_EQ(find_account(app, "6100")["is_active"], true);

  // Reading the chart is open to a readonly session; the admin rule covers changes.
  EXPECT_EQ(app.ok("list_accounts", {{"includeInactive", false}, {"sessionId", viewer}}).size(), 27u);
  // The same arguments pass once the session is an admin's, so the role alone caused the refusal.
  create["sessionId"] = users.admin_session();
  app.ok("create_account", create);
  EXPECT_EQ(count_accounts(app), 28);
}

}  // namespace plixa::test
