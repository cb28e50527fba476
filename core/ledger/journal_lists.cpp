/*
 * Runs the journal queries and turns their rows into structs. The row readers take columns by
 * position, so a change to a SELECT list must be matched in its reader. The entry list, the lines
 * of one entry and the export rows share one loop, which drops rows the reader refuses. The header
 * of a single entry is handled more strictly: if it is absent or has a wrong type, the call
 * throws.
 */
#include "core/ledger/journal_lists.h"

#include "core/platform/row_reading.h"
#include "core/util/error.h"

namespace plixa {

namespace {
// The chain stops at the first column that does not fit, so e may be half filled when this returns
// false; the caller must then discard it.
bool read_summary(SQLite::Statement& st, JournalEntrySummary& e) {
  return read_text(st.getColumn(0), e.id) && read_text(st.getColumn(1), e.entry_number) &&
         read_text(st.getColumn(2), e.entry_date) && read_text(st.getColumn(3), e.description) &&
         read_opt_text(st.getColumn(4), e.source_type) && read_number(st.getColumn(5), e.total_debits) &&
         read_text(st.getColumn(6), e.created_at);
}

bool read_detail_line(SQLite::Statement& st, JournalEntryDetailLine& l) {
  return read_text(st.getColumn(0), l.account_number) && read_text(st.getColumn(1), l.account_name) &&
         read_number(st.getColumn(2), l.debit) && read_number(st.getColumn(3), l.credit) &&
         read_opt_text(st.getColumn(4), l.description);
}

bool read_export_row(SQLite::Statement& st, JournalExportRow& r) {
  return read_text(st.getColumn(0), r.entry_number) && read_text(st.getColumn(1), r.entry_date) &&
         read_text(st.getColumn(2), r.description) && read_opt_text(st.getColumn(3), r.source_type) &&
         read_number(st.getColumn(4), r.total_debits);
}

// Reads every row `read` accepts; a failure while stepping ends the list where it is.
template <typename Row, typename Read>
std::vector<Row> read_rows(SQLite::Statement& st, Read read) {
  std::vector<Row> out;
  try {
    while (st.executeStep()) {
      // A new row per step keeps the values of a refused row out of the next one.
      Row row;
      if (read(st, row)) out.push_back(std::move(row));
    }
  } catch (const SQLite::Exception&) {
  }
  return out;
}
}  // namespace

std::vector<JournalEntrySummary> list_journal_entries(SQLite::Database& db, const std::optional<std::string>& from,
                                                      const std::optional<std::string>& to) {
  // Fixed fragments only; each bound is a numbered parameter in the order the bounds are given.
  std::string sql =
      "SELECT je.id, je.entry_number, je.entry_date, je.description, je.source_type, "
      "COALESCE(SUM(l.debit), 0.0), je.created_at FROM journal_entries je "
      "LEFT JOIN journal_entry_lines l ON l.journal_entry_id = je.id WHERE 1=1";
  // Holds pointers to the caller's strings, which stay alive for the whole call. The size after a
  // push is that bound's parameter number: with only `to` given it is ?1, with both given it is
  // ?2.
  std::vector<const std::string*> values;
  if (from) {
    values.push_back(&*from);
    sql += " AND je.entry_date >= ?" + std::to_string(values.size());
  }
  if (to) {
    values.push_back(&*to);
    sql += " AND je.entry_date <= ?" + std::to_string(values.size());
  }
  // Grouping by entry makes the debit sum one per entry. The left join keeps entries without
  // lines, whose NULL sum becomes 0.0. The limit applies after sorting, so the oldest entries are
  // cut.
  sql += " GROUP BY je.id ORDER BY je.entry_date DESC, je.entry_number DESC LIMIT " + std::to_string(kJournalListLimit);
  SQLite::Statement st(db, sql);
  // SQLite numbers parameters from 1, the vector from 0.
  for (size_t i = 0; i < values.size(); ++i) st.bind(static_cast<int>(i + 1), *values[i]);
  return read_rows<JournalEntrySummary>(st, read_summary);
}

JournalEntryDetail get_journal_entry_detail(SQLite::Database& db, const std::string& id) {
  SQLite::Statement head(db,
                         "SELECT id, entry_number, entry_date, description, source_type, source_id "
                         "FROM journal_entries WHERE id = ?1");
  head.bind(1, id);
  if (!head.executeStep()) throw Error(kNoRows);
  JournalEntryDetail d;
  if (!(read_text(head.getColumn(0), d.id) && read_text(head.getColumn(1), d.entry_number) &&
        read_text(head.getColumn(2), d.entry_date) && read_text(head.getColumn(3), d.description) &&
        read_opt_text(head.getColumn(4), d.source_type) && read_opt_text(head.getColumn(5), d.source_id)))
    throw Error("Invalid column type in journal_entries");

  SQLite::Statement lines(db,
                          "SELECT a.account_number, a.name, l.debit, l.credit, l.description "
                          "FROM journal_entry_lines l JOIN accounts a ON a.id = l.account_id "
                          "WHERE l.journal_entry_id = ?1 ORDER BY l.sort_order");
  lines.bind(1, id);
  // An entry without lines gives an empty list, not an error.
  d.lines = read_rows<JournalEntryDetailLine>(lines, read_detail_line);
  return d;
}

std::vector<JournalExportRow> read_journal_export_rows(SQLite::Statement& st) {
  return read_rows<JournalExportRow>(st, read_export_row);
}

}  // namespace plixa
