// The cash flow statement: payment records, manual cash movements classed by counter-account, opening cash.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "core/ledger/ledger_fixture.h"

namespace plixa::test {

namespace {
// Posts a journal entry through the `create_manual_je` command, so that the statement's filter on
// manual entries takes it up. The date goes into the description too, which tells the entries of a
// test apart.
void manual(App& app, const std::string& date, const Json& lines) {
  app.ok("create_manual_je", {{"entryDate", date}, {"description", "manual " + date}, {"lines", lines}});
}

// A second account within 1000 to 1099. With it a test can move money from cash to cash and check
// that opening cash is summed over several accounts. The result is used as the account id in entry
// lines.
std::string petty_cash(App& app) {
  return app.ok(
      "create_account",
      {{"accountNumber", "1020"}, {"name", "Petty Cash"}, {"accountType", "asset"}, {"normalBalance", "debit"}});
}

// Runs the command and recomputes the derived figures from the parts it returned, so a test that
// reads a statement through here checks the sums as well. `cash_to_vendors` is negative when
// vendors were paid, which is why it is added here and not subtracted.
Json cash_flow(App& app, const std::string& from, const std::string& to) {
  Json cf = app.ok("cash_flow_statement", {{"from", from}, {"to", to}});
  // The derived figures hold in every statement.
  double op = cf["cash_from_customers"].get<double>() + cf["cash_to_vendors"].get<double>() +
              cf["other_operating"].get<double>();
  EXPECT_DOUBLE_EQ(cf["net_operating"].get<double>(), op);
  double change = op + cf["net_investing"].get<double>() + cf["net_financing"].get<double>();
  EXPECT_DOUBLE_EQ(cf["net_change"].get<double>(), change);
  EXPECT_DOUBLE_EQ(cf["ending_cash"].get<double>(), change + cf["beginning_cash"].get<double>());
  return cf;
}
}  // namespace

// Each case is one day's entry, read as a one-day period.
TEST(CashFlow, ManualCashMovementsAreClassedByTheCounterAccountsNumber) {
  App app;
  std::string petty = petty_cash(app);
  // The expected figures are credits less debits of the non-cash lines. On 2026-03-05 cash rises
  // by 1000 against 400 on 1500 (investing), 500 on 3200 (financing) and 100 on 2100, which lies
  // between the investing and financing ranges and so falls to other.
  struct Case {
    const char* date;
    Json lines;  // manual entry lines; null for the two cases posted otherwise
    double investing, financing, other;
  } cases[] = {
      {"2026-03-01", {je_line("acc-1010", 500, 0), je_line("acc-3100", 0, 500)}, 0, 500, 0},
      {"2026-03-02", {je_line("acc-1500", 1000, 0), je_line("acc-1010", 0, 1000)}, -1000, 0, 0},
      {"2026-03-03", {je_line("acc-6100", 200, 0), je_line("acc-1010", 0, 200)}, 0, 0, -200},
      {"2026-03-04", {je_line(petty, 300, 0), je_line("acc-1010", 0, 300)}, 0, 0, 0},  // between cash accounts
      {"2026-03-05",
       {je_line("acc-1010", 1000, 0), je_line("acc-1500", 0, 400), je_line("acc-2100", 0, 100),
        je_line("acc-3200", 0, 500)},
       400,
       500,
       100},
      {"2026-03-06", {je_line("acc-1010", 50, 0), je_line("acc-1100", 0, 50)}, 0, 0, 50},  // 1100 is not cash
      {"2026-03-07", {je_line("acc-1200", 70, 0), je_line("acc-2100", 0, 70)}, 0, 0, 0},   // no cash moved
      {"2026-03-08", nullptr, 0, 0, 0},                                                    // posted by an operation
      {"2026-03-09", nullptr, 0, 0, 65},  // an entry without a source type counts as manual
  };
  for (const auto& c : cases)
    if (!c.lines.is_null()) manual(app, c.date, c.lines);
  // This entry does move 900 of cash, but its source type is `invoice`, so the statement's query
  // leaves it out and the day's three figures stay 0.
  ASSERT_EQ(post_error(app, "2026-03-08", {dr("acc-1010", 900), cr("acc-4100", 900)}, "invoice", "inv-1"), "");
  // Written straight to the tables because the entry must carry no source type. The lines name no
  // entry_date either, yet the statement joins lines to entries on that date, so the 65 is found
  // only if the database itself gives the lines their entry's date.
  app.db().exec(
      "INSERT INTO journal_entries (id, entry_number, entry_date, description) VALUES ('bare', 'X-1', '2026-03-09', "
      "'imported');"
      "INSERT INTO journal_entry_lines (id, journal_entry_id, account_id, debit, credit) VALUES "
      "('bare-1', 'bare', 'acc-1010', 65, 0), ('bare-2', 'bare', 'acc-4900', 0, 65);");

  // Both bounds are inclusive, so the same date as `from` and `to` selects exactly that day's
  // entry.
  for (const auto& c : cases) {
    Json cf = cash_flow(app, c.date, c.date);
    EXPECT_DOUBLE_EQ(cf["net_investing"].get<double>(), c.investing) << c.date;
    EXPECT_DOUBLE_EQ(cf["net_financing"].get<double>(), c.financing) << c.date;
    EXPECT_DOUBLE_EQ(cf["other_operating"].get<double>(), c.other) << c.date;
  }
  // The days add up: investing -1000 + 400 = -600, financing 500 + 500 = 1000, other -200 + 100 +
  // 50 + 65 = 15. Reading several entries in one pass also checks that the running figures start
  // afresh at the change of entry.
  Json month = cash_flow(app, "2026-03-01", "2026-03-31");
  EXPECT_DOUBLE_EQ(month["net_investing"].get<double>(), -600);
  EXPECT_DOUBLE_EQ(month["net_financing"].get<double>(), 1000);
  EXPECT_DOUBLE_EQ(month["other_operating"].get<double>(), 15);
}

TEST(CashFlow, CustomerAndVendorCashComesFromThePaymentRecordsOfThePeriod) {
  App app;
  // Direct inserts let the test choose payment, reversal and refund dates freely on both sides of
  // the period's bounds. p6 carries a time on the last day: compared as plain text it would sort
  // after '2026-03-31', and it counts because the query cuts it to its date first.
  app.db().exec(R"sql(
INSERT INTO customers (id, customer_number, name) VALUES ('c1', 'C-1', 'Acme');
INSERT INTO invoices (id, invoice_number, customer_id) VALUES ('i1', 'INV-1', 'c1');
INSERT INTO invoice_payments (id, invoice_id, amount, received_amount, payment_date, reversed_at) VALUES
  ('p1', 'i1', 100, NULL, '2026-03-05', NULL),
  ('p2', 'i1', 200, 190, '2026-03-06', NULL),                    -- the cash received counts
  ('p3', 'i1', 50, NULL, '2026-03-07', '2026-03-20 10:00:00'),   -- received and reversed in the period
  ('p4', 'i1', 80, NULL, '2026-02-20', '2026-03-02 09:00:00'),   -- reversed in the period only
  ('p5', 'i1', 999, NULL, '2026-04-01', NULL),
  ('p6', 'i1', 5, NULL, '2026-03-31T12:00:00', NULL);
INSERT INTO credit_refunds (id, customer_id, amount, reason, created_at) VALUES
  ('r1', 'c1', 30, 'refund', '2026-03-10 08:00:00'),
  ('r2', 'c1', 45, 'refund', '2026-02-28 23:00:00');
INSERT INTO vendors (id, vendor_code, name) VALUES ('v1', 'V-1', 'Bolts');
INSERT INTO vendor_bills (id, bill_number, vendor_id) VALUES ('b1', 'B-1', 'v1');
INSERT INTO vendor_bill_payments (id, bill_id, amount, payment_date, reversed_at) VALUES
  ('vp1', 'b1', 400, '2026-03-12', NULL),
  ('vp2', 'b1', 60, '2026-02-01', '2026-03-15 12:00:00'),
  ('vp3', 'b1', 70, '2026-03-14', '2026-04-02 12:00:00');
)sql");
  Json cf = cash_flow(app, "2026-03-01", "2026-03-31");
  // p3 adds 50 and takes it away again, so it does not appear. p4 was received in February, so
  // March sees just its reversal, -80. p5 and r2 fall outside the period.
  EXPECT_DOUBLE_EQ(cf["cash_from_customers"].get<double>(), 100 + 190 - 80 + 5 - 30);
  // vp3 counts in full because its reversal comes in April; vp2 was paid before the period and
  // only its reversal, 60, falls in it.
  EXPECT_DOUBLE_EQ(cf["cash_to_vendors"].get<double>(), -(400 - 60 + 70));
  EXPECT_DOUBLE_EQ(cf["net_operating"].get<double>(), 185 - 410);

  // No vendor is paid in April and vp3's 70 is reversed, so the amount paid is -70 and the figure
  // turns positive.
  Json april = cash_flow(app, "2026-04-01", "2026-04-30");
  EXPECT_DOUBLE_EQ(april["cash_from_customers"].get<double>(), 999);
  EXPECT_DOUBLE_EQ(april["cash_to_vendors"].get<double>(), 70);  // a reversal brings cash back
}

TEST(CashFlow, BeginningCashIsTheLedgersCashBeforeTheFirstDay) {
  App app;
  std::string petty = petty_cash(app);
  manual(app, "2026-02-10", {je_line("acc-1010", 1000, 0), je_line("acc-3100", 0, 1000)});
  ASSERT_EQ(post_error(app, "2026-02-20", {dr("acc-1010", 250), cr("acc-4100", 250)}), "");  // any source
  manual(app, "2026-02-25", {je_line(petty, 40, 0), je_line("acc-4900", 0, 40)});
  manual(app, "2026-03-01", {je_line("acc-6100", 100, 0), je_line("acc-1010", 0, 100)});  // on `from`: the period's

  // Opening cash is 1000 + 250 + 40 = 1290 over both cash accounts. The entry of 2026-03-01 is not
  // before `from`, so its 100 lowers the period's cash instead and gives 1290 - 100 = 1190.
  Json march = cash_flow(app, "2026-03-01", "2026-03-31");
  EXPECT_DOUBLE_EQ(march["beginning_cash"].get<double>(), 1290);
  EXPECT_DOUBLE_EQ(march["other_operating"].get<double>(), -100);
  EXPECT_DOUBLE_EQ(march["ending_cash"].get<double>(), 1190);

  // Comparing the whole text pins the field names, their order and the plain 0.0 of an empty
  // period, where a numeric comparison would also accept a negative zero. The opening 1190 is
  // March's ending cash.
  EXPECT_EQ(cash_flow(app, "2026-04-01", "2026-04-30").dump(),
            R"({"from_date":"2026-04-01","to_date":"2026-04-30","cash_from_customers":0.0,"cash_to_vendors":0.0,)"
            R"("other_operating":0.0,"net_operating":0.0,"net_investing":0.0,"net_financing":0.0,"net_change":0.0,)"
            R"("beginning_cash":1190.0,"ending_cash":1190.0})");
  EXPECT_EQ(app.err("cash_flow_statement", {{"from", "2026-04-01"}, {"to", nullptr}}),
            "invalid args `to` for command `cash_flow_statement`: invalid type: null, expected a string");
}

// Each class ends at its bounds; a number is read by its leading digits, one without them as 0; a line whose
// account is not in the chart counts nowhere.
TEST(CashFlow, TheClassesEndAtTheirBoundsAndANumberIsReadByItsLeadingDigits) {
  App app;
  struct Case {
    const char* number;
    double investing, financing, other;  // of 100 received in cash against the account
  } cases[] = {
      {"1099", 0, 0, 0},  // cash against cash moves nothing
      {"1499", 0, 0, 100},
      {"1500", 100, 0, 0},
      {"1999", 100, 0, 0},
      {"2000", 0, 0, 100},
      {"2499", 0, 0, 100},
      {"2500", 0, 100, 0},
      {"3999", 0, 100, 0},
      {"4000", 0, 0, 100},
      {"1100", 0, 0, 100},    // just past the cash
                              // accounts
      {"1750-B", 100, 0, 0},  // its leading digits
      {"X-1750", 0, 0, 100},  // none: 0
  };
  // A day of its own for each case keeps the other cases' entries out of its one-day statement.
  int day = 0;
  for (const Case& c : cases) {
    const std::string date = fmt::format("2026-05-{:02}", ++day);
    std::string id = std::string("acct-") + c.number;
    // The type is 'asset' whatever the number, since the statement classes by number alone. When
    // the chart already has the number, the insert is ignored and changes no row, and the existing
    // account's id is looked up instead.
    SQLite::Statement ins(app.db(),
                          "INSERT OR IGNORE INTO accounts (id, account_number, name, account_type, normal_balance) "
                          "VALUES (?1, ?2, 'Bounds', 'asset', 'debit')");
    ins.bind(1, id);
    ins.bind(2, c.number);
    if (ins.exec() == 0) {  // a number of the chart: its own account
      SQLite::Statement own(app.db(), "SELECT id FROM accounts WHERE account_number = ?1");
      own.bind(1, c.number);
      ASSERT_TRUE(own.executeStep());
      id = own.getColumn(0).getString();
    }
    manual(app, date, {je_line("acc-1010", 100, 0), je_line(id, 0, 100)});
    Json cf = cash_flow(app, date, date);
    EXPECT_EQ(cf["net_investing"], c.investing) << c.number;
    EXPECT_EQ(cf["net_financing"], c.financing) << c.number;
    EXPECT_EQ(cf["other_operating"], c.other) << c.number;
  }

  app.db().exec(R"sql(
PRAGMA foreign_keys=OFF;
INSERT INTO journal_entries (id, entry_number, entry_date, description) VALUES ('g', 'X-9', '2026-06-01', 'ghost');
INSERT INTO journal_entry_lines (id, journal_entry_id, account_id, debit, credit) VALUES
  ('g1', 'g', 'acc-1010', 100, 0), ('g2', 'g', 'no-such-account', 0, 60), ('g3', 'g', 'acc-3100', 0, 40);
PRAGMA foreign_keys=ON;
)sql");
  Json cf = cash_flow(app, "2026-06-01", "2026-06-01");
  // The entry still moves 100 of cash, so its 40 on 3100 counts. The 60 is skipped and does not
  // land in other, unlike an existing account with an unreadable number such as X-1750.
  EXPECT_EQ(cf["net_financing"], 40.0);
  EXPECT_EQ(cf["other_operating"], 0.0);
}

}  // namespace plixa::test
