// Version 40: an account's register reads its lines from one index, without reaching the lines themselves.
#include "core/platform/migration_steps.h"

namespace plixa {

// The lines by account and date, with the entry, the order within it and the amounts a register shows. It sits
// beside the (account, date, debit, credit) index the statements sum over, which stays as narrow as it is.
void migrate_v40(SQLite::Database& db) {
  db.exec(R"sql(
CREATE INDEX idx_jel_account_entry ON journal_entry_lines(account_id, entry_date, journal_entry_id, sort_order, debit, credit);
INSERT INTO schema_version (version, description) VALUES (40, 'V40: register index of the journal lines');
)sql");
}

}  // namespace plixa
