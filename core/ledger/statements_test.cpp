// The trial balance, the income statement and the balance sheet, through the dispatcher on fixture ledgers.
#include <gtest/gtest.h>

#include "core/board/board_fixture.h"
#include "core/ledger/ledger_fixture.h"
#include "core/util/money.h"

namespace plixa::test {

namespace {
// ASSERT_EQ returns only from this helper, which has to be void for it, so a refused posting marks
// the test as failed but the test runs on with that entry absent. The date in the message tells
// which posting it was.
void post(App& app, const std::string& date, const std::vector<JeLineInput>& lines) {
  ASSERT_EQ(post_error(app, date, lines), "") << date;
}

// "number:figure" per line of a statement section, so a case reads as one line.
std::vector<std::string> figures(const Json& lines, const char* figure) {
  // The lines are taken in the order the statement gives them and nothing is sorted here, so
  // comparing the result checks the order as well as the figures. A Cash line of 3637.5 becomes
  // "1010:3637.5".
  std::vector<std::string> out;
  for (const Json& l : lines)
    out.push_back(l["account_number"].get<std::string>() + ":" + format_number(l[figure].get<double>()));
  return out;
}
using V = std::vector<std::string>;
}  // namespace

TEST(Statements, AnEmptyLedgerGivesEmptyBalancedStatementsInKeyOrder) {
  App app;
  // Comparing the dumped text pins what a comparison of values would miss: the order of the keys,
  // empty sections as [] and zero totals as 0.0. With no lines the totals differ by 0, which
  // counts as balanced.
  EXPECT_EQ(app.ok("trial_balance", {{"asOf", "2026-03-31"}}).dump(),
            R"({"as_of":"2026-03-31","lines":[],"total_debits":0.0,"total_credits":0.0,"is_balanced":true,)"
            R"("documents_waiting":0})");
  // The income statement has no is_balanced and no documents_waiting key, unlike the other two.
  EXPECT_EQ(app.ok("income_statement", {{"from", "2026-01-01"}, {"to", "2026-03-31"}}).dump(),
            R"({"from_date":"2026-01-01","to_date":"2026-03-31","revenue":[],"total_revenue":0.0,"cogs":[],)"
            R"("total_cogs":0.0,"gross_profit":0.0,"expenses":[],"total_expenses":0.0,"net_income":0.0})");
  EXPECT_EQ(app.ok("balance_sheet", {{"asOf", "2026-03-31"}}).dump(),
            R"({"as_of":"2026-03-31","assets":[],"total_assets":0.0,"liabilities":[],"total_liabilities":0.0,)"
            R"("equity":[],"total_equity":0.0,"net_income_ytd":0.0,"total_liabilities_and_equity":0.0,)"
            R"("is_balanced":true,"documents_waiting":0})");
}

TEST(Statements, OneSaleShowsInAllThreeStatementsWithTheirLineFields) {
  App app;
  post(app, "2026-03-05", {dr("acc-1010", 100), cr("acc-4100", 100)});
  EXPECT_EQ(app.ok("trial_balance", {{"asOf", "2026-03-05"}}).dump(),
            R"({"as_of":"2026-03-05","lines":[)"
            R"({"account_number":"1010","account_name":"Cash","account_type":"asset","normal_balance":"debit",)"
            R"("total_debits":100.0,"total_credits":0.0,"net_balance":100.0},)"
            R"({"account_number":"4100","account_name":"Sales Revenue","account_type":"revenue",)"
            R"("normal_balance":"credit","total_debits":0.0,"total_credits":100.0,"net_balance":100.0}],)"
            R"("total_debits":100.0,"total_credits":100.0,"is_balanced":true,"documents_waiting":0})");
  // Both ends of the range are the day of the sale, so the line shows only if both bounds are
  // inclusive.
  EXPECT_EQ(app.ok("income_statement", {{"from", "2026-03-05"}, {"to", "2026-03-05"}}).dump(),
            R"({"from_date":"2026-03-05","to_date":"2026-03-05","revenue":[)"
            R"({"account_number":"4100","account_name":"Sales Revenue","amount":100.0}],"total_revenue":100.0,)"
            R"("cogs":[],"total_cogs":0.0,"gross_profit":100.0,"expenses":[],"total_expenses":0.0,)"
            R"("net_income":100.0})");
  // The equity section is empty while its total is 100: income not yet closed has no equity line
  // and enters the total through net_income_ytd, 0 + 100. Without that the sheet would show assets
  // of 100 against nothing.
  EXPECT_EQ(app.ok("balance_sheet", {{"asOf", "2026-03-05"}}).dump(),
            R"({"as_of":"2026-03-05","assets":[{"account_number":"1010","account_name":"Cash","balance":100.0}],)"
            R"("total_assets":100.0,"liabilities":[],"total_liabilities":0.0,"equity":[],"total_equity":100.0,)"
            R"("net_income_ytd":100.0,"total_liabilities_and_equity":100.0,"is_balanced":true,)"
            R"("documents_waiting":0})");
}

// One ledger over a year, read at several dates and ranges.
TEST(Statements, FiguresFollowTheDateBoundsAndTheFixedSides) {
  // The cases below share this one ledger and post nothing more, so each expected figure is the
  // running result of the entries dated up to its as-of date. Cash at the end of March is 5000 -
  // 300 - 250 - 800 - 12.5 = 3637.5.
  App app;
  // An expense account numbered before every asset still lists after the assets in the trial balance.
  std::string fees = app.ok(
      "create_account",
      {{"accountNumber", "0900"}, {"name", "Bank Fees"}, {"accountType", "expense"}, {"normalBalance", "debit"}});
  post(app, "2026-01-02", {dr("acc-1010", 5000), cr("acc-3100", 5000)});  // owner investment
  post(app, "2026-02-10", {dr("acc-1200", 800), cr("acc-2100", 800)});    // stock bought on credit
  post(app, "2026-03-01", {dr("acc-1100", 1200), cr("acc-4100", 1200)});  // a sale
  post(app, "2026-03-01", {dr("acc-5100", 500), cr("acc-1200", 500)});    // its cost
  post(app, "2026-03-15", {dr("acc-6100", 300), cr("acc-1010", 300)});    // rent
  post(app, "2026-03-20", {dr("acc-3300", 250), cr("acc-1010", 250)});    // owner draw
  post(app, "2026-03-25", {dr("acc-2100", 800), cr("acc-1010", 800)});    // the stock paid: 2100 nets to zero
  // Cancelling float sums (0.1 + 0.2 against 0.3) net to zero, not to a line of 5e-17.
  post(app, "2026-03-26", {dr("acc-6200", 0.1), dr("acc-6200", 0.2), cr("acc-6200", 0.3)});
  post(app, "2026-03-31", {dr(fees, 12.5), cr("acc-1010", 12.5)});
  post(app, "2026-04-01", {dr("acc-1010", 40), cr("acc-4200", 40)});  // after the March statements

  // The first case lies one day before the first entry and the second on its day, which pins the
  // lower edge. The last lies one day before the 40 posted on April 1, which must not show.
  struct Case {
    const char* as_of;
    V trial;  // number:net_balance, in statement order
    // These sections use a fixed side for each type and drop zero balances, while the trial
    // balance uses the account's own normal side and keeps an account that had postings. So the
    // owner draw is 3300:250 in the trial balance but -250 in equity, where it lowers the total,
    // and the paid-off 2100:0 is missing from the liabilities.
    V assets, liabilities, equity;
    // Year-to-date income is not a line of its own in the equity section. For March 31 it is 1200
    // - 500 - 300 - 12.5 = 387.5, and equity of 5000 - 250 + 387.5 meets the assets of 3637.5 +
    // 1200 + 300, both 5137.5.
    double ytd;
  } cases[] = {
      {"2026-01-01", {}, {}, {}, {}, 0},
      {"2026-01-02", {"1010:5000", "3100:5000"}, {"1010:5000"}, {}, {"3100:5000"}, 0},
      {"2026-03-01",
       {"1010:5000", "1100:1200", "1200:300", "2100:800", "3100:5000", "4100:1200", "5100:500"},
       {"1010:5000", "1100:1200", "1200:300"},
       {"2100:800"},
       {"3100:5000"},
       700},
      {"2026-03-31",
       {"1010:3637.5", "1100:1200", "1200:300", "2100:0", "3100:5000", "3300:250", "4100:1200", "5100:500", "0900:12.5",
        "6100:300", "6200:0"},
       {"1010:3637.5", "1100:1200", "1200:300"},
       {},
       {"3100:5000", "3300:-250"},
       387.5},
  };
  for (const auto& c : cases) {
    Json tb = app.ok("trial_balance", {{"asOf", c.as_of}});
    EXPECT_EQ(figures(tb["lines"], "net_balance"), c.trial) << c.as_of;
    EXPECT_TRUE(tb["is_balanced"].get<bool>()) << c.as_of;
    Json bs = app.ok("balance_sheet", {{"asOf", c.as_of}});
    EXPECT_EQ(figures(bs["assets"], "balance"), c.assets) << c.as_of;
    EXPECT_EQ(figures(bs["liabilities"], "balance"), c.liabilities) << c.as_of;
    EXPECT_EQ(figures(bs["equity"], "balance"), c.equity) << c.as_of;
    EXPECT_DOUBLE_EQ(bs["net_income_ytd"].get<double>(), c.ytd) << c.as_of;
    EXPECT_TRUE(bs["is_balanced"].get<bool>()) << c.as_of;
  }

  struct Range {
    const char *from, *to;
    V revenue, cogs, expenses;
    // Gross is revenue less cogs, and net takes the expenses off that: 1200 - 500 = 700, then 700
    // - 312.5 = 387.5. A range holding only the rent gives a gross of 0 and a net of -300, so a
    // loss keeps its sign.
    double gross, net;
  } ranges[] = {
      {"2026-03-01", "2026-03-31", {"4100:1200"}, {"5100:500"}, {"0900:12.5", "6100:300"}, 700, 387.5},
      {"2026-03-02", "2026-03-15", {}, {}, {"6100:300"}, 0, -300},
      {"2026-03-31", "2026-04-01", {"4200:40"}, {}, {"0900:12.5"}, 40, 27.5},
      {"2026-04-01", "2026-03-01", {}, {}, {}, 0, 0},                 // from after to
      {"", "2026-03-01", {"4100:1200"}, {"5100:500"}, {}, 700, 700},  // an empty from takes everything up to `to`
  };
  // No range here is an error: when `from` is after `to`, no date meets both bounds and the
  // statement comes back empty.
  for (const auto& r : ranges) {
    Json is = app.ok("income_statement", {{"from", r.from}, {"to", r.to}});
    EXPECT_EQ(figures(is["revenue"], "amount"), r.revenue) << r.from;
    EXPECT_EQ(figures(is["cogs"], "amount"), r.cogs) << r.from;
    EXPECT_EQ(figures(is["expenses"], "amount"), r.expenses) << r.from;
    EXPECT_DOUBLE_EQ(is["gross_profit"].get<double>(), r.gross) << r.from;
    EXPECT_DOUBLE_EQ(is["net_income"].get<double>(), r.net) << r.from;
  }
}

TEST(Statements, DeactivatedAccountsKeepTheirBalancesInEveryStatement) {
  App app;
  post(app, "2026-03-01", {dr("acc-1300", 600), cr("acc-1010", 600)});
  post(app, "2026-03-02", {dr("acc-1010", 900), cr("acc-4200", 900)});
  post(app, "2026-03-03", {dr("acc-6600", 150), cr("acc-1300", 150)});
  // The accounts are deactivated after their postings, one asset, one revenue and one expense
  // account, so each kind of section has a line that a filter on active accounts would drop.
  for (const char* id : {"acc-1300", "acc-4200", "acc-6600"})
    app.ok("update_account", {{"id", id}, {"isActive", false}});

  Json tb = app.ok("trial_balance", {{"asOf", "2026-03-31"}});
  // The parentheses around V keep the commas inside its braces from splitting the macro's
  // arguments; a list of one element needs none. Cash is -600 + 900 = 300, and 1300 is 600 - 150 =
  // 450.
  EXPECT_EQ(figures(tb["lines"], "net_balance"), (V{"1010:300", "1300:450", "4200:900", "6600:150"}));
  EXPECT_TRUE(tb["is_balanced"].get<bool>());
  Json is = app.ok("income_statement", {{"from", "2026-03-01"}, {"to", "2026-03-31"}});
  EXPECT_EQ(figures(is["revenue"], "amount"), V{"4200:900"});
  EXPECT_EQ(figures(is["expenses"], "amount"), V{"6600:150"});
  Json bs = app.ok("balance_sheet", {{"asOf", "2026-03-31"}});
  EXPECT_EQ(figures(bs["assets"], "balance"), (V{"1010:300", "1300:450"}));
  // 900 of revenue less 150 of expense, which equals the assets of 300 + 450. Losing any of the
  // deactivated accounts would unbalance the sheet.
  EXPECT_EQ(bs["net_income_ytd"], 750.0);
  EXPECT_TRUE(bs["is_balanced"].get<bool>());
}

// Income of earlier years reaches equity through the retained-earnings line, whether or not the books were
// closed, and whichever day the closing entry is dated.
TEST(Statements, TheBalanceSheetCarriesEarlierYearsIncomeIntoRetainedEarnings) {
  // Each case adds its entries to the same base ledger, whose 2025 income is 2000 - 600 = 1400 and
  // whose 2026 income is 75. Closing on January 1 falls on the new year's side of the split: the
  // 1400 is still carried and the entry credits 3200 with 1400 more, giving 2800, while the year
  // shows 75 - 2000 + 600 = -1325. Equity totals 2475 in all three of the first cases, since
  // closing only moves income within it.
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::vector<JeLineInput>>> extra;
    V equity;
    double ytd;
  } cases[] = {
      {"not closed", {}, {"3100:1000", "3200:1400"}, 75},
      {"closed on the last day of the year",
       {{"2025-12-31", {dr("acc-4100", 2000), cr("acc-5100", 600), cr("acc-3200", 1400)}}},
       {"3100:1000", "3200:1400"},
       75},
      {"closed on the first day of the new year",
       {{"2026-01-01", {dr("acc-4100", 2000), cr("acc-5100", 600), cr("acc-3200", 1400)}}},
       {"3100:1000", "3200:2800"},
       -1325},
      {"a loss in the earlier year",
       {{"2025-12-01", {dr("acc-6500", 1900), cr("acc-1010", 1900)}}},
       {"3100:1000", "3200:-500"},
       75},
      {"the earlier loss offsets the earlier income exactly",
       {{"2025-12-01", {dr("acc-6500", 1400), cr("acc-1010", 1400)}}},
       {"3100:1000"},
       75},
  };
  for (const auto& c : cases) {
    // A new ledger for each case, so one case's closing entry or loss cannot reach the next.
    App app;
    post(app, "2024-06-01", {dr("acc-1010", 1000), cr("acc-3100", 1000)});
    post(app, "2025-05-01", {dr("acc-1100", 2000), cr("acc-4100", 2000)});
    post(app, "2025-05-01", {dr("acc-5100", 600), cr("acc-1200", 600)});
    post(app, "2026-02-01", {dr("acc-1010", 75), cr("acc-4900", 75)});
    // These entries are posted last although some are dated before the February one; the
    // statements go by the entry date, not by the order of posting.
    for (const auto& [date, lines] : c.extra) post(app, date, lines);

    Json bs = app.ok("balance_sheet", {{"asOf", "2026-02-28"}});
    EXPECT_EQ(figures(bs["equity"], "balance"), c.equity) << c.name;
    EXPECT_DOUBLE_EQ(bs["net_income_ytd"].get<double>(), c.ytd) << c.name;
    // Compares the two totals directly besides the flag, because the flag is worked out by the
    // code under test.
    EXPECT_DOUBLE_EQ(bs["total_liabilities_and_equity"].get<double>(), bs["total_assets"].get<double>()) << c.name;
    EXPECT_TRUE(bs["is_balanced"].get<bool>()) << c.name;
    // Retained earnings is the second line because the section is in number order, 3100 before
    // 3200. When the losses cancel the income there is no such line, and the index would be out of
    // range.
    if (c.equity.size() > 1) {
      EXPECT_EQ(bs["equity"][1]["account_name"], "Retained Earnings") << c.name;
    }
    // The earlier year's own sheet shows the income as that year's, not as retained earnings.
    Json year_end = app.ok("balance_sheet", {{"asOf", "2025-12-30"}});
    // December 30 comes before either closing entry, and the year's start is now 2025-01-01, so
    // all the income and losses belong to the current year and nothing is carried into 3200.
    EXPECT_EQ(figures(year_end["equity"], "balance"), V{"3100:1000"}) << c.name;
    EXPECT_TRUE(year_end["is_balanced"].get<bool>()) << c.name;
  }
}

