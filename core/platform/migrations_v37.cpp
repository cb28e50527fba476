// Version 37: the ledger's entries and lines are indexed by date first, so that a report that goes from a line
// to its entry, or from an entry to its lines, walks one stretch of each index in date order instead of
// reaching every row by its random id.
#include "core/platform/migration_steps.h"

namespace plixa {

// The entries' date index gains the id (a line finds its entry by the date and id it carries) and the source
// type (the cash flow picks the manual entries of a period without reading the entries themselves); it
// replaces the date-only index. The lines gain the mirror index: an entry's lines by its date and id, with
// the account and amounts the cash flow sums, so it reads no line itself.
void migrate_v37(SQLite::Database& db) {
  db.exec(R"sql(
DROP INDEX IF EXISTS idx_je_date;
CREATE INDEX idx_je_date_entry ON journal_entries(entry_date, id, source_type);
CREATE INDEX idx_jel_date_entry ON journal_entry_lines(entry_date, journal_entry_id, account_id, debit, credit);
INSERT INTO schema_version (version, description) VALUES (37, 'V37: journal indexes by date and entry');
)sql");
}

}  // namespace plixa
