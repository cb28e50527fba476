// Version 41: an account's register reads its lines from one index, without reaching the lines themselves.
#include "core/platform/migration_steps.h"

namespace plixa {

// The (account, date, debit, credit) index the statements sum over, with the entry and the order within it that a
// register shows after them. It keeps that index's order, so a sum the planner takes from either adds the same
// lines in the same order; the narrower one stays for the statements, which read less of it.
void migrate_v41(SQLite::Database& db) {
  db.exec(R"sql(
CREATE INDEX idx_jel_account_entry ON journal_entry_lines(account_id, entry_date, debit, credit, journal_entry_id, sort_order);
INSERT INTO schema_version (version, description) VALUES (41, 'V41: register index of the journal lines');
)sql");
}

}  // namespace plixa
