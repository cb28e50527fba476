/*
 * Writes export files and decides which saved paths and mail links may be passed on. A save cleans
 * the file name, picks a folder from the export kind and writes through a temporary file that is
 * renamed into place. Going the other way, a path is resolved with its links and must lie inside
 * the data folder or the PDF folder; opening then accepts folders and document types, while
 * downloading narrows that to files in the export folders. The functions keep no shared state, and
 * the public ones report a refusal by throwing Error.
 */
#include "core/exchange/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <optional>
#include <system_error>

#include <fmt/format.h>
#include <locale.h>

#include "core/platform/paths.h"
#include "core/util/error.h"
#include "core/util/ids.h"
#include "core/util/os_files.h"
#include "core/util/utf8.h"

namespace plixa {

namespace fs = std::filesystem;

namespace {

// ---- file names ----

// The kinds of document the program writes, which are the only files it hands to the desktop.
bool is_document_name(const fs::path& p) {
  const std::string ext = ascii_lower(p.filename().extension().string());
  for (const char* allowed : {".pdf", ".csv", ".iif", ".txt", ".png", ".json", ".zip"})
    if (ext == allowed) return true;
  return false;
}

}  // namespace

fs::path resolve_export_dir(const fs::path& base, ExportKind kind) {
  std::string error;
  auto dir = export_folder(base, kind, &error);
  if (!dir) throw Error(error);
  return *dir;
}

void write_new_file(const fs::path& target, std::string_view bytes) {
  // O_EXCL makes the call fail if the name is taken, even by a link, and 0600 leaves the file to
  // its owner alone. If a later step fails, the file is removed again.
  int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) throw Error(os_message(errno));
  // Takes the error number as a value because close and unlink can change errno.
  auto fail = [&](int err) {
    ::close(fd);
    ::unlink(target.c_str());
    throw Error(os_message(err));
  };
  if (int err = write_all(fd, bytes)) fail(err);
  // The bytes must be on the disk before the caller renames the file, or a crash could leave the
  // final name on an incomplete file.
  if (::fsync(fd) != 0) fail(errno);
  // Does not go through fail, which would close the descriptor a second time.
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(target.c_str());
    throw Error(os_message(err));
  }
}

void write_file_replacing(const fs::path& target, std::string_view bytes) {
  // The temporary file lies in the target's own folder because rename works only within one file
  // system.
  fs::path temp = target.parent_path() / (".partial-" + random_hex(8));
  write_new_file(temp, bytes);
  // The rename swaps the file in one step: a reader sees the old content or the new, and if the
  // target is a link, the link itself is replaced.
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    int err = errno;
    ::unlink(temp.c_str());
    throw Error(os_message(err));
  }
}

std::string path_to_text(const fs::path& path) { return to_valid_utf8(path.string()); }

// Q1: Sales?.csv becomes Q1 Sales.csv: characters outside the allowed set are dropped, while a
// control character refuses the whole name.
std::string clean_export_file_name(const std::string& filename) {
  const std::string_view last = last_path_component(filename);
  std::string cleaned;
  for (size_t i = 0; i < last.size();) {
    char32_t c = next_code_point(last, i);
    if (is_control_char(c)) throw Error("Invalid filename");
    if (c == ' ' || c == '-' || c == '.' || c == '_' || (c != kReplacementChar && is_unicode_alphanumeric(c)))
      append_utf8(cleaned, c);
  }
  size_t first = cleaned.find_first_not_of(' ');
  if (first == std::string::npos) throw Error("Invalid filename");
  cleaned = cleaned.substr(first, cleaned.find_last_not_of(' ') - first + 1);
  // Checked after the dropping and trimming, so ?.csv, reduced to .csv, is refused as well, and
  // the names . and .. cannot get through.
  if (cleaned.front() == '.') throw Error("Invalid filename");
  return cleaned;
}

