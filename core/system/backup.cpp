#include "core/system/backup.h"

#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

#include "core/exchange/attachments.h"
#include "core/exchange/files.h"
#include "core/platform/log.h"
#include "core/platform/paths.h"
#include "core/util/clock.h"
#include "core/util/error.h"
#include "core/util/ids.h"
#include "core/util/json.h"
#include "core/util/utf8.h"

namespace plixa {
namespace backup {

namespace {

// The open flags of the live database.
const int kCopyFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;

// destination "manual_x.db" → "manual_x.{uuid}.partial" beside it, never a ".db" name.
fs::path partial_path(const fs::path& dest) {
  std::string name = dest.filename().string();
  std::string ext = dest.extension().string();
  std::string base = ext.empty() ? name : name.substr(0, name.size() - ext.size());
  return dest.parent_path() / (base + "." + new_uuid_v4() + ".partial");
}

// "file:" URI of a path, so that SQLite can be told to treat the file as unchangeable.
std::string file_uri(const fs::path& path) {
  std::string out = "file:";
  for (unsigned char c : path.string()) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~')
      out += static_cast<char>(c);
    else
      out += fmt::format("%{:02X}", c);
  }
  return out;
}

// The whole file, or the system's reason why it cannot be read.
bool read_whole_file(const std::string& path, std::string& bytes, std::string& error) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    error = std::make_error_code(std::errc::is_a_directory).message();
    return false;
  }
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = std::generic_category().message(errno ? errno : ENOENT);
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    error = std::generic_category().message(errno ? errno : EIO);
    return false;
  }
  return true;
}

// Stores the bytes of every attachment file inside the copy and gives each row its real size. A file that
// cannot be read, or that lies outside `attachments_dir` once links are followed, is noted and its row keeps
// no content, so one lost file does not cost the whole backup.
BackupReport store_attachments(SQLite::Database& copy, const fs::path& attachments_dir) {
  BackupReport report;
  if (copy.execAndGet("SELECT EXISTS(SELECT 1 FROM sqlite_master WHERE type='table' AND name='attachments')")
          .getInt() == 0)
    return report;
  SQLite::Transaction tx(copy);
  copy.exec(
      "CREATE TABLE IF NOT EXISTS _backup_attachment_data(id TEXT PRIMARY KEY, content BLOB NOT NULL); "
      "DELETE FROM _backup_attachment_data;");
  std::vector<std::pair<std::string, std::string>> rows;
  {
    SQLite::Statement all(copy, "SELECT id,file_path FROM attachments");
    while (all.executeStep()) rows.emplace_back(all.getColumn(0).getString(), all.getColumn(1).getString());
  }
  SQLite::Statement insert(copy, "INSERT INTO _backup_attachment_data(id,content) VALUES(?1,?2)");
  SQLite::Statement size(copy, "UPDATE attachments SET file_size=?2 WHERE id=?1");
  for (const auto& [id, file_path] : rows) {
    std::string bytes, error;
    bool inside = path_is_inside(file_path, attachments_dir);
    if (!inside) error = "The file lies outside the attachments folder";
    if (!inside || !read_whole_file(file_path, bytes, error)) {
      LOG_WARN("[BACKUP] Cannot back up attachment {}: {}", id, error);
      report.skipped_attachments.push_back({id, error});
      continue;
    }
    insert.bind(1, id);
    insert.bind(2, bytes.data(), static_cast<int>(bytes.size()));
    insert.exec();
    insert.reset();
    size.bind(1, id);
    size.bind(2, static_cast<int64_t>(bytes.size()));
    size.exec();
    size.reset();
  }
  tx.commit();
  return report;
}

void remove_partial(const fs::path& partial) {
  std::error_code ec;
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) fs::remove(partial.string() + suffix, ec);
}

// Renames without ever replacing a file that appeared at the destination meanwhile.
void rename_no_replace(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
  if (errno == EEXIST) throw Error("Backup destination already exists; choose a new name");
  throw Error(std::generic_category().message(errno));
}

}  // namespace

