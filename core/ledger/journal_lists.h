// The read side of the journal: entry headers with their debit totals, one entry with its lines, and the rows of
// the journal export.
#pragma once
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <optional>
#include <string>
#include <vector>

namespace plixa {

struct JournalEntrySummary {
  std::string id;
  std::string entry_number;
  std::string entry_date;
  std::string description;
  std::optional<std::string> source_type;
  double total_debits = 0.0;
  std::string created_at;
};

struct JournalEntryDetailLine {
  std::string account_number;
  std::string account_name;
  double debit = 0.0;
  double credit = 0.0;
  std::optional<std::string> description;
};

struct JournalEntryDetail {
  std::string id;
  std::string entry_number;
  std::string entry_date;
  std::string description;
  std::optional<std::string> source_type;
  std::optional<std::string> source_id;
  std::vector<JournalEntryDetailLine> lines;
};

struct JournalExportRow {
  std::string entry_number;
  std::string entry_date;
  std::string description;
  std::optional<std::string> source_type;
  double total_debits = 0.0;
};

// At most this many entries per list; a caller that needs more narrows the dates.
constexpr int kJournalListLimit = 500;

// Newest date first, then entry number descending (as text); bounds inclusive, compared as text.
std::vector<JournalEntrySummary> list_journal_entries(SQLite::Database& db, const std::optional<std::string>& from,
                                                      const std::optional<std::string>& to);

// Error("Query returned no rows") for an unknown id. Lines in posting order.
JournalEntryDetail get_journal_entry_detail(SQLite::Database& db, const std::string& id);

// Steps through a prepared query of five columns (entry_number, entry_date, description, source_type,
// total_debits); rows of other types are skipped, a failure while stepping ends the rows.
std::vector<JournalExportRow> read_journal_export_rows(SQLite::Statement& st);

}  // namespace plixa
