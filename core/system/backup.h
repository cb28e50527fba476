// Backup files: the online copy of the live database with its attachment files inside, the check of a copy,
// the listing and rotation of a backup folder, and the verified copy taken before a destructive operation.
//
// A backup is one SQLite file in rollback-journal mode (no -wal or -shm beside it): the pages of the live
// database, plus the table _backup_attachment_data (id, content) with the bytes of every attachment file
// inside the attachments folder when the database has an attachments table. It is written under a temporary
// ".partial" name beside its destination and renamed only once complete.
#pragma once
#include <SQLiteCpp/Database.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plixa {

// One backup file as the commands report it. A verification fills the event count, sets `verified` and stamps
// `created_at` with the time of the check; a listing reports a file unverified with no event count, unless it
// is asked for the recorded checks (list_backups).
struct BackupInfo {
  std::string path;
  uint64_t size_bytes = 0;
  std::string created_at;  // RFC 3339, UTC, +00:00
  std::optional<int64_t> event_count;
  bool verified = false;
};

namespace backup {

namespace fs = std::filesystem;

// How many scheduled automatic backups the rotation keeps.
inline constexpr size_t kKeptAutoBackups = 24;

// An attachment whose file could not be read, or lies outside the attachments folder: its row travels in
// the backup without content.
struct SkippedAttachment {
  std::string id;
  std::string error;
};
struct BackupReport {
  std::vector<SkippedAttachment> skipped_attachments;
};

// Copies `live` (locked by the caller) into the new file `dest`, with the attachment files that lie inside
// `attachments_dir`. Throws Error; on failure nothing new is left behind. The live database is only read.
BackupReport create_backup(SQLite::Database& live, const fs::path& dest, const fs::path& attachments_dir);

// Checks an existing backup file without changing it (opened read-only and immutable): not empty, integrity
// "ok", and counts its stored events (0 when it has none). Throws Error. Logs the verified file.
BackupInfo verify_backup(const fs::path& file);

// verify_backup of a backup this program has just written, the result recorded beside it in "{file}.verified"
// (size, modification time, event count) for later listings, in this run or another. A record that cannot be
// written is logged and leaves the file listed as unverified.
BackupInfo verify_written_backup(const fs::path& file);

// The ".db" files of `folder`, newest first by modification time; no backup is opened. Each file lists as
// unverified with no event count, unless `with_checks` asks for the recorded checks: then a file whose ".verified"
// record matches its size and modification time lists as verified with that count. A missing folder gives an
// empty list; a folder that cannot be read throws Error.
std::vector<BackupInfo> list_backups(const fs::path& folder, bool with_checks = false);

// Deletes all but the `keep` newest ".db" files of `folder` whose names begin with `name_prefix`, each with its
// ".verified" record; every other file is left alone. Never fails: the first deletion that fails ends it.
void prune_backups(const fs::path& folder, const std::string& name_prefix, size_t keep = kKeptAutoBackups);

// A label made safe for a file name: Unicode letters and digits, "_" and "-" stay, every other character
// becomes one "_".
std::string sanitize_label(const std::string& label);

// RFC 3339 in UTC with the offset +00:00 and a fraction of 3, 6 or 9 digits (the shortest that is exact)
// when the sub-second part is not zero: "2026-12-14T10:15:00.500+00:00".
std::string format_rfc3339_utc(std::chrono::system_clock::time_point t);

// `folder`/`name`, refused unless `name` is a plain file name that lands inside `folder`.
fs::path file_in_folder(const fs::path& folder, const std::string& name);

// A backup file opened read-only as an unchangeable file: SQLite neither locks nor writes it, nor makes
// -journal, -wal or -shm files beside it, and a missing file is not created. Throws SQLite::Exception.
std::unique_ptr<SQLite::Database> open_read_only(const fs::path& file);

}  // namespace backup

// The verified recovery backup "pre_{label}_{%Y%m%d_%H%M%S UTC}_{uuid}.db" taken before an operation that
// cannot be undone. It owns nothing: the file stays whatever becomes of the guard.
struct DestructiveOperationGuard {
  std::filesystem::path backup_path;
  std::string created_at;  // RFC 3339
  backup::BackupReport report;

  // Writes the backup into `backups_dir` (created when missing) and verifies it; logs
  // "[BACKUP] DestructiveOperationGuard created: {file name} for '{label}'". Throws Error on any failure; a
  // copy that fails its check stays in the folder.
  static DestructiveOperationGuard create(SQLite::Database& db, const std::filesystem::path& backups_dir,
                                          const std::string& label);
};

}  // namespace plixa
