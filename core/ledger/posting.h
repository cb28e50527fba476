// The posting engine: every journal entry of the program is written here.
//
// How to post from another subsystem (sales, purchasing, inventory, production, corrections):
//   - Operational postings dated today: build signed `AccountAmount`s (positive debit, negative credit) and call
//     `post_balanced_entry(db, "invoice_payment", payment_id, "Customer payment", amounts)`. Amounts are rounded
//     to cents; nothing is written when every amount is (nearly) zero.
//   - Undoing what one source posted: `reverse_source_entries(db, "invoice_payment", payment_id,
//     "payment_reversal", reason)` mirrors every line ever posted under that source.
//   - Entries with a date or lines of your own: `create_journal_entry(db, date, description, source_type,
//     source_id, lines)`.
//   - Accounts by number of the seeded chart: `lookup_system_account(db, "1010")`.
// All of them run on the caller's locked connection and nest their savepoint in the caller's; they throw
// plixa::Error (or the database's exception) and write nothing of their own when they fail, so the caller's
// SavepointGuard rolls the whole operation back with the posting's message.
#pragma once
#include <SQLiteCpp/Database.h>

#include <optional>
#include <string>
#include <vector>

namespace plixa {

// One line handed to the engine.
struct JeLineInput {
  std::string account_id;                  // accounts.id, not the account number
  double debit = 0.0;                      // 0 on a credit line
  double credit = 0.0;                     // 0 on a debit line
  std::optional<std::string> description;  // line memo, NULL when absent
};

struct PostedEntry {
  std::string id;
  std::string entry_number;  // "JE-1001", ...
};

// The line checks, in order; throws Error with the first failure:
// "A journal entry requires at least 2 lines", "Line {n}: debit and credit must be non-negative",
// "Line {n}: must have a non-zero debit or credit", "Line {n}: a line cannot have both a debit and a credit",
// "Journal totals exceed supported amounts", "Journal entry does not balance: debits {:.2} ≠ credits {:.2}".
// Debits and credits as given may differ by at most 0.005.
void validate_journal_lines(const std::vector<JeLineInput>& lines);

// Checks the lines, the date ("YYYY-MM-DD", optionally followed by "T..." or " ..." which is dropped), the lock of
// the entry's month and that every account is active, then numbers and inserts the entry inside one savepoint.
// Every amount is stored rounded to cents; the rounded debits and credits must agree to the cent and no rounded
// line may be zero. Throws Error: the messages above, "Invalid journal entry date",
// "Accounting period {yyyy}-{mm} is locked", "Journal account is missing or inactive".
PostedEntry create_journal_entry(SQLite::Database& db, const std::string& entry_date, const std::string& description,
                                 const std::optional<std::string>& source_type,
                                 const std::optional<std::string>& source_id, const std::vector<JeLineInput>& lines);

// True when the month has a fiscal_periods row that is locked.
bool is_period_locked(SQLite::Database& db, int year, int month);

// ---------------------------------------------------------------- operational postings

// One signed amount: greater than zero debits the account, less than zero credits it.
struct AccountAmount {
  std::string account_id;
  double amount = 0.0;
};

// The active account with this number of the chart; Error("System account {n} not found — chart of accounts may
// need setup") otherwise.
std::string lookup_system_account(SQLite::Database& db, const std::string& account_number);

// Posts the amounts as one entry dated today (local), each line's memo the description. Refuses with
// "Current accounting period is locked" while the current local month is locked (checked first, also when nothing
// would be posted). Amounts of magnitude up to 0.00001 are skipped; the rest are rounded to cents and must net to
// zero ("Journal is not balanced"). Nothing left to post → success without writing.
void post_balanced_entry(SQLite::Database& db, const std::string& source_type, const std::string& source_id,
                         const std::string& description, const std::vector<AccountAmount>& amounts);

// Posts, under `reversal_source_type` and the same source id, the mirror of every line of every entry stored for
// (source_type, source_id), in the order they were posted, through post_balanced_entry. No earlier entry →
// success without writing. It does not look for earlier reversals: guarding against a second one is the caller's.
void reverse_source_entries(SQLite::Database& db, const std::string& source_type, const std::string& source_id,
                            const std::string& reversal_source_type, const std::string& description);

}  // namespace plixa
