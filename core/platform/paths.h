// The data folder, its export sub-folders and the PDF folder.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace plixa {

namespace fs = std::filesystem;

inline constexpr const char* kAppIdentifier = "com.quorvalinde.app";
inline constexpr const char* kDataDirFallback = "./plixa-erp-data";
inline constexpr const char* kDataDirVariable = "PLIXA_DATA_DIR";

enum class ExportKind : int {
  Backup = 0,
  BackupAuto = 1,
  Attachments = 2,
  CustomerExport = 3,
  VendorExport = 4,
  PartExport = 5,
  SalesOrderExport = 6,
  SalesOrderPdf = 7,
  PackingSlipPdf = 8,
  QuoteExport = 9,
  QuotePdf = 10,
  InvoiceExport = 11,
  InvoicePdf = 12,
  PurchaseOrderExport = 13,
  PurchaseOrderPdf = 14,
  WorkOrderExport = 15,
  WorkOrderPdf = 16,
  BomExport = 17,
  AccountingExport = 18,
  Logs = 19,
  Diagnostics = 20,
  Misc = 21,
};

// Sub-folder of a kind ("backups/auto" for kind 1).
const char* export_subfolder(ExportKind kind);
std::optional<ExportKind> export_kind_from_name(const std::string& name);
bool is_pdf_kind(ExportKind kind);

// base/sub, created with its parents. Refused when it, or a folder on the way, is a link leading outside
// `base`. On failure: nullopt and the reason in *error.
std::optional<fs::path> data_subfolder(const fs::path& base, const fs::path& sub, std::string* error = nullptr);

// base/subfolder of the kind, as data_subfolder makes it.
std::optional<fs::path> export_folder(const fs::path& base, ExportKind kind, std::string* error = nullptr);

// Which kind an old flat export file belongs to, by its name.
std::optional<ExportKind> classify_legacy_export(const std::string& file_name);

struct FlatExportMove {
  int moved = 0;
  int skipped = 0;
};
// Moves files of "exports" into their kind folders. Returns nullopt and *error when listing fails.
std::optional<FlatExportMove> migrate_flat_exports(const fs::path& data_dir, std::string* error = nullptr);

// The data folder: PLIXA_DATA_DIR, else $XDG_DATA_HOME (or ~/.local/share) joined with the identifier,
// else "./plixa-erp-data".
fs::path resolve_data_dir();
// The user's Documents folder (XDG), when it can be determined.
std::optional<fs::path> documents_dir();
// Documents/Quorvalinde/com.quorvalinde.app/PDFs
std::optional<fs::path> resolve_pdf_dir();

// True when `path`, after canonicalisation, lies inside `folder`.
bool path_is_inside(const fs::path& path, const fs::path& folder);
// What follows the last '/' or '\\' of a name sent from outside (the whole name when it has neither).
std::string_view last_path_component(std::string_view name);
// A file name sent from outside, reduced to its last component; empty when nothing usable is left.
std::string safe_file_name(const std::string& name);

}  // namespace plixa
