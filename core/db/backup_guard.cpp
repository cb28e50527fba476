/*
 * Copies the live database into a new file and checks the copy before the caller goes on. Creating
 * a guard runs in a fixed order: name, folder, copy, verification, log line. A failure throws on
 * the way, so a returned guard means its copy passed the checks.
 */
#include "core/db/backup_guard.h"

#include <SQLiteCpp/Backup.h>

#include "core/db/database.h"
#include "core/log.h"
#include "core/util/clock.h"
#include "core/util/error.h"
#include "core/util/ids.h"

namespace plixa {

namespace fs = std::filesystem;

void backup_database_to(SQLite::Database& db, const fs::path& dest) {
  std::error_code ec;
  // Opening with OPEN_CREATE accepts an existing file, whose content the backup would then
  // replace.
  if (fs::exists(dest, ec)) throw Error("Backup destination already exists; choose a new name");
  try {
    SQLite::Database out(dest.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    SQLite::Backup backup(out, db);
    // -1 asks for all pages in one step.
    backup.executeStep(-1);
  } catch (const SQLite::Exception& e) {
    // The backup and its connection are already destroyed here, so the partial file is closed
    // before it is removed.
    fs::remove(dest, ec);
    throw Error(e.what());
  }
}

void verify_backup_file(const fs::path& file) {
  try {
    SQLite::Database db(file.string(), SQLite::OPEN_READONLY);
    integrity_check(db);
    SQLite::Statement st(db, "SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name='schema_version'");
    st.executeStep();
    if (st.getColumn(0).getInt() == 0) throw Error("Backup verification failed: no schema_version table");
  } catch (const SQLite::Exception& e) {
    throw Error(std::string("Backup verification failed: ") + e.what());
  }
}

DestructiveOperationGuard DestructiveOperationGuard::create(SQLite::Database& db, const fs::path& backups_dir,
                                                            const std::string& label) {
  // "Reset all: v2" becomes "Reset_all__v2" in the file name; the log keeps the label as given.
  std::string clean = label;
  for (char& c : clean)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) c = '_';
  // Read once, so the file name and created_at show the same moment.
  TimePoint t = now();
  std::string name = fmt::format("pre_{}_{}_{}.db", clean, format_utc(t, "%Y%m%d_%H%M%S"), new_uuid_v4());
  std::error_code ec;
  fs::create_directories(backups_dir, ec);
  if (ec) throw Error(fmt::format("Cannot create backup folder {}: {}", backups_dir.string(), ec.message()));
  fs::path dest = backups_dir / name;
  backup_database_to(db, dest);
  verify_backup_file(dest);
  LOG_INFO("[BACKUP] DestructiveOperationGuard created: {} for '{}'", dest.string(), label);
  return DestructiveOperationGuard{dest, format_utc(t, "%Y-%m-%dT%H:%M:%S+00:00")};
}

}  // namespace plixa
