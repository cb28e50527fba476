// The posting engine: line checks, balance in cents, dates, period locks, accounts, numbering with rollback,
// operational postings dated today and reversal by source.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <limits>

#include "core/ledger/ledger_fixture.h"
#include "core/platform/savepoint.h"
#include "tests/support/pinned_clock.h"

namespace plixa::test {

namespace {
// NaN compares false with any number, so a test for `< 0` alone would let it through; only the
// check for finite values stops it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Amounts are compared as exact doubles, so an expected value must be the very double that
// rounding to cents yields. A negative zero equals zero here.
struct StoredLine {
  std::string account_id;
  double debit, credit;
  std::optional<std::string> description;
  int sort_order;
  bool operator==(const StoredLine&) const = default;
};

std::vector<StoredLine> stored_lines(App& app, const std::string& entry_id) {
  SQLite::Statement st(app.db(),
                       "SELECT account_id, debit, credit, description, sort_order FROM journal_entry_lines "
                       "WHERE journal_entry_id = ?1 ORDER BY sort_order");
  st.bind(1, entry_id);
  std::vector<StoredLine> out;
  while (st.executeStep()) {
    std::optional<std::string> memo;
    // Keeps NULL apart from an empty text, so a line without a memo can be expected as nullopt.
    if (!st.getColumn(3).isNull()) memo = st.getColumn(3).getString();
    out.push_back({st.getColumn(0).getString(), st.getColumn(1).getDouble(), st.getColumn(2).getDouble(), memo,
                   st.getColumn(4).getInt()});
  }
  return out;
}

// Ids of the entries stored under one source, in order of posting.
std::vector<std::string> entries_of(App& app, const std::string& source_type, const std::string& source_id) {
  // Entry ids are random, so only the rowid gives the order in which the entries were written.
  SQLite::Statement st(app.db(),
                       "SELECT id FROM journal_entries WHERE source_type = ?1 AND source_id = ?2 ORDER BY rowid");
  st.bind(1, source_type);
  st.bind(2, source_id);
  std::vector<std::string> out;
  while (st.executeStep()) out.push_back(st.getColumn(0).getString());
  return out;
}

// Mid-month noon, so the local month is the same in any time zone of the test machine.
}  // namespace

// The cases share one App, and the counts at the end cover them all together: a single entry
// written by any of them would show.
TEST(LedgerPosting, LinesAreCheckedInOrderAndNothingIsWrittenOnFailure) {
  App app;
  const std::string A = "acc-1010", B = "acc-4100";
  // The first case has a bad date as well, which shows that the lines are checked before the date.
  // 100 against 99.994 is 0.006 apart, just over the allowed half cent. The two amounts of 1e308
  // are refused on their own line, before any total is formed.
  struct Case {
    const char* what;
    std::vector<JeLineInput> lines;
    std::string date;
    std::string message;
  } cases[] = {
      {"no lines, bad date", {}, "garbage", "A journal entry requires at least 2 lines"},
      {"one line", {dr(A, 5)}, "2026-03-05", "A journal entry requires at least 2 lines"},
      {"negative", {dr(A, 5), cr(B, -5)}, "2026-03-05", "Line 2: debit and credit must be non-negative"},
      {"NaN", {dr(A, kNaN), cr(B, 5)}, "2026-03-05", "Line 1: debit and credit must be non-negative"},
      {"infinite", {dr(A, kInf), cr(B, 5)}, "2026-03-05", "Line 1: debit and credit must be non-negative"},
      {"zero third line", {dr(A, 5), cr(B, 5), dr(A, 0)}, "2026-03-05", "Line 3: must have a non-zero debit or credit"},
      {"both sides",
       {dr(A, 5), JeLineInput{B, 1, 6, {}}},
       "2026-03-05",
       "Line 2: a line cannot have both a debit and a credit"},
      {"too large to hold its cents", {dr(A, 1e308), dr(A, 1e308), cr(B, 5)}, "2026-03-05", "Amount out of range"},
      {"off by more than half a cent",
       {dr(A, 100), cr(B, 99.994)},
       "2026-03-05",
       "Journal entry does not balance: debits 100.00 \u2260 credits 99.99"},
      {"plainly off",
       {dr(A, 100), cr(B, 90)},
       "2026-03-05",
       "Journal entry does not balance: debits 100.00 \u2260 credits 90.00"},
      // Within half a cent as typed, but a cent apart once stored in cents.
      {"apart after rounding",
       {dr(A, 10.004), dr(A, 10.004), cr(B, 20.01)},
       "2026-03-05",
       "Journal entry does not balance: debits 20.00 \u2260 credits 20.01"},
      {"rounds to nothing", {dr(A, 0.004), cr(B, 0.004)}, "2026-03-05", "Line 1: must have a non-zero debit or credit"},
      {"bad date", {dr(A, 5), cr(B, 5)}, "2026-02-30", "Invalid journal entry date"},
      {"empty date", {dr(A, 5), cr(B, 5)}, "", "Invalid journal entry date"},
      {"missing account", {dr(A, 5), cr("acc-nope", 5)}, "2026-03-05", "Journal account is missing or inactive"},
  };
  for (const auto& c : cases) EXPECT_EQ(post_error(app, c.date, c.lines), c.message) << c.what;
  EXPECT_EQ(ledger_rows(app, "journal_entries"), 0);
  EXPECT_EQ(ledger_rows(app, "journal_entry_lines"), 0);
  // The counter still stands at the first number, so no refused entry has taken one.
  EXPECT_EQ(je_counter(app), 1001);
  // No failure has left a transaction or savepoint open.
  EXPECT_TRUE(autocommit(app));
}

// As typed the debits are 110.123 and the credits 110.118, half a cent apart and still allowed. In
// cents both sides are 110.12, so the entry is stored.
TEST(LedgerPosting, StoresCentsInGivenOrderWithTheDatePartOnly) {
  App app;
  // -0.0 is zero; 99.995 is half a cent from 100 as typed and 100.00 in cents; 10.123 is stored as 10.12.
  PostedEntry e =
      create_journal_entry(app.db(), "2026-03-05T14:30:00", "", std::nullopt, std::nullopt,
                           {JeLineInput{"acc-1010", 100, 0, "memo"}, JeLineInput{"acc-4100", -0.0, 99.995, {}},
                            dr("acc-6100", 10.123), cr("acc-4100", 10.123)});
  EXPECT_EQ(e.entry_number, "JE-1001");
  EXPECT_EQ(stored_lines(app, e.id), (std::vector<StoredLine>{{"acc-1010", 100, 0, "memo", 0},
                                                              {"acc-4100", 0, 100, std::nullopt, 1},
                                                              {"acc-6100", 10.12, 0, std::nullopt, 2},
                                                              {"acc-4100", 0, 10.12, std::nullopt, 3}}));
  // Only one entry exists at this point, so the query needs no condition.
  SQLite::Statement h(app.db(), "SELECT entry_date, description, source_type, source_id FROM journal_entries");
  ASSERT_TRUE(h.executeStep());
  EXPECT_EQ(h.getColumn(0).getString(), "2026-03-05");
  // An empty description is accepted and stored as an empty text, whereas the absent source type
  // and id are stored as NULL.
  EXPECT_EQ(h.getColumn(1).getString(), "");
  EXPECT_TRUE(h.getColumn(2).isNull());
  EXPECT_TRUE(h.getColumn(3).isNull());

  // A space ends the date part just as "T" does.
  PostedEntry spaced = create_journal_entry(app.db(), "2026-03-06 14:30", "x", std::string("test"), std::string("t-2"),
                                            {dr("acc-1010", 1), cr("acc-4100", 1)});
  EXPECT_EQ(spaced.entry_number, "JE-1002");
  SQLite::Statement d(app.db(), "SELECT entry_date FROM journal_entries WHERE id = ?1");
  d.bind(1, spaced.id);
  ASSERT_TRUE(d.executeStep());
  EXPECT_EQ(d.getColumn(0).getString(), "2026-03-06");
}

TEST(LedgerPosting, ALockedMonthRefusesEntriesDatedInIt) {
  App app;
  app.ok("set_period_lock", {{"year", 2026}, {"month", 3}, {"lock", true}});
  // Year 1 is locked to check the message, which must pad the year to four digits: 0001-01.
  app.ok("set_period_lock", {{"year", 1}, {"month", 1}, {"lock", true}});
  std::vector<JeLineInput> lines{dr("acc-1010", 5), cr("acc-4100", 5)};
  // The last day of March is still refused, while the first of April and the last of February
  // further down are accepted: the lock covers exactly its own month.
  EXPECT_EQ(post_error(app, "2026-03-31", lines), "Accounting period 2026-03 is locked");
  EXPECT_EQ(post_error(app, "0001-01-10", lines), "Accounting period 0001-01 is locked");
  // Neither refusal has moved the counter.
  EXPECT_EQ(je_counter(app), 1001);
  EXPECT_EQ(post_error(app, "2026-04-01", lines), "");
  EXPECT_EQ(post_error(app, "2026-02-28", lines), "");

  app.ok("set_period_lock", {{"year", 2026}, {"month", 3}, {"lock", false}});
  // The same entry that was refused above goes through once the month is unlocked.
  EXPECT_EQ(post_error(app, "2026-03-31", lines), "");
}

TEST(LedgerPosting, AnInactiveAccountStopsTheEntryBeforeItTakesANumber) {
  App app;
  app.ok("update_account", {{"id", "acc-6100"}, {"isActive", false}});
  // The inactive account is on the second line, behind an active one, so the check has to go past
  // the first line.
  EXPECT_EQ(post_error(app, "2026-03-05", {dr("acc-1010", 5), cr("acc-6100", 5)}),
            "Journal account is missing or inactive");
  EXPECT_EQ(je_counter(app), 1001);
}

TEST(LedgerPosting, ARolledBackCallerGivesItsNumberBack) {
  App app;
  std::vector<JeLineInput> lines{dr("acc-1010", 5), cr("acc-4100", 5)};
  {
    // Stands for an operation that posts as one of its steps. The posting commits its own
    // savepoint, but that only merges it into this one, so dropping this one undoes the entry and
    // its number.
    SavepointGuard caller(app.db());
    EXPECT_EQ(
        create_journal_entry(app.db(), "2026-03-05", "a", std::string("test"), std::string("t"), lines).entry_number,
        "JE-1001");
  }  // dropped uncommitted, as when the calling operation fails after posting
  EXPECT_TRUE(autocommit(app));
  EXPECT_EQ(ledger_rows(app, "journal_entries"), 0);
  // JE-1001 is given out a second time because the first use was rolled back; after this entry is
  // kept, the next one gets JE-1002.
  EXPECT_EQ(
      create_journal_entry(app.db(), "2026-03-05", "b", std::string("test"), std::string("t"), lines).entry_number,
      "JE-1001");
  EXPECT_EQ(
      create_journal_entry(app.db(), "2026-03-05", "c", std::string("test"), std::string("t"), lines).entry_number,
      "JE-1002");

  // A failure while writing leaves nothing of the entry behind.
  app.db().exec("DELETE FROM number_sequences WHERE entity_type = 'journal_entry'");
  // These lines have passed before, so the failure comes from drawing the number, inside the
  // savepoint of create_journal_entry. The database's own message reaches the caller.
  EXPECT_EQ(post_error(app, "2026-03-05", lines), "Query returned no rows");
  // Entries "b" and "c" with two lines each are all that remains.
  EXPECT_EQ(ledger_rows(app, "journal_entries"), 2);
  EXPECT_EQ(ledger_rows(app, "journal_entry_lines"), 4);
  EXPECT_TRUE(autocommit(app));
}

// Covers three outcomes: an entry is posted, nothing is posted without an error, or the amounts
// are refused.
TEST(LedgerPosting, BalancedEntryRoundsSignedAmountsAndPostsToday) {
  App app;
  PinnedClock clock(mid_june_2030());
  const std::string cash = "acc-1010", ar = "acc-1100", rev = "acc-4100";
  // The size of an amount is rounded, not its signed value, so 0.125 and -0.125 both become 0.13
  // on their own sides. In the last case the tiny credit is skipped and 5.00 stands alone; the net
  // check refuses it before the rule of two lines is reached.
  struct Case {
    const char* what;
    std::vector<AccountAmount> amounts;
    std::string message;            // "" on success
    std::vector<StoredLine> lines;  // of the entry posted, none when nothing is posted
  } cases[] = {
      {"payment", {{cash, 100}, {ar, -100}}, "", {{cash, 100, 0, "d", 0}, {ar, 0, 100, "d", 1}}},
      {"half cents away from zero",
       {{cash, 0.125}, {rev, -0.125}, {cash, 12.345}, {rev, -12.345}},
       "",
       {{cash, 0.13, 0, "d", 0}, {rev, 0, 0.13, "d", 1}, {cash, 12.35, 0, "d", 2}, {rev, 0, 12.35, "d", 3}}},
      {"tiny third amount skipped",
       {{cash, 5}, {ar, -5}, {rev, 0.000001}},
       "",
       {{cash, 5, 0, "d", 0}, {ar, 0, 5, "d", 1}}},
      {"all negligible", {{cash, 0.000005}, {ar, -0.000005}}, "", {}},
      {"nothing at all", {}, "", {}},
      {"a cent apart after rounding", {{cash, 0.333}, {cash, 0.333}, {ar, -0.666}}, "Journal is not balanced", {}},
      {"rounds to zero", {{cash, 0.004}, {ar, -0.004}}, "Line 1: must have a non-zero debit or credit", {}},
      {"one line left", {{cash, 5}, {ar, -0.000001}}, "Journal is not balanced", {}},
  };
  int n = 0;
  for (const auto& c : cases) {
    // A source id of its own per case lets entries_of find just the entry of that case.
    std::string source = "src-" + std::to_string(++n);
    long long before = ledger_rows(app, "journal_entries");
    EXPECT_EQ(error_of([&] { post_balanced_entry(app.db(), "invoice_payment", source, "d", c.amounts); }), c.message)
        << c.what;
    auto ids = entries_of(app, "invoice_payment", source);
    // Refused amounts and amounts too small to post are checked alike: the number of entries must
    // not change.
    if (c.lines.empty()) {
      EXPECT_EQ(ledger_rows(app, "journal_entries"), before) << c.what;
      continue;
    }
    // An assertion that ends the test, since ids[0] below would be read out of bounds if nothing
    // had been posted.
    ASSERT_EQ(ids.size(), 1u) << c.what;
    EXPECT_EQ(stored_lines(app, ids[0]), c.lines) << c.what;
  }
  SQLite::Statement dates(app.db(), "SELECT DISTINCT entry_date, description FROM journal_entries");
  ASSERT_TRUE(dates.executeStep());
  EXPECT_EQ(dates.getColumn(0).getString(), "2030-06-15");
  EXPECT_EQ(dates.getColumn(1).getString(), "d");
  // A second distinct row would mean that some entry carried another date or description.
  EXPECT_FALSE(dates.executeStep());
}

TEST(LedgerPosting, TheCurrentMonthLockStopsEveryOperationalPosting) {
  App app;
  PinnedClock clock(mid_june_2030());
  app.ok("set_period_lock", {{"year", 2030}, {"month", 6}, {"lock", true}});
  // The second list is a negligible amount that would post nothing in an open month. It is refused
  // all the same, since the lock is checked before the amounts are looked at.
  for (const auto& amounts : {std::vector<AccountAmount>{{"acc-1010", 5}, {"acc-1100", -5}},
                              std::vector<AccountAmount>{{"acc-1010", 0.000001}}})
    EXPECT_EQ(error_of([&] { post_balanced_entry(app.db(), "rma_receipt", "r-1", "x", amounts); }),
              "Current accounting period is locked");
  EXPECT_EQ(ledger_rows(app, "journal_entries"), 0);

  // Entries dated in an open earlier month still post.
  Json id = app.ok("create_manual_je", {{"entryDate", "2030-05-31"},
                                        {"description", "accrual"},
                                        {"lines", {je_line("acc-6100", 5, 0), je_line("acc-2200", 0, 5)}}});
  // The manual entry is dated in May, so the lock on June does not touch it, although June is the
  // current month.
  EXPECT_TRUE(id.is_string());
}

// Two entries share the source pay-1 and a third belongs to pay-2, which must not appear in the
// reversal.
TEST(LedgerPosting, ReversalMirrorsEveryLineOfTheSource) {
  App app;
  PinnedClock clock(mid_june_2030());
  create_journal_entry(app.db(), "2030-06-01", "first", std::string("invoice_payment"), std::string("pay-1"),
                       {dr("acc-1010", 100), cr("acc-1100", 100)});
  create_journal_entry(app.db(), "2030-06-02", "second", std::string("invoice_payment"), std::string("pay-1"),
                       {dr("acc-1010", 7.5), cr("acc-4100", 7.5)});
  create_journal_entry(app.db(), "2030-06-02", "other", std::string("invoice_payment"), std::string("pay-2"),
                       {dr("acc-1010", 1), cr("acc-1100", 1)});

  reverse_source_entries(app.db(), "invoice_payment", "pay-1", "payment_reversal", "Entered twice");
  auto ids = entries_of(app, "payment_reversal", "pay-1");
  // The two entries of pay-1 come back as a single entry with four lines.
  ASSERT_EQ(ids.size(), 1u);
  const std::string r = "Entered twice";
  // The lines keep the order in which they were posted, entry by entry, with debit and credit
  // swapped and the reversal's description as their memo.
  EXPECT_EQ(stored_lines(app, ids[0]), (std::vector<StoredLine>{{"acc-1010", 0, 100, r, 0},
                                                                {"acc-1100", 100, 0, r, 1},
                                                                {"acc-1010", 0, 7.5, r, 2},
                                                                {"acc-4100", 7.5, 0, r, 3}}));

  // Nothing posted for the source: nothing to reverse, and no error.
  long long before = ledger_rows(app, "journal_entries");
  reverse_source_entries(app.db(), "invoice_payment", "pay-none", "payment_reversal", "x");
  EXPECT_EQ(ledger_rows(app, "journal_entries"), before);

  // The reversal is an operational posting: it obeys the current month's lock.
  app.ok("set_period_lock", {{"year", 2030}, {"month", 6}, {"lock", true}});
  // pay-2 has an entry to mirror, so the call gets as far as the lock check; a source without
  // entries would return before it.
  EXPECT_EQ(error_of([&] { reverse_source_entries(app.db(), "invoice_payment", "pay-2", "payment_reversal", "x"); }),
            "Current accounting period is locked");
}

}  // namespace plixa::test
