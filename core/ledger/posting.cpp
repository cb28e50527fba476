/*
 * Writes journal entries to the database and refuses those that do not balance, fall in a locked
 * month or name an inactive account. Operational postings and reversals turn signed amounts into
 * debit and credit lines and end in create_journal_entry, the one function here that inserts. It
 * finishes its checks before it writes, so a refused entry takes no number, and its writes sit in
 * a savepoint. Amounts are checked both as given and as rounded to cents, because lines that
 * balance as typed can disagree once stored.
 */
#include "core/ledger/posting.h"

#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "core/platform/bind.h"
#include "core/platform/numbers.h"
#include "core/platform/row_reading.h"
#include "core/platform/savepoint.h"
#include "core/util/clock.h"
#include "core/util/error.h"
#include "core/util/ids.h"
#include "core/util/money.h"

namespace plixa {

namespace {

// Sums of typed-in amounts carry binary noise (100 − 99.995 is 0.0050000000000026): a difference that is half a
// cent as written passes.
constexpr double kInputBalanceSlack = 1e-9;

// Amounts at or below this are treated as nothing to post.
constexpr double kNegligibleAmount = 0.00001;

[[noreturn]] void unbalanced(double debits, double credits) {
  throw Error(fmt::format("Journal entry does not balance: debits {} \u2260 credits {}", format_2dp(debits),
                          format_2dp(credits)));
}

// The amounts as they will be stored: cents. A line that rounds to nothing, or rounded sides that no longer agree
// to the cent, would store an entry that is not what its lines say.
std::vector<JeLineInput> rounded_lines(const std::vector<JeLineInput>& lines) {
  std::vector<JeLineInput> out = lines;
  double debits = 0.0, credits = 0.0;
  for (size_t i = 0; i < out.size(); ++i) {
    out[i].debit = round_cents(out[i].debit);
    out[i].credit = round_cents(out[i].credit);
    if (out[i].debit == 0.0 && out[i].credit == 0.0)
      throw Error(fmt::format("Line {}: must have a non-zero debit or credit", i + 1));
    // Sums the rounded amounts, not the given ones: debits of 10.004 and 10.004 against a credit
    // of 20.01 are 0.002 apart as typed, but 20.00 against 20.01 here, and are refused.
    debits += out[i].debit;
    credits += out[i].credit;
  }
  // Both sums are whole cents give or take binary noise, so "equal" means less than half a cent apart.
  if (std::fabs(debits - credits) >= kBalanceTolerance) unbalanced(debits, credits);
  return out;
}

// An unknown id and an inactive account give the same answer. EXISTS yields one row in either
// case, so the result of the step needs no check.
bool account_is_active(SQLite::Database& db, const std::string& account_id) {
  SQLite::Statement st(db, "SELECT EXISTS(SELECT 1 FROM accounts WHERE id=?1 AND is_active=1)");
  st.bind(1, account_id);
  st.executeStep();
  return st.getColumn(0).getInt() != 0;
}

}  // namespace

void validate_journal_lines(const std::vector<JeLineInput>& lines) {
  if (lines.size() < 2) throw Error("A journal entry requires at least 2 lines");
  for (size_t i = 0; i < lines.size(); ++i) {
    const JeLineInput& l = lines[i];
    size_t n = i + 1;
    // -0.0 < 0 is false: a negative zero counts as zero.
    if (!std::isfinite(l.debit) || !std::isfinite(l.credit) || l.debit < 0 || l.credit < 0)
      throw Error(fmt::format("Line {}: debit and credit must be non-negative", n));
    if (l.debit == 0 && l.credit == 0) throw Error(fmt::format("Line {}: must have a non-zero debit or credit", n));
    if (l.debit > 0 && l.credit > 0)
      throw Error(fmt::format("Line {}: a line cannot have both a debit and a credit", n));
    // One side is zero by now, so the sum is simply the line's amount.
    require_amount_in_range(l.debit + l.credit);
  }
  // Totals come after the loop over the lines, so a fault in a single line is reported before any
  // imbalance.
  double debits = 0.0, credits = 0.0;
  for (const JeLineInput& l : lines) {
    debits += l.debit;
    credits += l.credit;
  }
  // Finite amounts can still add up to infinity. Infinity minus infinity is NaN, and NaN >
  // tolerance is false, so without this check such an entry would pass as balanced.
  if (!std::isfinite(debits) || !std::isfinite(credits)) throw Error("Journal totals exceed supported amounts");
  if (std::fabs(debits - credits) > kBalanceTolerance + kInputBalanceSlack) unbalanced(debits, credits);
}

bool is_period_locked(SQLite::Database& db, int year, int month) {
  SQLite::Statement st(db, "SELECT EXISTS(SELECT 1 FROM fiscal_periods WHERE year=?1 AND month=?2 AND is_locked=1)");
  st.bind(1, year);
  st.bind(2, month);
  st.executeStep();
  return st.getColumn(0).getInt() != 0;
}

PostedEntry create_journal_entry(SQLite::Database& db, const std::string& entry_date, const std::string& description,
                                 const std::optional<std::string>& source_type,
                                 const std::optional<std::string>& source_id, const std::vector<JeLineInput>& lines) {
  validate_journal_lines(lines);
  std::vector<JeLineInput> stored = rounded_lines(lines);

  // With no "T" or space the search gives npos and the whole text is kept; "2026-03-05T14:30:00"
  // becomes "2026-03-05".
  std::string date = entry_date.substr(0, entry_date.find_first_of("T "));
  int year = 0, month = 0, day = 0;
  if (!parse_date(date, year, month, day)) throw Error("Invalid journal entry date");

  if (is_period_locked(db, year, month))
    throw Error(fmt::format("Accounting period {:04}-{:02} is locked", year, month));

  for (const JeLineInput& l : stored)
    if (!account_is_active(db, l.account_id)) throw Error("Journal account is missing or inactive");

  // Up to here the function has only read. The number is drawn inside the savepoint, so a failing
  // insert gives it back along with the rows.
  SavepointGuard sp(db);
  PostedEntry entry{new_uuid_v4(), next_document_number(db, "journal_entry")};

  SQLite::Statement header(db,
                           "INSERT INTO journal_entries (id, entry_number, entry_date, description, source_type, "
                           "source_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  header.bind(1, entry.id);
  header.bind(2, entry.entry_number);
  header.bind(3, date);
  header.bind(4, description);
  bind_opt(header, 5, source_type);
  bind_opt(header, 6, source_id);
  header.exec();

  // Each line carries its entry's date, which the reports read from the lines' own index.
  SQLite::Statement line(db,
                         "INSERT INTO journal_entry_lines (id, journal_entry_id, account_id, debit, credit, "
                         "description, sort_order, entry_date) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
  for (size_t i = 0; i < stored.size(); ++i) {
    // The one prepared statement runs again after a reset. SQLite keeps old bindings through a
    // reset, so all eight are bound anew for each line.
    line.reset();
    line.bind(1, new_uuid_v4());
    line.bind(2, entry.id);
    line.bind(3, stored[i].account_id);
    line.bind(4, stored[i].debit);
    line.bind(5, stored[i].credit);
    bind_opt(line, 6, stored[i].description);
    // Keeps the order in which the caller gave the lines; reverse_source_entries reads them back
    // by it.
    line.bind(7, static_cast<int64_t>(i));
    line.bind(8, date);
    line.exec();
  }
  // Must stay after the last insert: an exception before it leaves the savepoint uncommitted, and
  // header, lines and number are rolled back together.
  sp.commit();
  return entry;
}

// ---------------------------------------------------------------- operational postings

std::string lookup_system_account(SQLite::Database& db, const std::string& account_number) {
  // A database error during the lookup ends in the same message as an account that is missing or
  // inactive.
  try {
    SQLite::Statement st(db, "SELECT id FROM accounts WHERE account_number = ?1 AND is_active = 1");
    st.bind(1, account_number);
    if (st.executeStep()) return st.getColumn(0).getString();
  } catch (const SQLite::Exception&) {
  }
  throw Error(fmt::format("System account {} not found \u2014 chart of accounts may need setup", account_number));
}

void post_balanced_entry(SQLite::Database& db, const std::string& source_type, const std::string& source_id,
                         const std::string& description, const std::vector<AccountAmount>& amounts) {
  // One reading of the clock for both the lock and the date, so a posting at midnight cannot fall between months.
  TimePoint t = now();
  int year = std::stoi(format_local(t, "%Y"));
  int month = std::stoi(format_local(t, "%m"));
  if (is_period_locked(db, year, month)) throw Error("Current accounting period is locked");

  std::vector<JeLineInput> lines;
  for (const AccountAmount& a : amounts) {
    // Tested before rounding: 0.000005 is dropped here, but 0.004 stays, rounds to zero and is
    // refused by the line check in create_journal_entry.
    if (std::fabs(a.amount) <= kNegligibleAmount) continue;
    // One of the two is zero by the sign: an amount of -5 gives debit 0 and credit 5.
    lines.push_back(JeLineInput{a.account_id, round_cents(std::max(a.amount, 0.0)),
                                round_cents(std::max(-a.amount, 0.0)), description});
  }
  if (lines.empty()) return;

  double net = 0.0;
  for (const JeLineInput& l : lines) net += l.debit - l.credit;
  // The net is rounded to shed binary noise; a real difference is at least 0.01. Amounts of 0.333,
  // 0.333 and -0.666 become 0.33 + 0.33 - 0.67 = -0.01 and are refused.
  if (std::fabs(round_cents(net)) > 0.001) throw Error("Journal is not balanced");

  create_journal_entry(db, format_local(t, "%Y-%m-%d"), description, source_type, source_id, lines);
}

// Credit less debit turns a stored debit of 100 into -100, which is posted as a credit. All
// entries of the source are merged into one new entry dated today. An account made inactive since
// then makes the reversal fail.
void reverse_source_entries(SQLite::Database& db, const std::string& source_type, const std::string& source_id,
                            const std::string& reversal_source_type, const std::string& description) {
  // Mirrored in the order of posting: entry by entry, line by line.
  SQLite::Statement st(db,
                       "SELECT l.account_id, l.credit - l.debit FROM journal_entry_lines l "
                       "JOIN journal_entries j ON j.id = l.journal_entry_id "
                       "WHERE j.source_type = ?1 AND j.source_id = ?2 ORDER BY j.rowid, l.sort_order");
  st.bind(1, source_type);
  st.bind(2, source_id);
  std::vector<AccountAmount> amounts;
  while (st.executeStep()) amounts.push_back(AccountAmount{st.getColumn(0).getString(), st.getColumn(1).getDouble()});
  // Returns before post_balanced_entry, so a source without entries succeeds even while the
  // current month is locked.
  if (amounts.empty()) return;
  post_balanced_entry(db, reversal_source_type, source_id, description, amounts);
}

}  // namespace plixa
