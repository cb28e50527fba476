// Backup commands: the manual backups of the diagnostics screen, the backups of the settings view and the
// page's automatic ones, and the listings of both backup folders.
#include "app/ipc/dispatcher.h"
#include "app/ipc/handler_kit.h"
#include "core/exchange/attachments.h"
#include "core/exchange/files.h"
#include "core/platform/log.h"
#include "core/system/backup.h"
#include "core/util/clock.h"
#include "core/util/error.h"

namespace plixa {
namespace {

// The scheduled automatic backups are the only files the rotation deletes; the backups taken before an
// action (a restore among them) stay until the user removes them.
constexpr const char* kRotatedPrefix = "auto_scheduled_";

Json to_json(const BackupInfo& b) {
  return Json{{"path", b.path},
              {"size_bytes", b.size_bytes},
              {"created_at", b.created_at},
              {"event_count", opt_json(b.event_count)},
              {"verified", b.verified}};
}

// "%Y-%m-%d_%H-%M-%S_%f" in local time, %f being the nanoseconds as nine digits.
std::string local_stamp_with_nanos(TimePoint t) {
  auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(t - std::chrono::floor<std::chrono::seconds>(t));
  return fmt::format("{}_{:09}", format_local(t, "%Y-%m-%d_%H-%M-%S"), nanos.count());
}

// Copies the database into `folder`/`name` under the lock the caller holds; answers the path as text.
std::string back_up_into(AppState& state, SQLite::Database& db, const fs::path& folder, const std::string& name) {
  fs::path dest = backup::file_in_folder(folder, name);
  backup::create_backup(db, dest, attachments_folder(state.data_dir));
  return path_to_text(dest);
}

void register_backups(CommandTable& t) {
  // Every backup as a listing sees it, unverified; `withChecks` (absent is false) reads each file's recorded
  // check instead, which is how the diagnostics screen shows a backup the program verified.
  t.on("get_backup_status", [](AppState* state, const Args& a) -> Json {
    bool with_checks = a.opt_yes_no("withChecks").value_or(false);
    OperationContext ctx = new_operation_context("IPC");
    fs::path folder = resolve_export_dir(state->data_dir, ExportKind::Backup);
    std::vector<BackupInfo> found;
    try {
      found = backup::list_backups(folder, with_checks);
    } catch (const Error& e) {
      throw Error(std::string("Failed to get backup status: ") + e.what());
    }
    log_generic(ctx, fmt::format("Found {} backups", found.size()));
    return json_array(found, to_json);
  });

  // A verified manual backup. An attachment file that could not be read, or lies outside the attachments
  // folder, is named in the answer's "skipped_attachments"; the database itself is backed up all the same.
  t.on("create_backup", [](AppState* state, const Args&) -> Json {
    OperationContext ctx = new_operation_context("BACKUP");
    std::optional<DbLock> db;
    try {
      db.emplace(*state);
    } catch (const Error& e) {
      throw Error(std::string("DB lock failed: ") + e.what());
    }
    fs::path folder = resolve_export_dir(state->data_dir, ExportKind::Backup);
    std::string name = "manual_" + format_utc(now(), "%Y%m%d_%H%M%S") + ".db";
    fs::path dest;
    backup::BackupReport report;
    try {
      dest = backup::file_in_folder(folder, name);
      report = backup::create_backup(db->conn(), dest, attachments_folder(state->data_dir));
    } catch (const Error& e) {
      throw Error(std::string("Backup failed: ") + e.what());
    }
    BackupInfo info;
    try {
      info = backup::verify_written_backup(dest);
    } catch (const Error& e) {
      throw Error(std::string("Backup verification failed: ") + e.what());
    }
    log_generic(ctx, "Manual backup created and verified");
    Json out = to_json(info);
    if (!report.skipped_attachments.empty()) {
      Json skipped = Json::array();
      for (const auto& s : report.skipped_attachments) skipped.push_back(Json{{"id", s.id}, {"error", s.error}});
      out["skipped_attachments"] = std::move(skipped);
    }
    return out;
  });

  t.on("backup_database", [](AppState* state, const Args&) -> Json {
    DbLock db(*state);
    std::string name = "quorvalinde_backup_" + local_stamp_with_nanos(now()) + ".db";
    fs::path folder = resolve_export_dir(state->data_dir, ExportKind::Backup);
    return back_up_into(*state, db.conn(), folder, name);
  });

  t.on("backup_auto", [](AppState* state, const Args& a) -> Json {
    std::string label = a.text("label");
    DbLock db(*state);
    fs::path folder = resolve_export_dir(state->data_dir, ExportKind::BackupAuto);
    std::string stamp = local_stamp_with_nanos(now());
    std::string path =
        back_up_into(*state, db.conn(), folder, "auto_" + backup::sanitize_label(label) + "_" + stamp + ".db");
    backup::prune_backups(folder, kRotatedPrefix);
    return path;
  });

  t.on("get_data_dir", [](AppState* state, const Args&) -> Json { return path_to_text(state->data_dir); });

  t.on("list_auto_backups", [](AppState* state, const Args&) -> Json {
    std::vector<BackupInfo> found;
    try {
      found = backup::list_backups(state->data_dir / export_subfolder(ExportKind::BackupAuto));
    } catch (const Error&) {
      throw Error("Failed to read backups directory");
    }
    Json out = Json::array();
    for (const auto& b : found) out.push_back(b.path);
    return out;
  });
}

const CommandRegistration register_backups_registered(register_backups);

}  // namespace
}  // namespace plixa