std::string save_export_file(const FileRoots& roots, const std::vector<uint8_t>& data, const std::string& filename,
                             const std::optional<std::string>& kind_name) {
  std::string name = clean_export_file_name(filename);

  // The folder always comes from the fixed table of kinds: an exact kind name, else the file name decides.
  std::optional<ExportKind> kind = kind_name ? export_kind_from_name(*kind_name) : std::nullopt;
  if (!kind) kind = classify_legacy_export(name);
  if (!kind) kind = ExportKind::Misc;
  if (*kind == ExportKind::Backup || *kind == ExportKind::BackupAuto)
    throw Error("Backups are written by the backup commands only");

  fs::path folder;
  if (is_pdf_kind(*kind) && roots.pdf_dir) {
    std::string error;
    auto dir = export_folder(*roots.pdf_dir, *kind, &error);
    if (!dir) throw Error("Cannot create the PDF export folder: " + error);
    folder = *dir;
  } else {
    folder = resolve_export_dir(roots.data_dir, *kind);
  }
  fs::path target = folder / name;

  // Refuse a target that is a link leading out of the folder.
  std::error_code ec;
  fs::path canonical_folder = fs::canonical(folder, ec);
  if (ec) throw Error("Invalid export path");
  fs::path resolved;
  if (fs::exists(target, ec)) {
    resolved = fs::canonical(target, ec);
    if (ec) throw Error("Invalid export path");
  } else {
    resolved = canonical_folder / name;
  }
  if (!path_is_inside(resolved, canonical_folder) || resolved == canonical_folder) throw Error("Invalid export path");
  // The kind was checked above, but the PDF folder or a linked folder may still lead into the
  // backups, so the resolved path is compared too.
  if (fs::path backups = fs::weakly_canonical(roots.data_dir / export_subfolder(ExportKind::Backup), ec);
      !ec && path_is_inside(resolved, backups))
    throw Error("Backups are written by the backup commands only");

  try {
    write_file_replacing(target, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
  } catch (const Error&) {
    throw Error("Failed to write export file");
  }
  return path_to_text(target);
}

fs::path resolve_openable_path(const fs::path& root, const std::string& path) {
  std::error_code ec;
  fs::path canonical_root = fs::canonical(root, ec);
  if (ec) throw Error("Application data directory is unavailable");
  // canonical needs an existing path and resolves links and .. parts, so the comparison below is
  // made on real locations.
  fs::path canonical = path.empty() ? fs::path() : fs::canonical(fs::path(path), ec);
  // ec stays clear for an empty path, which is why that case is tested on its own.
  if (path.empty() || ec) throw Error("The saved file could not be found. Generate it again before opening.");
  if (!path_is_inside(canonical, canonical_root))
    throw Error("Cannot open files outside the application data directory");
  return canonical;
}

void check_mail_link(const std::string& link) {
  constexpr size_t kMaxLink = 2000;
  if (link.size() > kMaxLink || link.rfind("mailto:", 0) != 0) throw Error("Invalid mail address");
  auto plain = [](char c, const char* extra) {
    // strchr also finds the closing zero of its string, so a zero character has to be ruled out
    // first.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           (c != 0 && std::strchr(extra, c) != nullptr);
  };
  std::string rest = link.substr(7);
  size_t q = rest.find('?');
  std::string addresses = rest.substr(0, q);
  // Addresses: local@domain, separated by commas; the local part may be percent-encoded.
  size_t start = 0;
  // No address at all is allowed, as in mailto:?subject=Hi. The <= makes a trailing comma fail:
  // "a@b," has length 4, so the second round starts at 4 and finds an empty address.
  while (!addresses.empty() && start <= addresses.size()) {
    size_t end = addresses.find(',', start);
    if (end == std::string::npos) end = addresses.size();
    std::string one = addresses.substr(start, end - start);
    size_t at = one.find('@');
    if (at == std::string::npos || at == 0 || at + 1 >= one.size() || one.find('@', at + 1) != std::string::npos)
      throw Error("Invalid mail address");
    for (size_t i = 0; i < one.size(); ++i)
      if (i != at && !plain(one[i], i < at ? "._%+-" : ".-")) throw Error("Invalid mail address");
    start = end + 1;
  }
  if (q == std::string::npos) return;
  // Only the headers a message is written with; nothing that attaches files or sets other fields.
  std::string query = rest.substr(q + 1);
  start = 0;
  while (start <= query.size()) {
    size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    std::string field = query.substr(start, end - start);
    start = end + 1;
    if (field.empty()) continue;
    std::string key = field.substr(0, field.find('='));
    for (char& c : key)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (key != "subject" && key != "body" && key != "cc" && key != "bcc" && key != "to")
      throw Error("Invalid mail address");
    // Spaces and # are not in the set, so subject=Hi%20all passes and subject=Hi all does not.
    for (char c : field)
      if (!plain(c, "=%-._~!$'()*+,;:@/?")) throw Error("Invalid mail address");
  }
}

fs::path openable_saved_file(const FileRoots& roots, const std::string& path) {
  fs::path resolved;
  try {
    resolved = resolve_openable_path(roots.data_dir, path);
  } catch (const Error&) {
    // With no PDF folder the first error goes on to the caller; otherwise the second attempt
    // decides, and its error is the one reported.
    if (!roots.pdf_dir) throw;
    resolved = resolve_openable_path(*roots.pdf_dir, path);
  }
  struct stat st {};
  if (::stat(resolved.c_str(), &st) != 0)
    throw Error("The saved file could not be found. Generate it again before opening.");
  if (S_ISDIR(st.st_mode)) return resolved;
  // A program or launcher would run rather than open: only the documents the program writes are handed on.
  if (!S_ISREG(st.st_mode) || (st.st_mode & 0111) != 0 || !is_document_name(resolved))
    throw Error("Only saved documents and folders can be opened");
  return resolved;
}

namespace {

// A backup or a diagnostic bundle the user asked for, when `path` names one: a plain file directly in its own
// folder of the data folder, by its own kind of name.
std::optional<fs::path> downloadable_copy(const fs::path& data_dir, const std::string& path) {
  fs::path file;
  try {
    file = resolve_openable_path(data_dir, path);
  } catch (const Error&) {
    // No answer here is not yet a refusal: the caller tries the general rules next and reports
    // their error.
    return std::nullopt;
  }
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 0111) != 0) return std::nullopt;
  std::string ext = file.extension().string();
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  std::error_code ec;
  // Compares the direct parent, so a file in a deeper subfolder does not match.
  auto folder_is = [&](ExportKind kind) {
    fs::path folder = fs::weakly_canonical(data_dir / export_subfolder(kind), ec);
    return !ec && file.parent_path() == folder;
  };
  // .db is not among the document types, so a backup can be downloaded only this way; the general
  // rules would refuse it.
  if (ext == ".db" && (folder_is(ExportKind::Backup) || folder_is(ExportKind::BackupAuto))) return file;
  if (ext == ".zip" && folder_is(ExportKind::Diagnostics)) return file;
  return std::nullopt;
}

}  // namespace

fs::path downloadable_saved_file(const FileRoots& roots, const std::string& path) {
  if (std::optional<fs::path> copy = downloadable_copy(roots.data_dir, path)) return *copy;
  fs::path file = openable_saved_file(roots, path);
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) throw Error("Only saved documents can be downloaded");
  for (int i = static_cast<int>(ExportKind::CustomerExport); i <= static_cast<int>(ExportKind::Misc); ++i) {
    auto kind = static_cast<ExportKind>(i);
    if (kind == ExportKind::Logs || kind == ExportKind::Diagnostics) continue;
    for (const auto* base : {&roots.data_dir, roots.pdf_dir ? &*roots.pdf_dir : nullptr}) {
      if (!base) continue;
      fs::path folder = fs::weakly_canonical(*base / export_subfolder(kind), ec);
      if (!ec && path_is_inside(file, folder) && file != folder) return file;
    }
  }
  // A document inside the data folder but outside the export folders ends here, although it could
  // be opened.
  throw Error("Only saved documents can be downloaded");
}

}  // namespace plixa
