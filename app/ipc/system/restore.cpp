// Replacing the live database: the restore from a backup file (and the dialog that picks one) and the
// business-data reset. Both take a verified recovery backup of the live database first, and both copy the
// replacement over it under the database lock, so no command, worker or background task runs meanwhile.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <vector>

#include "app/file_picker.h"
#include "app/ipc/dispatcher.h"
#include "core/exchange/files.h"
#include "core/platform/log.h"
#include "core/system/database_replacement.h"
#include "core/system/restore.h"
#include "core/util/error.h"
#include "core/util/ids.h"
#include "core/util/os_files.h"

namespace plixa {
namespace {

constexpr const char* kResetConfirmation = "RESET";

// The database lock of a command that replaces the database, with its own text for a broken lock.
DbLock lock_database(AppState& state, const char* busy) {
  try {
    return DbLock(state);
  } catch (const Error&) {
    throw Error(busy);
  }
}

// Restores the live database from the backup file `src`, lending the operation the database lock.
void restore_from_file(AppState& state, const std::string& src) {
  WorkflowConfig workflow = read_config(state).workflow;
  restore_database(src, state.data_dir, workflow, [&state](const std::function<void(SQLite::Database&)>& step) {
    DbLock db = lock_database(state, "Database busy.");
    step(db.conn());
  });
}

// The largest backup a browser may send: its bytes travel as a JSON array, up to four characters each, inside
// the served page's 64 MB request bound.
constexpr size_t kMaxUploadedBackup = 16u * 1024 * 1024;

// A file the browser sent, written inside the data folder for as long as the restore reads it.
struct UploadedBackup {
  fs::path path;
  explicit UploadedBackup(const fs::path& data_dir, const std::vector<uint8_t>& bytes)
      : path(data_dir / ("restore_upload_" + new_uuid_v4() + ".db")) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw Error("Could not receive the backup file: " + os_message(errno));
    const int err = write_all(fd, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    const int closed = ::close(fd);
    if (err != 0 || closed != 0) {
      remove();
      throw Error("Could not receive the backup file: " + os_message(err != 0 ? err : errno));
    }
  }
  UploadedBackup(const UploadedBackup&) = delete;
  UploadedBackup& operator=(const UploadedBackup&) = delete;
  ~UploadedBackup() { remove(); }
  void remove() {
    std::error_code ec;
    fs::remove(path, ec);
  }
};

void register_restore(CommandTable& t) {
  t.on("restore_database", [](AppState* state, const Args& a) -> Json {
    restore_from_file(*state, a.text("srcPath"));
    return nullptr;
  });

  // The browser's restore: the chosen file's bytes, received into the data folder, checked and restored as a
  // file named by its path is; the received copy is removed afterwards, whatever the outcome.
  t.on("restore_uploaded_backup", [](AppState* state, const Args& a) -> Json {
    std::vector<uint8_t> data = a.bytes("data");
    if (data.empty()) throw Error("The chosen backup file is empty");
    if (data.size() > kMaxUploadedBackup)
      throw Error("The chosen backup file is larger than 16 MB; restore it by its path on the server instead");
    UploadedBackup upload(state->data_dir, data);
    restore_from_file(*state, path_to_text(upload.path));
    return nullptr;
  });

  t.on("choose_restore_backup", [](AppState* state, const Args&) -> Json {
    fs::path folder = resolve_export_dir(state->data_dir, ExportKind::Backup);
    BackupChooser choose = backup_chooser();
    if (!choose) throw Error("No file dialog is available here; paste the backup file's path instead.");
    std::optional<std::string> chosen = choose(folder);
    return chosen ? Json(*chosen) : Json(nullptr);
  });

  t.on("reset_business_data", [](AppState* state, const Args& a) -> Json {
    std::string confirmation = a.text("confirmation");
    if (confirmation != kResetConfirmation) throw Error("Type RESET to confirm clearing all business records.");
    DbLock db = lock_database(*state, "Database busy");
    if (db.conn().execAndGet("SELECT COUNT(*) FROM chain_schedules WHERE last_run_status='running'").getInt64() > 0)
      throw Error("Wait for the running automation to finish before resetting.");
    WorkflowConfig workflow;
    try {
      workflow = read_config(*state).workflow;
    } catch (const Error&) {
      throw Error("Settings busy");
    }
    Database fresh = fresh_database_keeping_users(db.conn(), workflow);
    std::string recovery = take_recovery_backup(db.conn(), state->data_dir, "reset_business_data",
                                                "Reset canceled because the recovery backup failed: ");
    if (copy_database_over(*fresh.conn, db.conn()) != CopyOutcome::Done)
      throw Error("Reset did not complete. Close other activity and retry.");
    LOG_INFO("[BACKUP] Business data cleared; the earlier data are in {}", recovery);
    return recovery;
  });
}

const CommandRegistration register_restore_registered(register_restore);

}  // namespace
}  // namespace plixa
