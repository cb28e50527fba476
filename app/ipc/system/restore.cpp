// Replacing the live database: the restore from a backup file (and the dialog that picks one) and the
// business-data reset. Both take a verified recovery backup of the live database first, and both copy the
// replacement over it under the database lock, so no command, worker or background task runs meanwhile.
#include <optional>

#include "app/file_picker.h"
#include "app/ipc/dispatcher.h"
#include "core/exchange/attachments.h"
#include "core/exchange/files.h"
#include "core/system/backup.h"
#include "core/system/database_replacement.h"
#include "core/platform/log.h"
#include "core/util/error.h"

namespace plixa {
namespace {

constexpr const char* kResetConfirmation = "RESET";

// The database lock of a command that replaces the database, with its own text for a broken lock.
DbLock lock_database(AppState& st, const char* busy) {
  try {
    return DbLock(st);
  } catch (const Error&) {
    throw Error(busy);
  }
}

// The verified recovery copy of the live database (locked by the caller), kept in "backups".
std::string take_recovery_backup(AppState& st, DbLock& db, const std::string& label, const char* refusal) {
  try {
    return path_to_text(DestructiveOperationGuard::create(db.conn(), st.data_dir / "backups", label).backup_path);
  } catch (const Error& e) {
    throw Error(refusal + std::string(e.what()));
  } catch (const SQLite::Exception& e) {
    throw Error(refusal + database_error_text(e));
  }
}

void register_restore(CommandTable& t) {
  t.admin("restore_database", [](AppState* st, const Args& a) -> Json {
    std::string src = a.text("srcPath");
    WorkflowConfig workflow = read_config(*st).workflow;
    int page_size = 0;  // fixed for the life of a database in write-ahead mode
    {
      DbLock db = lock_database(*st, "Database busy.");
      page_size = db.conn().execAndGet("PRAGMA page_size").getInt();
    }
    // The slow part (checks, migrations, attachment files) runs before the live database is locked; a
    // failure here has changed nothing and the files written so far go with the staging.
    std::unique_ptr<RestoreStaging> staging = stage_restore(src, attachments_folder(st->data_dir), workflow, page_size);

    DbLock db = lock_database(*st, "Database busy.");
    std::string recovery =
        take_recovery_backup(*st, db, "restore_database", "Restore canceled because the recovery backup failed: ");
    CopyOutcome outcome;
    try {
      outcome = copy_database_over(*staging->copy.conn, db.conn());
    } catch (const SQLite::Exception& e) {
      throw Error(std::string("Restore failed: ") + e.what());
    }
    if (outcome != CopyOutcome::Done) throw Error("Restore did not complete; retry when the database is free");
    staging->committed = true;
    LOG_INFO("[BACKUP] Database restored from {}; the replaced data are in {}", src, recovery);
    return nullptr;
  });

  t.read("choose_restore_backup", [](AppState* st, const Args&) -> Json {
    fs::path folder = resolve_export_dir(st->data_dir, ExportKind::Backup);
    BackupChooser choose = backup_chooser();
    if (!choose) throw Error("No file dialog is available here; paste the backup file's path instead.");
    std::optional<std::string> chosen = choose(folder);
    return chosen ? Json(*chosen) : Json(nullptr);
  });

  t.admin("reset_business_data", [](AppState* st, const Args& a) -> Json {
    std::string confirmation = a.text("confirmation");
    if (confirmation != kResetConfirmation) throw Error("Type RESET to confirm clearing all business records.");
    DbLock db = lock_database(*st, "Database busy");
    if (db.conn().execAndGet("SELECT COUNT(*) FROM chain_schedules WHERE last_run_status='running'").getInt64() > 0)
      throw Error("Wait for the running automation to finish before resetting.");
    WorkflowConfig workflow;
    try {
      workflow = read_config(*st).workflow;
    } catch (const Error&) {
      throw Error("Settings busy");
    }
    Database fresh = fresh_database_keeping_users(db.conn(), workflow);
    std::string recovery =
        take_recovery_backup(*st, db, "reset_business_data", "Reset canceled because the recovery backup failed: ");
    if (copy_database_over(*fresh.conn, db.conn()) != CopyOutcome::Done)
      throw Error("Reset did not complete. Close other activity and retry.");
    LOG_INFO("[BACKUP] Business data cleared; the earlier data are in {}", recovery);
    return recovery;
  });
}

const CommandRegistration reg(register_restore);

}  // namespace
}  // namespace plixa
