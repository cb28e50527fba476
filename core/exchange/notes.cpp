/*
 * Creates, edits, pins, deletes, counts and lists rows of the notes table, each operation with one
 * statement on the caller's connection. New and edited texts are checked before their statement is
 * prepared. Changes to an existing note share a helper that turns "no row matched" into an error,
 * and the lists share a loop that drops unreadable rows and stops at a failing step. A write
 * therefore reports failure by throwing, while a list can simply come back shorter.
 */
#include "core/exchange/notes.h"

#include <SQLiteCpp/Statement.h>

#include <string_view>

#include "core/platform/row_reading.h"
#include "core/util/error.h"
#include "core/util/ids.h"
#include "core/util/input_checks.h"
#include "core/util/utf8.h"

namespace plixa {

namespace {

// Runs a one-row change keyed by ?1; Error("Note not found") when no row matched.
void change_one(SQLite::Statement& st) {
  // SQLite counts matched rows even when the new values equal the old ones, so pinning a pinned
  // note still counts as 1 and passes.
  if (st.exec() == 0) throw Error("Note not found");
}

// Steps through a list's rows: `read` converts one row (false leaves it out); a failing step ends the list.
template <typename Row, typename Read>
std::vector<Row> read_note_rows(SQLite::Statement& st, Read read) {
  std::vector<Row> out;
  for (;;) {
    // Only the step is guarded: rows gathered before a failure are kept, while errors from
    // preparing or binding the statement still reach the caller.
    try {
      if (!st.executeStep()) break;
    } catch (const SQLite::Exception&) {
      break;
    }
    // A fresh row each round keeps fields filled before a refusal from leaking into the next one.
    Row row;
    if (read(row)) out.push_back(std::move(row));
  }
  return out;
}

}  // namespace

bool is_blank_text(const std::string& text) { return trim_unicode_space(text).empty(); }

std::string create_note(SQLite::Database& db, const CreateNote& input) {
  if (is_blank_text(input.note_text)) throw Error("Note text cannot be empty");
  check_note_text("Note text", input.note_text);
  std::string id = new_uuid_v4();
  // The pin and both times are not listed here, so the table itself supplies them.
  SQLite::Statement st(db,
                       "INSERT INTO notes (id, entity_type, entity_id, note_text, created_by) "
                       "VALUES (?1, ?2, ?3, ?4, ?5)");
  st.bind(1, id);
  st.bind(2, input.entity_type);
  st.bind(3, input.entity_id);
  st.bind(4, input.note_text);
  st.bind(5, input.created_by.value_or(""));
  st.exec();
  return id;
}

void update_note(SQLite::Database& db, const UpdateNote& input) {
  if (is_blank_text(input.note_text)) throw Error("Note text cannot be empty");
  check_note_text("Note text", input.note_text);
  // `created_at` is left alone, so an edited note keeps its place in the lists.
  SQLite::Statement st(db, "UPDATE notes SET note_text = ?2, updated_at = datetime('now') WHERE id = ?1");
  st.bind(1, input.id);
  st.bind(2, input.note_text);
  change_one(st);
}

void delete_note(SQLite::Database& db, const std::string& id) {
  SQLite::Statement st(db, "DELETE FROM notes WHERE id = ?1");
  st.bind(1, id);
  change_one(st);
}

void pin_note(SQLite::Database& db, const std::string& id, bool pinned) {
  SQLite::Statement st(db, "UPDATE notes SET is_pinned = ?2, updated_at = datetime('now') WHERE id = ?1");
  st.bind(1, id);
  st.bind(2, pinned ? 1 : 0);
  change_one(st);
}

std::vector<Note> list_notes(SQLite::Database& db, const std::string& entity_type, const std::string& entity_id) {
  // Times are whole seconds, so `rowid DESC` settles notes made within the same second, the later
  // insert first.
  SQLite::Statement st(
      db,
      "SELECT id, entity_type, entity_id, note_text, created_by, is_pinned, created_at, updated_at "
      "FROM notes WHERE entity_type = ?1 AND entity_id = ?2 ORDER BY is_pinned DESC, created_at DESC, rowid DESC");
  st.bind(1, entity_type);
  st.bind(2, entity_id);
  // The column numbers follow the SELECT list; the chain stops at the first column that cannot be
  // read.
  return read_note_rows<Note>(st, [&](Note& n) {
    return read_text(st.getColumn(0), n.id) && read_text(st.getColumn(1), n.entity_type) &&
           read_text(st.getColumn(2), n.entity_id) && read_text(st.getColumn(3), n.note_text) &&
           read_text(st.getColumn(4), n.created_by) && read_flag(st.getColumn(5), n.is_pinned) &&
           read_text(st.getColumn(6), n.created_at) && read_text(st.getColumn(7), n.updated_at);
  });
}

std::vector<std::pair<std::string, int64_t>> note_counts(SQLite::Database& db, const std::string& entity_type) {
  SQLite::Statement st(db, "SELECT entity_id, COUNT(*) FROM notes WHERE entity_type = ?1 GROUP BY entity_id");
  st.bind(1, entity_type);
  return read_note_rows<std::pair<std::string, int64_t>>(st, [&](std::pair<std::string, int64_t>& row) {
    if (!read_text(st.getColumn(0), row.first)) return false;
    row.second = st.getColumn(1).getInt64();
    return true;
  });
}

std::vector<RecentNote> list_recent_notes(SQLite::Database& db, int64_t limit,
                                          const std::optional<std::string>& search) {
  // A label lookup gives NULL when the record is gone, while a type without a branch shows its raw
  // id. `WHERE 1=1` lets the search condition be appended with AND.
  std::string sql =
      "SELECT n.id, n.entity_type, n.entity_id, n.note_text, n.created_by, n.created_at, "
      "CASE n.entity_type "
      "WHEN 'customer' THEN (SELECT name FROM customers WHERE id = n.entity_id) "
      "WHEN 'vendor' THEN (SELECT name FROM vendors WHERE id = n.entity_id) "
      "WHEN 'part' THEN (SELECT part_number FROM parts WHERE id = n.entity_id) "
      "WHEN 'sales_order' THEN (SELECT order_number FROM sales_orders WHERE id = n.entity_id) "
      "WHEN 'invoice' THEN (SELECT invoice_number FROM invoices WHERE id = n.entity_id) "
      "ELSE n.entity_id END as entity_label "
      "FROM notes n WHERE 1=1";
  const std::string needle = search ? trim_unicode_space(*search) : std::string();
  const bool searching = !needle.empty();
  if (searching) sql += " AND (n.note_text LIKE ?1 OR n.created_by LIKE ?1)";
  // SQLite numbers a bare `?` one above the highest so far: ?2 with a search, ?1 without. `next`
  // follows the same count.
  sql += " ORDER BY n.created_at DESC, n.rowid DESC LIMIT ?";
  SQLite::Statement st(db, sql);
  int next = 1;
  // Wildcards in the needle stay active: "100%" becomes "%100%%", which also finds "1000".
  if (searching) st.bind(next++, "%" + needle + "%");
  st.bind(next, limit);
  return read_note_rows<RecentNote>(st, [&](RecentNote& n) {
    if (!(read_text(st.getColumn(0), n.id) && read_text(st.getColumn(1), n.entity_type) &&
          read_text(st.getColumn(2), n.entity_id) && read_text(st.getColumn(3), n.note_text) &&
          read_text(st.getColumn(4), n.created_by) && read_text(st.getColumn(5), n.created_at)))
      return false;
    std::optional<std::string> label;
    if (!read_opt_text(st.getColumn(6), label)) return false;
    // The note of a vanished record stays in the list, with an empty label.
    n.entity_label = label.value_or("");
    return true;
  });
}

}  // namespace plixa
