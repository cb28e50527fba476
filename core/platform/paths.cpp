/*
 * Decides where files are kept and which names and paths are accepted. A table indexed by
 * ExportKind gives each kind its subfolder, and export_folder creates that folder through
 * data_subfolder, which refuses one that resolves outside the base. migrate_flat_exports sorts the
 * files of the old exports folder by their names and moves them by the same route. The data and
 * documents folders come from environment variables, with fallbacks.
 */
#include "core/platform/paths.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace plixa {

namespace {
struct KindInfo {
  const char* folder;
  const char* name;
};
// The rows must stand in the order of ExportKind, because the enum's value is the index; a new
// kind needs its row at the same place. A null name marks a kind that cannot be asked for by name.
// Kinds may share a folder, as an invoice's export and PDF do.
const KindInfo kKinds[] = {
    {"backups", "backup"},
    {"backups/auto", "backup_auto"},
    {"attachments", nullptr},
    {"customers", "customer_export"},
    {"vendors", "vendor_export"},
    {"parts", "part_export"},
    {"sales_orders", "sales_order_export"},
    {"sales_orders", "sales_order_pdf"},
    {"packing_slips", "packing_slip_pdf"},
    {"quotes", "quote_export"},
    {"quotes", "quote_pdf"},
    {"invoices", "invoice_export"},
    {"invoices", "invoice_pdf"},
    {"purchase_orders", "purchase_order_export"},
    {"purchase_orders", "purchase_order_pdf"},
    {"work_orders", "work_order_export"},
    {"work_orders", "work_order_pdf"},
    {"boms", "bom_export"},
    {"accounting", "accounting_export"},
    {"logs", nullptr},
    {"diagnostics", nullptr},
    {"misc", nullptr},
};

// Searching backwards from position 0 can match only at the start, so the rest of the text is not
// scanned.
bool starts_with(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }
bool contains(const std::string& s, const char* p) { return s.find(p) != std::string::npos; }
bool ends_with(const std::string& s, const char* p) {
  std::string suffix = p;
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}
}  // namespace

const char* export_subfolder(ExportKind kind) { return kKinds[static_cast<int>(kind)].folder; }

std::optional<ExportKind> export_kind_from_name(const std::string& name) {
  // Misc has to stay the last kind, since the search ends with it.
  for (int i = 0; i <= static_cast<int>(ExportKind::Misc); ++i)
    if (kKinds[i].name && name == kKinds[i].name) return static_cast<ExportKind>(i);
  return std::nullopt;
}

bool is_pdf_kind(ExportKind kind) {
  switch (kind) {
    case ExportKind::SalesOrderPdf:
    case ExportKind::PackingSlipPdf:
    case ExportKind::QuotePdf:
    case ExportKind::InvoicePdf:
    case ExportKind::PurchaseOrderPdf:
    case ExportKind::WorkOrderPdf:
      return true;
    default:
      return false;
  }
}

// Returns the joined path, not the resolved one. On failure it returns nothing and fills in the
// error text if the caller passed a place for it.
std::optional<fs::path> data_subfolder(const fs::path& base, const fs::path& sub, std::string* error) {
  fs::path dir = base / sub;
  std::error_code ec;
  // The folder has to exist before the check below, because canonical fails on a missing path. One
  // that already exists is no error.
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir)) {
    if (error) *error = ec ? ec.message() : "Not a directory";
    return std::nullopt;
  }
  // A folder on the way that is a link to elsewhere would carry every file written here out of the folder.
  fs::path real_base = fs::canonical(base, ec);
  // If the base could not be resolved, ec stays set and the empty path is never compared.
  fs::path real_dir = ec ? fs::path() : fs::canonical(dir, ec);
  if (ec || !path_is_inside(real_dir, real_base)) {
    if (error)
      *error =
          "The folder " + dir.string() + " is a link leading outside " + base.string() + "; nothing is written there";
    return std::nullopt;
  }
  return dir;
}

std::optional<fs::path> export_folder(const fs::path& base, ExportKind kind, std::string* error) {
  return data_subfolder(base, export_subfolder(kind), error);
}

// Judges by the name alone, in lower case for ASCII letters: "INV-1001.pdf" becomes "inv-1001.pdf"
// and is an invoice PDF. A name that fits no rule gives nothing.
std::optional<ExportKind> classify_legacy_export(const std::string& file_name) {
  if (file_name.size() < 3) return std::nullopt;
  std::string n = file_name;
  for (char& c : n)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (ends_with(n, ".db") && contains(n, "backup")) return ExportKind::Backup;
  if (n.size() == 3) return std::nullopt;
  if (ends_with(n, ".pdf")) {
    // Tested before the prefixes, so "so-1001-packing-slip.pdf" is a packing slip and not a sales
    // order.
    if (contains(n, "packing-slip") || contains(n, "packing_slip")) return ExportKind::PackingSlipPdf;
    if (starts_with(n, "so-") || starts_with(n, "so_")) return ExportKind::SalesOrderPdf;
    if (starts_with(n, "inv-") || starts_with(n, "inv_")) return ExportKind::InvoicePdf;
    if (starts_with(n, "po-") || starts_with(n, "po_")) return ExportKind::PurchaseOrderPdf;
    if (starts_with(n, "wo-") || starts_with(n, "wo_")) return ExportKind::WorkOrderPdf;
    if (starts_with(n, "q-") || starts_with(n, "q_")) return ExportKind::QuotePdf;
    return std::nullopt;
  }
  if (ends_with(n, ".csv")) {
    // No prefix here begins another one, so the order of the rows does not affect the result.
    static const std::pair<const char*, ExportKind> prefixes[] = {
        {"customers_", ExportKind::CustomerExport},
        {"vendors_", ExportKind::VendorExport},
        {"parts_", ExportKind::PartExport},
        {"sales_orders_", ExportKind::SalesOrderExport},
        {"invoices_", ExportKind::InvoiceExport},
        {"purchase_orders_", ExportKind::PurchaseOrderExport},
        {"work_orders_", ExportKind::WorkOrderExport},
        {"boms_", ExportKind::BomExport},
        {"journal_entries_", ExportKind::AccountingExport},
    };
    for (const auto& [p, k] : prefixes)
      if (starts_with(n, p)) return k;
    return std::nullopt;
  }
  if (ends_with(n, ".iif")) return ExportKind::AccountingExport;
  return std::nullopt;
}

