/*
 * Turns database lists into dated files in the export folders. A table gives each CSV export its
 * query, its folder kind and a reading rule per column; export_csv looks up the entry, steps
 * through the query, has read_cell turn the columns into text and gathers the whole CSV in memory.
 * Only after the last row does write_csv_export make the folder and put the file in place, so a
 * row that fails leaves the disk as it was. The QuickBooks text comes ready from
 * build_quickbooks_iif and goes through the same folder, date and replace steps.
 */
#include "core/exchange/exports.h"

#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <array>
#include <vector>

#include <fmt/format.h>

#include "core/exchange/files.h"
#include "core/ledger/iif_export.h"
#include "core/platform/row_reading.h"
#include "core/util/clock.h"
#include "core/util/csv.h"
#include "core/util/error.h"

namespace plixa {

namespace {

// How one column becomes a cell.
enum class Cell {
  GuardedText,     // text required, through the formula guard
  GuardedOptText,  // NULL is empty, other values text, through the guard
  Text,            // text required, as stored
  OptText,         // NULL is empty, other values text, as stored
  Fixed2,          // a number, two decimals
  Fixed4,          // a number, four decimals
  Integer,         // an integer, plain decimal
};

// The header is free text and need not match the query: c.name goes out as customer_name and
// b.bom_number as bom_name.
struct Column {
  const char* header;
  Cell cell;
};

// The columns pair with the SELECT list by position, not by name, so a column added or moved in
// the SQL must be added or moved here too.
struct ExportSpec {
  CsvExport which;
  const char* base_name;
  ExportKind kind;
  const char* sql;
  std::vector<Column> columns;
};

// The table is built on the first call and lives until the program ends, which is why spec_of can
// return a reference into it.
const std::vector<ExportSpec>& export_specs() {
  using C = Cell;
  // Customers, vendors and parts are limited to is_active = 1, while the document queries take
  // rows of any status. Line counts come from a subquery so that a BOM stays one row, and the LEFT
  // JOIN with COALESCE keeps a journal entry without lines, at 0.00 debits.
  static const std::vector<ExportSpec> specs = {
      {
          CsvExport::Customers,
          "customers",
          ExportKind::CustomerExport,
          "SELECT customer_number, name, email, phone, terms FROM customers WHERE is_active = 1 ORDER BY name",
          {{"customer_number", C::GuardedText},
           {"name", C::GuardedText},
           {"email", C::GuardedOptText},
           {"phone", C::GuardedOptText},
           {"terms", C::GuardedOptText}},
      },
      {
          CsvExport::Vendors,
          "vendors",
          ExportKind::VendorExport,
          "SELECT vendor_code, name, email, phone, terms FROM vendors WHERE is_active = 1 ORDER BY name",
          {{"vendor_code", C::GuardedText},
           {"name", C::GuardedText},
           {"email", C::GuardedOptText},
           {"phone", C::GuardedOptText},
           {"terms", C::GuardedOptText}},
      },
      {
          CsvExport::Parts,
          "parts",
          ExportKind::PartExport,
          "SELECT part_number, description, category, uom, avg_cost, list_price, qoh, reorder_point FROM parts "
          "WHERE is_active = 1 ORDER BY part_number",
          {{"part_number", C::GuardedText},
           {"description", C::GuardedOptText},
           {"category", C::GuardedOptText},
           {"uom", C::GuardedText},
           {"avg_cost", C::Fixed2},
           {"list_price", C::Fixed2},
           {"qoh", C::Fixed2},
           {"reorder_point", C::Fixed2}},
      },
      {
          CsvExport::SalesOrders,
          "sales_orders",
          ExportKind::SalesOrderExport,
          "SELECT so.order_number, c.name, so.status, so.total, so.created_at FROM sales_orders so "
          "JOIN customers c ON so.customer_id = c.id ORDER BY so.created_at DESC",
          {{"order_number", C::GuardedText},
           {"customer_name", C::GuardedText},
           {"status", C::GuardedText},
           {"total", C::Fixed2},
           {"created_at", C::Text}},
      },
      {
          CsvExport::Invoices,
          "invoices",
          ExportKind::InvoiceExport,
          "SELECT i.invoice_number, c.name, i.status, i.total, i.balance_due, i.due_date FROM invoices i "
          "JOIN customers c ON i.customer_id = c.id ORDER BY i.created_at DESC",
          {{"invoice_number", C::GuardedText},
           {"customer_name", C::GuardedText},
           {"status", C::GuardedText},
           {"total", C::Fixed2},
           {"balance_due", C::Fixed2},
           {"due_date", C::OptText}},
      },
      {
          CsvExport::NativePos,
          "purchase_orders",
          ExportKind::PurchaseOrderExport,
          "SELECT npo.po_number, v.name, npo.status, npo.expected_date, npo.subtotal, npo.total, npo.created_at "
          "FROM native_purchase_orders npo JOIN vendors v ON npo.vendor_id = v.id ORDER BY npo.created_at DESC",
          {{"po_number", C::GuardedText},
           {"vendor_name", C::GuardedText},
           {"status", C::GuardedText},
           {"expected_date", C::OptText},
           {"subtotal", C::Fixed2},
           {"total", C::Fixed2},
           {"created_at", C::Text}},
      },
      {
          CsvExport::WorkOrders,
          "work_orders",
          ExportKind::WorkOrderExport,
          "SELECT w.wo_number, b.bom_number, p.part_number, w.qty_to_produce, w.status, w.started_at, "
          "w.completed_at, w.created_at FROM work_orders w JOIN boms b ON w.bom_id = b.id "
          "JOIN parts p ON w.output_part_id = p.id ORDER BY w.created_at DESC",
          {{"wo_number", C::GuardedText},
           {"bom_name", C::GuardedText},
           {"output_part_number", C::GuardedText},
           {"qty_to_produce", C::Fixed4},
           {"status", C::GuardedText},
           {"started_at", C::OptText},
           {"completed_at", C::OptText},
           {"created_at", C::Text}},
      },
      {
          CsvExport::Boms,
          "boms",
          ExportKind::BomExport,
          "SELECT b.bom_number, p.part_number, b.qty_produced, b.total_cost, "
          "(SELECT COUNT(*) FROM bom_lines bl WHERE bl.bom_id = b.id), b.created_at FROM boms b "
          "JOIN parts p ON b.output_part_id = p.id ORDER BY b.created_at DESC",
          {{"bom_number", C::GuardedText},
           {"output_part_number", C::GuardedText},
           {"qty_produced", C::Fixed4},
           {"total_cost", C::Fixed2},
           {"line_count", C::Integer},
           {"created_at", C::Text}},
      },
      {CsvExport::JournalEntries,
       "journal_entries",
       ExportKind::AccountingExport,
       "SELECT je.entry_number, je.entry_date, je.description, je.source_type, COALESCE(SUM(jel.debit), 0) "
       "FROM journal_entries je LEFT JOIN journal_entry_lines jel ON jel.journal_entry_id = je.id "
       "GROUP BY je.id ORDER BY je.entry_date DESC",
       {{"entry_number", C::GuardedText},
        {"entry_date", C::Text},
        {"description", C::GuardedText},
        {"source_type", C::OptText},
        {"total_debits", C::Fixed2}}},
  };
  return specs;
}

const ExportSpec& spec_of(CsvExport which) {
  for (const auto& s : export_specs())
    if (s.which == which) return s;
  // A CsvExport value with no table entry ends here, so a new enumerator needs its own spec.
  throw Error("Unknown export");
}

// The guarded and plain text rules differ only in the sanitize step, the optional and required
// ones only in what NULL gives; a value of the wrong type throws instead of becoming an empty
// cell.
std::string read_cell(SQLite::Statement& stmt, int index, Cell cell) {
  SQLite::Column c = stmt.getColumn(index);
  // SQLite defines the column type only before a value conversion, so it is read ahead of the text
  // and number calls.
  const int type = c.getType();
  switch (cell) {
    case Cell::GuardedOptText:
      if (type == SQLITE_NULL) return std::string();
      [[fallthrough]];
    case Cell::GuardedText:
      // The guard puts a tab before text that a spreadsheet could take for a formula, so -Minus Co
      // is written as a tab and then -Minus Co.
      return sanitize_csv_cell(required_text(stmt, index));
    case Cell::OptText:
      if (type == SQLITE_NULL) return std::string();
      [[fallthrough]];
    case Cell::Text:
      return required_text(stmt, index);
    case Cell::Fixed2:
    case Cell::Fixed4:
      // 2.675 gives 2.67 with two decimals, because the nearest double lies just below it; 2.5
      // gives 2.5000 with four. Numbers skip the formula guard, so -12.5 becomes -12.50 without a
      // tab.
      return format_fixed(required_number(stmt, index), cell == Cell::Fixed2 ? 2 : 4);
    case Cell::Integer:
      // getInt64 would convert a text or a fraction without complaint, so the type is checked
      // first.
      if (type != SQLITE_INTEGER) throw_unreadable_column(stmt, index);
      return format_integer(c.getInt64());
  }
  throw_unreadable_column(stmt, index);
}

}  // namespace

std::span<const CsvExportCommand> csv_export_commands() {
  // Static storage keeps the returned span valid after the call. The size must match the list:
  // with fewer than 9 entries the rest would be filled with null command names.
  static constexpr std::array<CsvExportCommand, 9> commands = {{
      {"export_customers_csv", CsvExport::Customers},
      {"export_vendors_csv", CsvExport::Vendors},
      {"export_parts_csv", CsvExport::Parts},
      {"export_sales_orders_csv", CsvExport::SalesOrders},
      {"export_invoices_csv", CsvExport::Invoices},
      {"export_native_pos_csv", CsvExport::NativePos},
      {"export_work_orders_csv", CsvExport::WorkOrders},
      {"export_boms_csv", CsvExport::Boms},
      {"export_journal_entries_csv", CsvExport::JournalEntries},
  }};
  return commands;
}

std::string write_csv_export(const std::filesystem::path& base, ExportKind kind, const std::string& base_name,
                             const std::string& csv) {
  // The date is the local one, so it can differ from the UTC day, and a second export on the same
  // day gets the same name.
  std::string file_name = fmt::format("{}_{}.csv", base_name, today_local());
  std::filesystem::path target = resolve_export_dir(base, kind) / file_name;
  write_file_replacing(target, csv);
  return path_to_text(target);
}

std::string export_csv(SQLite::Database& db, const std::filesystem::path& data_dir, CsvExport which) {
  const ExportSpec& spec = spec_of(which);
  std::vector<std::string> header;
  for (const auto& col : spec.columns) header.push_back(col.header);
  // The header goes in before any row, so an empty list still gives a file with its header line.
  CsvText csv(header);

  // Every row goes into the file: an export is the whole list or, when a row cannot be read, an error.
  SQLite::Statement stmt(db, spec.sql);
  while (stmt.executeStep()) {
    std::vector<std::string> cells;
    cells.reserve(spec.columns.size());
    for (size_t i = 0; i < spec.columns.size(); ++i)
      cells.push_back(read_cell(stmt, static_cast<int>(i), spec.columns[i].cell));
    csv.record(cells);
  }
  return write_csv_export(data_dir, spec.kind, spec.base_name, csv.text());
}

std::string export_quickbooks_iif(SQLite::Database& db, const std::filesystem::path& data_dir) {
  // Built before the folder is resolved: if this throws, no accounting folder or file is made.
  std::string text = build_quickbooks_iif(db);
  std::string file_name = "quorvalinde_quickbooks_" + today_local() + ".iif";
  std::filesystem::path target = resolve_export_dir(data_dir, ExportKind::AccountingExport) / file_name;
  write_file_replacing(target, text);
  return path_to_text(target);
}

}  // namespace plixa
