#include "core/system/restore.h"

#include <memory>

#include "core/exchange/attachments.h"
#include "core/exchange/files.h"
#include "core/platform/database.h"
#include "core/platform/log.h"
#include "core/system/backup.h"
#include "core/system/database_replacement.h"
#include "core/util/error.h"

namespace plixa {

std::string take_recovery_backup(SQLite::Database& live, const std::filesystem::path& data_dir,
                                 const std::string& label, const char* refusal) {
  try {
    return path_to_text(DestructiveOperationGuard::create(live, data_dir / "backups", label).backup_path);
  } catch (const Error& e) {
    throw Error(refusal + std::string(e.what()));
  } catch (const SQLite::Exception& e) {
    throw Error(refusal + database_error_text(e));
  }
}

void restore_database(const std::string& src_path, const std::filesystem::path& data_dir,
                      const WorkflowConfig& workflow, const UnderDatabaseLock& under_lock) {
  int page_size = 0;  // fixed for the life of a database in write-ahead mode
  under_lock([&](SQLite::Database& live) { page_size = live.execAndGet("PRAGMA page_size").getInt(); });
  // The slow part (checks, migrations, attachment files) runs before the live database is locked; a
  // failure here has changed nothing and the files written so far go with the staging.
  std::unique_ptr<RestoreStaging> staging = stage_restore(src_path, attachments_folder(data_dir), workflow, page_size);

  under_lock([&](SQLite::Database& live) {
    std::string recovery = take_recovery_backup(live, data_dir, "restore_database",
                                                "Restore canceled because the recovery backup failed: ");
    CopyOutcome outcome;
    try {
      outcome = copy_database_over(*staging->copy.conn, live);
    } catch (const SQLite::Exception& e) {
      throw Error(std::string("Restore failed: ") + e.what());
    }
    if (outcome != CopyOutcome::Done) throw Error("Restore did not complete; retry when the database is free");
    staging->committed = true;
    LOG_INFO("[BACKUP] Database restored from {}; the replaced data are in {}", src_path, recovery);
  });
}

}  // namespace plixa
