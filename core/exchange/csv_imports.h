// Importing customers, vendors and parts from CSV text (the settings' "Import Data" card and chain actions).
//
// The first record is the header and is never imported; columns are taken by position. Every data row goes
// through the ordinary creation operation of its kind (create_customer, create_vendor, create_part), so numbers,
// checks and audit rows are the same as on the record screens. A row that cannot be imported costs only that
// row: it is counted as skipped with one message "Row {n}: ..." (data rows are numbered from 2, by record, not
// by line) and the import goes on. Nothing is checked for duplicates.
//
// The whole file runs inside one savepoint of its own, so the rows are written together when the import returns.
// Each row is checked before it is written and then written straight into that savepoint, the checked rows taking
// their numbers a block at a time (the same numbers, in row order); a row the database still refuses part-way
// sends the file round again with a savepoint per row, whose rollback drops only that row. The page cache is
// given a size of its own for the import (csv_imports.cpp says which).
//
// Running an import inside a caller's savepoint (the chain executor, all or nothing):
//
//   SavepointGuard sp(db);                         // the caller's, held for its whole action
//   ImportResult r = import_parts_csv(db, csv_text, user_id);
//   if (!r.errors.empty()) throw Error("Import rolled back: " + join_import_errors(r));  // sp rolls back
//   ...
//   sp.commit();
//
// The import's own savepoint then nests in the caller's: every row it created lives in the caller's savepoint,
// and the caller's rollback removes them all; nothing is left open either way.
//
// Errors: the operations report bad rows in the result and throw nothing for them. They throw only when the
// database itself fails around the file (the file's savepoint cannot be opened or released: a locked or full
// database); then no row of the file is stored.
#pragma once
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/json.h"

namespace plixa {

struct ImportResult {
  uint64_t imported = 0;
  uint64_t skipped = 0;             // always errors.size()
  std::vector<std::string> errors;  // one per refused row, in the order of the rows
};

enum class ImportKind { customers, vendors, parts };

// "customers", "vendors" or "parts"; anything else is refused with "Unknown import kind: {}".
ImportKind import_kind_named(const std::string& name);

// What the import of `kind` makes of one data record's cells before it writes anything: the reason that refuses
// the row, or the values the row will be created without (each reason as it follows "Row {n}: ").
struct ImportRowReading {
  std::optional<std::string> refusal;
  std::vector<std::string> left_out;
};
ImportRowReading read_import_row(ImportKind kind, const std::vector<std::string>& fields);

// Told how many data rows of the file have been read, after every kImportProgressRows of them (a long import
// shows the page how far it is).
using ImportProgress = std::function<void(uint64_t rows_read)>;
inline constexpr uint64_t kImportProgressRows = 10000;

// Columns: name, email, phone, address, terms, credit_limit. A row without a name is refused; a credit limit
// that is not a finite nonnegative number is left empty (the preview of the file says which, csv_preview.h).
ImportResult import_customers_csv(SQLite::Database& db, std::string_view csv,
                                  const std::optional<std::string>& user_id = std::nullopt,
                                  const ImportProgress& progress = {});

// Columns: name, email, phone, address, terms, lead_time_days. A row without a name is refused; a lead time
// that is not a nonnegative 32-bit whole number is left empty (the preview of the file says which, csv_preview.h).
ImportResult import_vendors_csv(SQLite::Database& db, std::string_view csv,
                                const std::optional<std::string>& user_id = std::nullopt,
                                const ImportProgress& progress = {});

// Columns: description, category, uom, avg_cost, list_price, qoh, reorder_point. No column is required; a
// number column that is given must be a finite nonnegative number, or the row is refused.
ImportResult import_parts_csv(SQLite::Database& db, std::string_view csv,
                              const std::optional<std::string>& user_id = std::nullopt,
                              const ImportProgress& progress = {});

// Any of the three, as the command tables hold them.
using CsvImport = ImportResult (*)(SQLite::Database&, std::string_view, const std::optional<std::string>&,
                                   const ImportProgress&);

// "Row {row}: {text}", the form of every message about a row.
std::string import_row_message(uint64_t row, const std::string& text);

// The messages joined by "; ".
std::string join_import_errors(const ImportResult& result);

// {"imported": n, "skipped": n, "errors": [...]}, in that order: the reply callers and chains rely on. The values
// left out are told beforehand, by the preview of the same text (csv_preview.h).
Json import_result_json(const ImportResult& result);

}  // namespace plixa
