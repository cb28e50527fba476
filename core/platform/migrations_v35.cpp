// Version 35: each journal line carries its entry's date, so the ledger's reports sum the lines of an
// account and a date range from one covering index instead of reaching every line through its entry.
#include "core/platform/migration_steps.h"

namespace plixa {

// The posting engine writes the date with the line. The triggers keep the copy equal to the header for any
// other writer: a line inserted without a date takes its entry's, and a header whose date changes passes
// the new date to its lines (the engine itself never changes one).
void migrate_v35(SQLite::Database& db) {
  db.exec(R"sql(
ALTER TABLE journal_entry_lines ADD COLUMN entry_date TEXT;
UPDATE journal_entry_lines SET entry_date =
  (SELECT je.entry_date FROM journal_entries AS je WHERE je.id = journal_entry_lines.journal_entry_id);
CREATE INDEX idx_jel_account_date ON journal_entry_lines(account_id, entry_date, debit, credit);
CREATE TRIGGER jel_entry_date_from_header AFTER INSERT ON journal_entry_lines
WHEN NEW.entry_date IS NULL BEGIN
  UPDATE journal_entry_lines
  SET entry_date = (SELECT je.entry_date FROM journal_entries AS je WHERE je.id = NEW.journal_entry_id)
  WHERE rowid = NEW.rowid;
END;
CREATE TRIGGER je_entry_date_to_lines AFTER UPDATE OF entry_date ON journal_entries
WHEN NEW.entry_date IS NOT OLD.entry_date BEGIN
  UPDATE journal_entry_lines SET entry_date = NEW.entry_date WHERE journal_entry_id = NEW.id;
END;
INSERT INTO schema_version (version, description) VALUES (35, 'V35: entry date on journal lines');
)sql");
}

}  // namespace plixa
