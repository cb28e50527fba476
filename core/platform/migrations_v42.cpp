// Version 42: the trial balance of the whole ledger sums each account's lines from its narrowest index.
#include "core/platform/migration_steps.h"

namespace plixa {

// The index of the lines by account alone gains their debit and credit, so a sum of every line per account reads
// this index through and no other: the (account, date, debit, credit) one holds the date as well, about a third
// more pages to read. It serves every lookup the account-only index served, so it takes that one's place and a
// posted line still writes as many index entries as before.
void migrate_v42(SQLite::Database& db) {
  db.exec(R"sql(
DROP INDEX IF EXISTS idx_jel_account;
CREATE INDEX idx_jel_account_amounts ON journal_entry_lines(account_id, debit, credit);
INSERT INTO schema_version (version, description) VALUES (42, 'V42: journal lines by account with their amounts');
)sql");
}

}  // namespace plixa