TEST(Statements, AnOmittedAsOfDateIsTodaysLocalDate) {
  App app;
  post(app, "2029-12-31", {dr("acc-1010", 10), cr("acc-4100", 10)});
  LocalZone zone("XYZ5");                         // five hours west of UTC
  PinnedClock clock(utc("2030-01-01 03:00:00"));  // still 2029-12-31 there
  // A missing key and an explicit null both have to mean today. At the pinned instant it is 22:00
  // on December 31 in this zone.
  for (const Json& args : {Json::object(), Json{{"asOf", nullptr}}}) {
    EXPECT_EQ(app.ok("trial_balance", args)["as_of"], "2029-12-31");
    Json bs = app.ok("balance_sheet", args);
    EXPECT_EQ(bs["as_of"], "2029-12-31");
    EXPECT_EQ(bs["net_income_ytd"], 10.0);  // the local year, so the entry is this year's income
    // With the UTC date the year would start on 2030-01-01, and the 10 would move out of
    // net_income_ytd into a retained-earnings line here.
    EXPECT_EQ(bs["equity"], Json::array());
  }
}

TEST(Statements, TheBalanceSheetRefusesAnAsOfThatIsNotADate) {
  App app;
  post(app, "2026-03-05", {dr("acc-1010", 100), cr("acc-4100", 100)});
  // The statements compare dates as text, which matches calendar order only for zero-padded dates:
  // "2026-3-5" would sort after "2026-12-31". The list also covers cut-off texts, days and months
  // that do not exist, letters in the year and a trailing character.
  for (const char* bad :
       {"", "2", "202", "2026", "2026-03", "2026-3-5", "2026-02-30", "2026-13-01", "abcd-01-01", "2026-03-05x"})
    EXPECT_EQ(app.err("balance_sheet", {{"asOf", bad}}), "As-of date must be a valid YYYY-MM-DD date") << bad;
  // A number is refused while the arguments are read, before the date check, hence the different
  // message; it is not turned into text first.
  EXPECT_EQ(app.err("balance_sheet", {{"asOf", 20260305}}),
            "invalid args `asOf` for command `balance_sheet`: invalid type: integer `20260305`, expected a string");
  EXPECT_EQ(app.err("income_statement", {{"from", "2026-01-01"}}),
            "invalid args `to` for command `income_statement`: command income_statement missing required key to");
  // The trial balance refuses the same texts instead of answering an empty statement.
  EXPECT_EQ(app.err("trial_balance", {{"asOf", "2026"}}), "As-of date must be a valid YYYY-MM-DD date");
  // A valid date past the last entry is accepted, and the lines of the year before still count:
  // the trial balance does not start afresh at a new year.
  EXPECT_EQ(app.ok("trial_balance", {{"asOf", "2027-01-01"}})["lines"].size(), 2u);
}

