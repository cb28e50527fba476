/*
 * Builds the export in memory by appending records to one string, section by section: accounts,
 * customers, vendors, then transactions. Header lines naming the fields go ahead of the records
 * that use them. Stored text is cleaned as it is read, because the line writer only adds
 * separators and does no escaping. Entry headers are collected first, then one prepared statement
 * is rerun per entry to fetch its lines.
 */
#include "core/ledger/iif_export.h"

#include <SQLiteCpp/Statement.h>

#include <array>
#include <initializer_list>
#include <vector>

#include "core/platform/row_reading.h"
#include "core/util/csv.h"

namespace plixa {

namespace {

// Swaps one character for one space in its own copy, so a CR LF pair becomes two spaces.
std::string field_text(std::string value) {
  for (char& c : value)
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  return value;
}

std::string text_at(SQLite::Statement& stmt, int index) { return field_text(required_text(stmt, index)); }

// NULL gives an empty field instead of an error; the test comes first because text_at insists on
// text.
std::string opt_text_at(SQLite::Statement& stmt, int index) {
  if (stmt.getColumn(index).isNull()) return std::string();
  return text_at(stmt, index);
}

// An empty field still gets its tab, so the fields after it keep their positions.
void line(std::string& out, std::initializer_list<std::string> fields) {
  bool first = true;
  for (const auto& f : fields) {
    if (!first) out += '\t';
    out += f;
    first = false;
  }
  out += '\n';
}

// Customers and vendors share one record form.
void party_list(SQLite::Database& db, std::string& out, const char* header, const char* tag, const char* sql) {
  // Written before the query runs, so an empty list still has its header.
  line(out, {header, "NAME", "BADDR1", "PHONE1", "EMAIL"});
  SQLite::Statement stmt(db, sql);
  std::vector<std::vector<std::string>> rows;
  while (stmt.executeStep())
    rows.push_back({text_at(stmt, 0), opt_text_at(stmt, 1), opt_text_at(stmt, 2), opt_text_at(stmt, 3)});
  for (const auto& r : rows) line(out, {tag, r[0], r[1], r[2], r[3]});
}

struct Entry {
  std::string id, date, description;
};

struct EntryLine {
  std::string account, memo;
  double amount;
};

// Every asset account is a bank account to the importer.
const char* iif_account_type(const std::string& account_type) {
  if (account_type == "asset") return "BANK";
  if (account_type == "liability") return "OLIABIL";
  if (account_type == "equity") return "EQUITY";
  if (account_type == "revenue") return "INC";
  if (account_type == "cogs") return "COGS";
  // Any type not matched above ends up here without an error.
  return "EXP";
}

}  // namespace

std::string build_quickbooks_iif(SQLite::Database& db) {
  std::string out;

  line(out, {"!ACCNT", "NAME", "ACCNTTYPE", "DESC"});
  {
    // Number and name joined, as in "1010 Cash", are the account's name; the query for entry lines
    // must build the same string.
    SQLite::Statement stmt(db,
                           "SELECT account_number || ' ' || name, account_type, description FROM accounts "
                           "WHERE is_active = 1 ORDER BY account_number");
    std::vector<std::array<std::string, 3>> rows;
    while (stmt.executeStep())
      rows.push_back({text_at(stmt, 0), iif_account_type(text_at(stmt, 1)), opt_text_at(stmt, 2)});
    for (const auto& r : rows) line(out, {"ACCNT", r[0], r[1], r[2]});
  }

  party_list(db, out, "!CUST", "CUST",
             "SELECT name, address, phone, email FROM customers WHERE is_active = 1 ORDER BY name");
  party_list(db, out, "!VEND", "VEND",
             "SELECT name, address, phone, email FROM vendors WHERE is_active = 1 ORDER BY name");

  line(out, {"!TRNS", "TRNSTYPE", "DATE", "ACCNT", "NAME", "AMOUNT", "MEMO"});
  line(out, {"!SPL", "TRNSTYPE", "DATE", "ACCNT", "NAME", "AMOUNT", "MEMO"});
  line(out, {"!ENDTRNS"});

  std::vector<Entry> entries;
  {
    SQLite::Statement stmt(
        db, "SELECT je.id, je.entry_date, je.description FROM journal_entries je ORDER BY je.entry_date");
    while (stmt.executeStep()) entries.push_back({text_at(stmt, 0), text_at(stmt, 1), text_at(stmt, 2)});
  }

  // No is_active filter here: a line may name an account left out of the list above.
  SQLite::Statement lines_of(db,
                             "SELECT a.account_number || ' ' || a.name, jel.debit, jel.credit, jel.description "
                             "FROM journal_entry_lines jel JOIN accounts a ON a.id = jel.account_id "
                             "WHERE jel.journal_entry_id = ?1 ORDER BY jel.sort_order");
  for (const auto& e : entries) {
    std::string date = e.date;
    for (char& c : date)
      if (c == '-') c = '/';
    // The statement must be reset after the previous entry's stepping before a new id can be
    // bound.
    lines_of.reset();
    lines_of.bind(1, e.id);
    std::vector<EntryLine> lines;
    while (lines_of.executeStep()) {
      double debit = required_number(lines_of, 1), credit = required_number(lines_of, 2);
      // Debits positive, credits negative; a line of zero is 0.00, not -0.00.
      double amount = debit > 0 ? debit : (credit == 0 ? 0.0 : -credit);
      // Only NULL falls back to the entry's description; an empty string stays an empty memo.
      std::string memo = lines_of.getColumn(3).isNull() ? e.description : text_at(lines_of, 3);
      lines.push_back({text_at(lines_of, 0), memo, amount});
    }
    // The first line by sort_order becomes TRNS, be it debit or credit.
    for (size_t i = 0; i < lines.size(); ++i)
      line(out, {i == 0 ? "TRNS" : "SPL", "GENERAL JOURNAL", date, lines[i].account, "",
                 format_fixed(lines[i].amount, 2), lines[i].memo});
    // An entry without lines opened no transaction, so there is none to close.
    if (!lines.empty()) line(out, {"ENDTRNS"});
  }
  return out;
}

}  // namespace plixa
