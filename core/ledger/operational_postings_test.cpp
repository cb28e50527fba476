// Operational postings as the other subsystems make them: accounts through the part's product class with their
// system fallbacks, the lines each posting stores, rollback with the caller, and reversal by source.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

#include "core/access/users_fixture.h"
#include "core/ledger/operational_postings.h"
#include "core/platform/savepoint.h"
#include "tests/support/pinned_clock.h"
#include "tests/support/query_rows.h"

namespace plixa::test {

namespace {

// Mid-month noon, so the local month is the same in any time zone of the test machine.
// Parts: "p-raw" in RAW (inventory 1300, revenue 4200, cos 5200), "p-half" in HALF (inventory 1500 only),
// "p-off" in the inactive class OFF (all three mapped), "p-none" in no class.
struct ClassedParts {
  // The classes come first because assigning needs their ids. The parts are inserted by plain SQL
  // with just an id and a number, so their other columns start at the table's defaults.
  explicit ClassedParts(App& app) : app(app) {
    raw = make_class(
        {{"code", "RAW"}, {"inventory_account", "1300"}, {"revenue_account", "4200"}, {"cos_account", "5200"}});
    half = make_class({{"code", "HALF"}, {"inventory_account", "1500"}});
    // Maps the same three accounts as RAW, so when p-off falls back to system accounts the
    // inactive flag is the sole reason. The id stays local because no test needs it after the
    // assignment.
    std::string off = make_class({{"code", "OFF"},
                                  {"inventory_account", "1300"},
                                  {"revenue_account", "4200"},
                                  {"cos_account", "5200"},
                                  {"is_active", false}});
    app.db().exec(
        "INSERT INTO parts (id, part_number) VALUES ('p-raw', 'RAW-1'), ('p-half', 'HALF-1'), ('p-off', 'OFF-1'), "
        "('p-none', 'NONE-1')");
    assign("p-raw", raw);
    assign("p-half", half);
    assign("p-off", off);
  }
  // Goes through the program's own command and returns the id of the new class, which the tests
  // later pass to the update and assign commands.
  std::string make_class(Json input) {
    return app.ok("create_product_class", {{"input", std::move(input)}}).get<std::string>();
  }
  void assign(const std::string& part, const std::string& class_id) {
    app.ok("assign_parts_to_class", {{"partIds", {part}}, {"classId", class_id}});
  }
  // Held by reference, so the App must be declared before this struct and outlive it, as each test
  // here does.
  App& app;
  std::string raw, half;
};

// The stored lines of every entry of one source, in posting order: "number|debit|credit|memo|".
std::string posted(App& app, const std::string& source_type, const std::string& source_id) {
  // Sorting by the entry's rowid keeps several entries of one source in the order they were
  // written, and sort_order keeps the lines within each. Amounts are formatted to two decimals so
  // that the comparison is on text and not on doubles.
  SQLite::Statement st(app.db(),
                       "SELECT a.account_number, printf('%.2f', l.debit), printf('%.2f', l.credit), l.description "
                       "FROM journal_entry_lines l JOIN journal_entries j ON j.id = l.journal_entry_id "
                       "JOIN accounts a ON a.id = l.account_id WHERE j.source_type = ?1 AND j.source_id = ?2 "
                       "ORDER BY j.rowid, l.sort_order");
  st.bind(1, source_type);
  st.bind(2, source_id);
  std::string out;
  // Each line ends in "|" and a newline, so a missing, extra or swapped line shows up in the
  // comparison. A source without entries gives an empty string.
  while (st.executeStep())
    for (int i = 0; i < 4; ++i) out += st.getColumn(i).getString() + (i == 3 ? "|\n" : "|");
  return out;
}

}  // namespace

TEST(OperationalPostings, ClassAccountLookupAnswersOnlyForAnActiveClassThatMapsTheSlot) {
  App app;
  ClassedParts parts(app);
  using S = ClassAccountSlot;
  // Each row states both answers: what the class alone gives and what the caller gets after the
  // fallback. For p-half and Revenue these are none and acc-4100, which shows that the fallback is
  // applied per slot and not per class.
  struct Case {
    std::optional<std::string> part;
    ClassAccountSlot slot;
    std::optional<std::string> account;  // the class account, or none
    std::string with_fallback;           // class_or_system_account
  } cases[] = {
      {"p-raw", S::Inventory, "acc-1300", "acc-1300"},
      {"p-raw", S::Revenue, "acc-4200", "acc-4200"},
      {"p-raw", S::Cos, "acc-5200", "acc-5200"},
      {"p-half", S::Inventory, "acc-1500", "acc-1500"},
      {"p-half", S::Revenue, std::nullopt, "acc-4100"},  // slot not mapped
      {"p-half", S::Cos, std::nullopt, "acc-5100"},
      {"p-off", S::Inventory, std::nullopt, "acc-1200"},  // class inactive
      {"p-none", S::Revenue, std::nullopt, "acc-4100"},   // no class
      {"ghost", S::Cos, std::nullopt, "acc-5100"},        // no such part
      {std::nullopt, S::Inventory, std::nullopt, "acc-1200"},
  };
  for (const auto& c : cases) {
    std::string what = c.part.value_or("<none>") + "/" + slot_name(c.slot);
    EXPECT_EQ(lookup_class_account(app.db(), c.part, c.slot), c.account) << what;
    EXPECT_EQ(class_or_system_account(app.db(), c.part, c.slot), c.with_fallback) << what;
  }
  EXPECT_EQ(part_inventory_account(app.db(), std::string("p-raw")), "acc-1300");
  // An explicit fallback number replaces the slot's own 5100. The result is an account id and not
  // a number, and for 5150 that id does not follow the "acc-" pattern of the others.
  EXPECT_EQ(class_or_system_account(app.db(), std::string("p-none"), S::Cos, system_account::kManufacturingScrap),
            "system-scrap");

  // Once the class is active again its accounts apply again.
  app.ok("update_product_class", {{"id", parts.raw}, {"input", {{"code", "RAW"}, {"is_active", false}}}});
  // Deactivating the class takes effect on the next lookup, although the part is still assigned to
  // it.
  EXPECT_EQ(part_inventory_account(app.db(), std::string("p-raw")), "acc-1200");
  // The update names no accounts, yet 1300 is expected again below: fields left out of the input
  // must keep their stored values.
  app.ok("update_product_class", {{"id", parts.raw}, {"input", {{"code", "RAW"}, {"is_active", true}}}});
  EXPECT_EQ(part_inventory_account(app.db(), std::string("p-raw")), "acc-1300");
}

TEST(OperationalPostings, TheFallbackAccountMustExistEvenWhenTheClassMapsTheSlot) {
  App app;
  ClassedParts parts(app);
  // System accounts cannot be deactivated by command; an older or damaged chart can still lack one.
  app.db().exec("UPDATE accounts SET is_active = 0 WHERE account_number = '1200'");
  // Compared as a whole string, so the dash, written as an escape, has to match the message
  // exactly.
  const std::string missing = "System account 1200 not found \u2014 chart of accounts may need setup";
  // p-raw maps to 1300 and would never use 1200, but the fallback is resolved before the choice is
  // made, so the call still fails.
  EXPECT_EQ(error_of([&] { part_inventory_account(app.db(), std::string("p-raw")); }), missing);
  EXPECT_EQ(error_of([&] { part_inventory_account(app.db(), std::string("p-none")); }), missing);
  EXPECT_EQ(error_of([&] { lookup_system_account(app.db(), system_account::kInventory); }), missing);
  // The plain class lookup does not touch system accounts and therefore still answers. This places
  // the failure above in the fallback step.
  EXPECT_EQ(lookup_class_account(app.db(), std::string("p-raw"), ClassAccountSlot::Inventory), "acc-1300");
}

TEST(OperationalPostings, EachPostingStoresItsAccountsAndAmounts) {
  App app;
  // Fixes the clock before anything is posted, because entries take their date from it; the check
  // at the end of the test relies on that.
  PinnedClock clock(mid_june_2030());
  ClassedParts parts(app);
  auto db = [&]() -> SQLite::Database& { return app.db(); };
  // These helpers resolve accounts the way the subsystems do, so each case covers lookup and
  // posting together. Amounts are signed: positive becomes a debit, negative a credit.
  auto inv = [&](const char* part) { return part_inventory_account(db(), std::string(part)); };
  auto cos = [&](const char* part) { return class_or_system_account(db(), std::string(part), ClassAccountSlot::Cos); };
  auto sys = [&](const char* number) { return lookup_system_account(db(), number); };
  namespace st = source_type;
  namespace sa = system_account;

  struct Case {
    const char* source_type;
    const char* description;
    // A function and not a ready list, so a case's accounts are looked up when the loop reaches it
    // and not while the table is being built.
    std::function<std::vector<AccountAmount>()> amounts;
    std::string lines;
  } cases[] = {
      {st::kRmaReceipt, "Returned goods restored to inventory",
       [&] {
         return std::vector<AccountAmount>{{inv("p-raw"), 12}, {cos("p-raw"), -12}};
       },
       "1300|12.00|0.00|Returned goods restored to inventory|\n"
       "5200|0.00|12.00|Returned goods restored to inventory|\n"},
      {st::kRmaReceipt, "unclassed",
       [&] {
         // Half a cent rounds away from zero on both sides: 2.345 is stored as a 2.35 debit and
         // -2.345 as a 2.35 credit, so the entry still balances.
         return std::vector<AccountAmount>{{inv("p-none"), 2.345}, {cos("p-none"), -2.345}};
       },
       "1200|2.35|0.00|unclassed|\n5100|0.00|2.35|unclassed|\n"},
      {st::kRmaReceipt, "inactive class",
       [&] {
         return std::vector<AccountAmount>{{inv("p-off"), 4}, {cos("p-off"), -4}};
       },
       "1200|4.00|0.00|inactive class|\n5100|0.00|4.00|inactive class|\n"},
      {st::kRmaReceipt, "half mapped",
       [&] {
         return std::vector<AccountAmount>{{inv("p-half"), 4}, {cos("p-half"), -4}};
       },
       "1500|4.00|0.00|half mapped|\n5100|0.00|4.00|half mapped|\n"},
      // Components out at cost, output in, scrap and rework held; the zero rework line is dropped.
      {st::kProductionReport, "Week 24 run",
       [&] {
         // The raw amounts sum to -0.004. Rounded to cents, the credits are 30.00 and 10.00 and
         // the debits 35.00 and 5.00, so both sides come to 40.00 and the entry is accepted.
         return std::vector<AccountAmount>{{inv("p-raw"), -30},
                                           {inv("p-none"), -10.004},
                                           {inv("p-half"), 35},
                                           {sys(sa::kManufacturingScrap), 5},
                                           {sys(sa::kReworkInProgress), 0}};
       },
       "1300|0.00|30.00|Week 24 run|\n1200|0.00|10.00|Week 24 run|\n1500|35.00|0.00|Week 24 run|\n"
       "5150|5.00|0.00|Week 24 run|\n"},
      {st::kReworkDisposition, "Reworked",
       [&] {
         // The 8 held in rework is split into 6 returned to stock and 2 scrapped, which empties
         // the held amount exactly.
         return std::vector<AccountAmount>{
             {sys(sa::kReworkInProgress), -8}, {inv("p-raw"), 6}, {sys(sa::kManufacturingScrap), 2}};
       },
       "1250|0.00|8.00|Reworked|\n1300|6.00|0.00|Reworked|\n5150|2.00|0.00|Reworked|\n"},
      {st::kPoReceipt, "Count was short",
       [&] {
         // A receipt corrected downwards: the stock is credited and 2150 is debited by the same
         // 7.50.
         return std::vector<AccountAmount>{{inv("p-raw"), -7.5}, {sys(sa::kGoodsReceivedNotInvoiced), 7.5}};
       },
       "1300|0.00|7.50|Count was short|\n2150|7.50|0.00|Count was short|\n"},
      // Overpayment: the excess becomes customer credit; without excess that line is dropped.
      {st::kInvoicePayment, "Customer payment",
       [&] {
         // 120 received against 100 owed leaves 20, so one debit is balanced by two credits.
         return std::vector<AccountAmount>{
             {sys(sa::kCash), 120}, {sys(sa::kAccountsReceivable), -100}, {sys(sa::kCustomerCredits), -20}};
       },
       "1010|120.00|0.00|Customer payment|\n1100|0.00|100.00|Customer payment|\n"
       "2250|0.00|20.00|Customer payment|\n"},
      {st::kCreditApplication, "Apply customer credit",
       [&] {
         return std::vector<AccountAmount>{{sys(sa::kCustomerCredits), 50}, {sys(sa::kAccountsReceivable), -50}};
       },
       "2250|50.00|0.00|Apply customer credit|\n1100|0.00|50.00|Apply customer credit|\n"},
      {st::kRmaCredit, "Damaged in transit",
       [&] {
         return std::vector<AccountAmount>{{sys(sa::kSalesRevenue), 15}, {sys(sa::kCustomerCredits), -15}};
       },
       "4100|15.00|0.00|Damaged in transit|\n2250|0.00|15.00|Damaged in transit|\n"},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Several cases share the source type kRmaReceipt, so each needs its own source id; otherwise
    // posted() would return the lines of the earlier cases as well.
    std::string source_id = "src-" + std::to_string(++n);
    post_balanced_entry(app.db(), c.source_type, source_id, c.description, c.amounts());
    EXPECT_EQ(posted(app, c.source_type, source_id), c.lines) << c.source_type << " " << c.description;
  }
  // DISTINCT leaves a single row only if all entries carry the pinned day.
  EXPECT_EQ(query_rows(app.db(), "SELECT DISTINCT entry_date FROM journal_entries"), "2030-06-15|\n");
}

TEST(OperationalPostings, AFailedPostingRollsBackTheCallersWork) {
  App app;
  PinnedClock clock(mid_june_2030());
  ClassedParts parts(app);
  app.ok("update_account", {{"id", "acc-1300"}, {"isActive", false}});  // RAW's inventory account

  // A receipt as its subsystem writes it: stock first, then the posting, inside one savepoint.
  std::string message = error_of([&] {
    // The guard lives inside the lambda, so the exception destroys it uncommitted and the rollback
    // is done before the checks below run.
    SavepointGuard sp(app.db());
    app.db().exec("UPDATE parts SET qoh = qoh + 5 WHERE id = 'p-raw'");
    // This lookup succeeds even though 1300 is inactive, because it does not check the mapped
    // account. The error comes only from the posting, after the stock has already been changed.
    std::string inv = part_inventory_account(app.db(), std::string("p-raw"));
    std::string cos = class_or_system_account(app.db(), std::string("p-raw"), ClassAccountSlot::Cos);
    post_balanced_entry(app.db(), source_type::kRmaReceipt, "rma-1", "Returned goods restored to inventory",
                        {{inv, 10}, {cos, -10}});
    sp.commit();
  });
  EXPECT_EQ(message, "Journal account is missing or inactive");
  // The five pieces added before the failure are gone again. Together with the empty journal this
  // shows that stock and ledger are undone as one.
  EXPECT_EQ(query_rows(app.db(), "SELECT qoh FROM parts WHERE id = 'p-raw'"), "0.0|\n");
  EXPECT_EQ(query_rows(app.db(), "SELECT COUNT(*) FROM journal_entries"), "0|\n");
  // Autocommit is back on, so the failed operation has left no transaction open on the connection.
  EXPECT_TRUE(autocommit(app));
}

TEST(OperationalPostings, ReversalMirrorsTheAccountsPostedNotTheCurrentMapping) {
  App app;
  PinnedClock clock(mid_june_2030());
  ClassedParts parts(app);
  // Looks the accounts up at the time of each call, so these entries are posted to RAW's 1300 and
  // 5200 while p-raw still belongs to that class.
  auto receipt = [&](const std::string& id, double value) {
    post_balanced_entry(app.db(), source_type::kRmaReceipt, id, "in",
                        {{part_inventory_account(app.db(), std::string("p-raw")), value},
                         {class_or_system_account(app.db(), std::string("p-raw"), ClassAccountSlot::Cos), -value}});
  };
  receipt("rma-1", 12);
  // A second entry under the same source id: the reversal has to mirror both and not just the
  // first or the latest.
  receipt("rma-1", 3);
  // Same source type but another id, to show that the reversal selects by id as well as by type.
  receipt("rma-2", 99);

  // The part moves to another class before the reversal: the mirror still hits 1300 and 5200.
  parts.assign("p-raw", parts.half);
  reverse_source_entries(app.db(), source_type::kRmaReceipt, "rma-1", "rma_receipt_reversal", "Entered twice");
  // Two separate mirror entries in the original order, with debit and credit swapped and the
  // reason as the line memo. They are not merged into one entry of 15.00.
  EXPECT_EQ(posted(app, "rma_receipt_reversal", "rma-1"),
            "1300|0.00|12.00|Entered twice|\n5200|12.00|0.00|Entered twice|\n"
            "1300|0.00|3.00|Entered twice|\n5200|3.00|0.00|Entered twice|\n");
  EXPECT_EQ(posted(app, "rma_receipt_reversal", "rma-2"), "");

  // Net effect on the source's accounts is nothing.
  EXPECT_EQ(query_rows(app.db(),
                       "SELECT a.account_number, printf('%.2f', SUM(l.debit - l.credit)) FROM journal_entry_lines l "
                       "JOIN journal_entries j ON j.id = l.journal_entry_id JOIN accounts a ON a.id = l.account_id "
                       "WHERE j.source_id = 'rma-1' GROUP BY a.account_number ORDER BY a.account_number"),
            "1300|0.00|\n5200|0.00|\n");
}

}  // namespace plixa::test