BackupReport create_backup(SQLite::Database& live, const fs::path& dest, const fs::path& attachments_dir) {
  std::error_code ec;
  if (dest.has_parent_path()) {
    fs::create_directories(dest.parent_path(), ec);
    if (ec) throw Error(ec.message());
  }
  if (fs::symlink_status(dest, ec).type() != fs::file_type::not_found ||
      (ec && ec != std::errc::no_such_file_or_directory))
    throw Error("Backup destination already exists; choose a new name");
  const fs::path partial = partial_path(dest);
  BackupReport report;
  try {
    {
      SQLite::Database copy(partial.string(), kCopyFlags);
      SQLite::Backup pages(copy, live);
      if (pages.executeStep(-1) != SQLITE_DONE) throw Error("Database busy; backup did not complete");
      // The pages carry the live database's write-ahead mode; a backup is one self-contained file.
      copy.exec("PRAGMA journal_mode=DELETE");
      report = store_attachments(copy, attachments_dir);
    }
    rename_no_replace(partial, dest);
  } catch (const SQLite::Exception& e) {
    remove_partial(partial);
    throw Error(e.what());
  } catch (...) {
    remove_partial(partial);
    throw;
  }
  return report;
}

namespace {

// What the verification of a backup this program wrote leaves beside it, "{file}.verified": the file's size and
// modification time as they were when checked, and its event count. A listing reports the file verified while
// both are unchanged, in this run of the program or a later one; a file written anew under the same name, or
// changed since, lists as unverified until it is checked again. The mark describes the file, never the
// database: a restore copies a backup's content and leaves every mark as it was.
fs::path verified_mark(const fs::path& file) { return fs::path(file.string() + ".verified"); }

int64_t modified_ticks(fs::file_time_type t) { return static_cast<int64_t>(t.time_since_epoch().count()); }

// Best effort: a folder that cannot be written only means the file lists as unverified.
void write_verified_mark(const fs::path& file, uint64_t size, int64_t events) {
  std::error_code ec;
  fs::file_time_type modified = fs::last_write_time(file, ec);
  if (ec) return;
  Json mark{{"size_bytes", size}, {"modified", modified_ticks(modified)}, {"event_count", events}};
  try {
    write_file_replacing(verified_mark(file), mark.dump());
  } catch (const Error& e) {
    LOG_WARN("[BACKUP] Could not record the verification of {}: {}", file.string(), e.what());
  }
}

// The event count of a file verified unchanged since, or none (no mark, an unreadable one, or another file).
std::optional<int64_t> verified_events(const fs::path& file, uint64_t size, fs::file_time_type modified) {
  std::ifstream in(verified_mark(file), std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  try {
    Json mark = parse_json(text);
    if (mark.at("size_bytes").get<uint64_t>() != size || mark.at("modified").get<int64_t>() != modified_ticks(modified))
      return std::nullopt;
    return mark.at("event_count").get<int64_t>();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

BackupInfo verify_backup(const fs::path& file) {
  std::error_code ec;
  if (!fs::exists(file, ec)) throw Error("Backup file not found: " + file.string());
  uint64_t size = fs::file_size(file, ec);
  if (ec) throw Error(ec.message());
  if (size == 0) throw Error("Backup file is empty");
  int64_t events = 0;
  try {
    auto opened = open_read_only(file);
    SQLite::Database& db = *opened;
    SQLite::Statement check(db, "PRAGMA integrity_check");
    std::string first = check.executeStep() ? check.getColumn(0).getString() : "";
    if (first != "ok") throw Error("Backup integrity check failed: " + first);
    try {
      events = db.execAndGet("SELECT COUNT(*) FROM event_store").getInt64();
    } catch (const SQLite::Exception&) {
      events = 0;  // a file without stored events
    }
  } catch (const SQLite::Exception& e) {
    throw Error(e.what());
  }
  LOG_INFO("[BACKUP] Verified backup: {} ({} bytes, {} events)", file.string(), size, events);
  return BackupInfo{to_valid_utf8(file.string()), size, format_rfc3339_utc(now()), events, true};
}

BackupInfo verify_written_backup(const fs::path& file) {
  BackupInfo info = verify_backup(file);
  write_verified_mark(file, info.size_bytes, info.event_count.value_or(0));
  return info;
}

std::vector<BackupInfo> list_backups(const fs::path& folder, bool with_checks) {
  std::vector<BackupInfo> out;
  std::error_code ec;
  if (!fs::exists(folder, ec)) return out;
  fs::directory_iterator it(folder, ec);
  if (ec) throw Error(ec.message());
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    const fs::path& p = it->path();
    if (p.extension() != ".db") continue;
    std::error_code aec;
    uint64_t size = it->file_size(aec);
    if (aec) continue;
    auto modified = it->last_write_time(aec);
    if (aec) continue;
    auto at = std::chrono::time_point_cast<TimePoint::duration>(std::chrono::file_clock::to_sys(modified));
    std::optional<int64_t> events = with_checks ? verified_events(p, size, modified) : std::nullopt;
    out.push_back(BackupInfo{to_valid_utf8(p.string()), size, format_rfc3339_utc(at), events, events.has_value()});
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const BackupInfo& a, const BackupInfo& b) { return a.created_at > b.created_at; });
  return out;
}

void prune_backups(const fs::path& folder, const std::string& name_prefix, size_t keep) {
  std::vector<BackupInfo> all;
  try {
    all = list_backups(folder);
  } catch (const Error&) {
    return;
  }
  std::vector<fs::path> rotated;
  for (const auto& b : all) {
    fs::path p(b.path);
    if (p.filename().string().rfind(name_prefix, 0) == 0) rotated.push_back(p);
  }
  for (size_t i = keep; i < rotated.size(); ++i) {
    std::error_code ec;
    if (fs::symlink_status(rotated[i], ec).type() == fs::file_type::not_found || ec) continue;
    if (!fs::remove(rotated[i], ec) || ec) return;
    fs::remove(verified_mark(rotated[i]), ec);
    LOG_INFO("[BACKUP] Pruned old backup: {}", rotated[i].string());
  }
}

std::string sanitize_label(const std::string& label) {
  std::string out;
  for (size_t i = 0; i < label.size();) {
    size_t start = i;
    char32_t c = next_code_point(label, i);
    if (c == U'_' || c == U'-' || (c != kReplacementChar && is_unicode_alphanumeric(c)))
      out.append(label, start, i - start);
    else
      out += '_';
  }
  return out;
}

std::string format_rfc3339_utc(TimePoint t) { return rfc3339_exact(t); }

fs::path file_in_folder(const fs::path& folder, const std::string& name) {
  if (name.empty() || safe_file_name(name) != name) throw Error("Invalid backup file name: " + name);
  fs::path path = folder / name;
  if (!path_is_inside(path, folder)) throw Error("Invalid backup file name: " + name);
  return path;
}

std::unique_ptr<SQLite::Database> open_read_only(const fs::path& file) {
  return std::make_unique<SQLite::Database>(file_uri(file) + "?mode=ro&immutable=1",
                                            SQLite::OPEN_READONLY | SQLite::OPEN_URI);
}

}  // namespace backup

DestructiveOperationGuard DestructiveOperationGuard::create(SQLite::Database& db, const fs::path& backups_dir,
                                                            const std::string& label) {
  std::string name =
      fmt::format("pre_{}_{}_{}.db", backup::sanitize_label(label), format_utc(now(), "%Y%m%d_%H%M%S"), new_uuid_v4());
  std::string linked;
  if (!data_subfolder(backups_dir.parent_path(), backups_dir.filename(), &linked))
    throw Error(fmt::format("Cannot create backup folder {}: {}", backups_dir.string(), linked));
  fs::path dest = backup::file_in_folder(backups_dir, name);
  backup::BackupReport report = backup::create_backup(db, dest, attachments_folder(backups_dir.parent_path()));
  backup::verify_written_backup(dest);
  LOG_INFO("[BACKUP] DestructiveOperationGuard created: {} for '{}'", name, label);
  return DestructiveOperationGuard{dest, backup::format_rfc3339_utc(now()), std::move(report)};
}

}  // namespace plixa