// A statement up to a date after every line reads each account's lines whole; a line without a date still counts
// in none, as it counts in no statement up to a date within the ledger.
TEST(Statements, ALineWithoutADateCountsInNoStatementUpToAnyDate) {
  App app;
  post(app, "2026-03-01", {dr("acc-1010", 100), cr("acc-4100", 100)});
  post(app, "2026-03-02", {dr("acc-1010", 7), cr("acc-4100", 7)});
  // The first date leaves a line after it, so the sums are read with an upper bound. The other two
  // take in the whole ledger, where the bound is left out and another index is read; both ways
  // have to agree.
  struct Case {
    const char* as_of;
    V trial;
  } cases[] = {
      {"2026-03-01", {"1010:100", "4100:100"}},
      {"2026-03-02", {"1010:107", "4100:107"}},
      {"2099-12-31", {"1010:107", "4100:107"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(figures(app.ok("trial_balance", {{"asOf", c.as_of}})["lines"], "net_balance"), c.trial);

  // Only the debit line of the second entry loses its date, so 4100 keeps 107 while 1010 falls
  // back to 100. The missing date sorts first in the date index, which brings the upper bound
  // back, and a comparison with NULL is not true, so the line drops out even for 2099.
  app.db().exec("UPDATE journal_entry_lines SET entry_date = NULL WHERE debit = 7");
  for (const char* as_of : {"2026-03-02", "2099-12-31"}) {
    EXPECT_EQ(figures(app.ok("trial_balance", {{"asOf", as_of}})["lines"], "net_balance"), (V{"1010:100", "4100:107"}))
        << as_of;
    EXPECT_EQ(figures(app.ok("balance_sheet", {{"asOf", as_of}})["assets"], "balance"), (V{"1010:100"})) << as_of;
  }
}

// The reports read the ledger through a small page cache and leave the connection's own as they found it, also
// when they fail.
TEST(Statements, TheReportsLeaveTheConnectionsPageCacheAsTheyFoundIt) {
  App app;
  post(app, "2026-03-01", {dr("acc-1010", 100), cr("acc-4100", 100)});
  auto cache_size = [&app] {
    SQLite::Statement st(app.db(), "PRAGMA cache_size");
    st.executeStep();
    return st.getColumn(0).getInt64();
  };
  const long long own = cache_size();
  // A negative cache_size is in KiB for SQLite, so this is 64 MiB. Fixing the value shows the
  // connection has a setting of its own that a report could overwrite.
  EXPECT_EQ(own, -65536);
  const std::pair<const char*, Json> calls[] = {
      {"trial_balance", {{"asOf", "2026-03-31"}}},
      {"income_statement", {{"from", "2026-01-01"}, {"to", "2026-03-31"}}},
      {"balance_sheet", {{"asOf", "2026-03-31"}}},
      {"cash_flow_statement", {{"from", "2026-01-01"}, {"to", "2026-03-31"}}},
      {"account_register", {{"accountId", "acc-1010"}}},
  };
  for (const auto& [command, args] : calls) {
    app.ok(command, args);
    // Checked after each command, so a changed setting is reported under the command that left it.
    EXPECT_EQ(cache_size(), own) << command;
  }
  // Every statement of the accounts' sums now fails.
  app.db().exec("DROP INDEX idx_jel_account_date; DROP INDEX idx_jel_account_amounts;");
  // INDEXED BY makes SQLite refuse a query whose named index is gone instead of choosing another
  // plan. The date index is still there, so the failure comes at the sums, after the report has
  // begun its read, and the setting must be restored while the error passes through.
  EXPECT_NE(app.err("trial_balance", {{"asOf", "2026-03-31"}}), "");
  EXPECT_EQ(cache_size(), own);
}

}  // namespace plixa::test