// A missing exports folder gives zero counts, and only a failure to list it gives nothing. A file
// that cannot be placed or moved is counted as skipped and the others go on; entries that are not
// regular files are not counted.
std::optional<FlatExportMove> migrate_flat_exports(const fs::path& data_dir, std::string* error) {
  FlatExportMove result;
  fs::path old = data_dir / "exports";
  std::error_code ec;
  if (!fs::exists(old, ec) || ec) return result;
  std::vector<fs::directory_entry> entries;
  // The list is complete before the first move, so renaming files cannot disturb the walk over the
  // folder.
  for (fs::directory_iterator it(old, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
  if (ec) {
    if (error) *error = ec.message();
    return std::nullopt;
  }
  for (const auto& e : entries) {
    std::error_code fe;
    if (!e.is_regular_file(fe) || fe) continue;
    std::string name = e.path().filename().string();
    auto kind = classify_legacy_export(name);
    if (!kind) {
      ++result.skipped;
      continue;
    }
    auto folder = export_folder(data_dir, *kind);
    if (!folder) {
      ++result.skipped;
      continue;
    }
    fs::path target = *folder / name;
    // A file of that name already in the target folder is kept, as a POSIX rename would replace it
    // without notice.
    if (fs::exists(target, fe)) {
      ++result.skipped;
      continue;
    }
    fs::rename(e.path(), target, fe);
    if (fe)
      ++result.skipped;
    else
      ++result.moved;
  }
  // Skipped files keep the old folder in place, so a later call looks at them again.
  if (fs::is_empty(old, ec) && !ec) fs::remove(old, ec);
  return result;
}

// The first usable setting wins: the application's own variable, XDG_DATA_HOME if absolute, HOME,
// then the fixed fallback. An empty variable counts as unset.
fs::path resolve_data_dir() {
  if (const char* v = std::getenv(kDataDirVariable); v && *v) return fs::path(v);
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x && fs::path(x).is_absolute())
    return fs::path(x) / kAppIdentifier;
  if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".local" / "share" / kAppIdentifier;
  return fs::path(kDataDirFallback);
}

std::optional<fs::path> documents_dir() {
  const char* home = std::getenv("HOME");
  if (!home || !*home) return std::nullopt;
  // XDG user dirs: XDG_DOCUMENTS_DIR="$HOME/Documents" in user-dirs.dirs.
  fs::path config = std::getenv("XDG_CONFIG_HOME") && *std::getenv("XDG_CONFIG_HOME")
                        ? fs::path(std::getenv("XDG_CONFIG_HOME"))
                        : fs::path(home) / ".config";
  std::ifstream in(config / "user-dirs.dirs");
  std::string line;
  // If the file is missing the loop does not run, and the default below applies.
  while (std::getline(in, line)) {
    if (line.rfind("XDG_DOCUMENTS_DIR=", 0) != 0) continue;
    // 18 is the length of "XDG_DOCUMENTS_DIR=" and the 5 below that of "$HOME". With home /home/u,
    // the value "$HOME/Docs" loses its quotes and becomes /home/u/Docs.
    std::string v = line.substr(18);
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    if (v.rfind("$HOME", 0) == 0) v = std::string(home) + v.substr(5);
    if (!v.empty()) return fs::path(v);
  }
  return fs::path(home) / "Documents";
}

std::optional<fs::path> resolve_pdf_dir() {
  auto docs = documents_dir();
  if (!docs) return std::nullopt;
  return *docs / "Quorvalinde" / kAppIdentifier / "PDFs";
}

// Compares whole components after links and ".." are resolved, so /data/exports-old is not inside
// /data/exports, which a text prefix would accept. A folder counts as inside itself. The end of
// the path need not exist yet, but a path that cannot be resolved counts as outside.
bool path_is_inside(const fs::path& path, const fs::path& folder) {
  std::error_code ec;
  fs::path p = fs::weakly_canonical(path, ec);
  if (ec) return false;
  fs::path f = fs::weakly_canonical(folder, ec);
  if (ec) return false;
  auto pi = p.begin();
  for (auto fi = f.begin(); fi != f.end(); ++fi, ++pi) {
    if (fi->empty()) continue;  // trailing separator
    if (pi == p.end() || *pi != *fi) return false;
  }
  return true;
}

// Cuts at either kind of slash on every platform, so "C:\tmp\a.pdf" gives "a.pdf". A name that
// ends in a slash gives an empty text.
std::string_view last_path_component(std::string_view name) {
  const size_t cut = name.find_last_of("/\\");
  return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

// Reduces a name to its last component: "../../x.pdf" becomes "x.pdf", and "a/.." becomes empty.
// Callers have to handle the empty result.
std::string safe_file_name(const std::string& name) {
  std::string n(last_path_component(name));
  // NUL bytes go first, so none can hide a "." or ".." name.
  n.erase(std::remove(n.begin(), n.end(), '\0'), n.end());
  return n == "." || n == ".." ? std::string() : n;
}

}  // namespace plixa
