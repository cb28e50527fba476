// The CSV exports of the record lists and the QuickBooks IIF export: each writes one dated file into its
// export folder under the data folder and returns the file's full path.
#pragma once
#include <SQLiteCpp/Database.h>

#include <filesystem>
#include <span>
#include <string>

#include "core/platform/paths.h"

namespace plixa {

enum class CsvExport { Customers, Vendors, Parts, SalesOrders, Invoices, NativePos, WorkOrders, Boms, JournalEntries };

struct CsvExportCommand {
  const char* command;  // "export_customers_csv", ...
  CsvExport which;
};
// Every CSV export with its command name, in the settings card's order.
std::span<const CsvExportCommand> csv_export_commands();

// Writes finished CSV text as "{base_name}_{local date}.csv" into the kind's folder of `base`, replacing a file
// of that name; returns the full path. Throws Error with the file system's message.
std::string write_csv_export(const std::filesystem::path& base, ExportKind kind, const std::string& base_name,
                             const std::string& csv);

// Runs one export over the connection (held locked by the caller) and writes its file under `data_dir`.
// A row that cannot be read as its columns require ends the export with an error and writes nothing.
std::string export_csv(SQLite::Database& db, const std::filesystem::path& data_dir, CsvExport which);

// "quorvalinde_quickbooks_{local date}.iif" in the accounting folder, holding the IIF text unchanged.
std::string export_quickbooks_iif(SQLite::Database& db, const std::filesystem::path& data_dir);

}  // namespace plixa
