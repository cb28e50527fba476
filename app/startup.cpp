/*
 * Brings the program from a data folder to a filled AppState, and marks its normal end. Steps that
 * must succeed run through step(), which turns an exception into a logged StartupError; the move
 * of old exports and the integrity check only log their failures. The order matters: log,
 * database, migrations, then what reads the database or configuration, with background tasks last.
 * Two marker files carry the state of one run to the next.
 */
#include "app/startup.h"

#include <sys/stat.h>

#include <fstream>

#include "app/ipc/worker_pool.h"
#include "core/board/stations.h"
#include "core/platform/database.h"
#include "core/platform/log.h"
#include "core/platform/migrations.h"
#include "core/platform/paths.h"
#include "core/system/backup.h"
#include "core/util/error.h"
#include "plixa_version.h"

namespace plixa {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void stop_start(const std::string& why) {
  LOG_ERROR("[APP] Failed to initialize AppState: {}", why);
  throw StartupError("Failed to initialize AppState: " + why);
}

// Hands back what f returns. A StartupError passes through untouched, as it would otherwise be
// caught as a std::exception and get its prefix twice; the SQLite case stands before the general
// one for the same reason of order.
template <typename F>
auto step(F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const StartupError&) {
    throw;
  } catch (const SQLite::Exception& e) {
    stop_start(database_error_text(e));
  } catch (const std::exception& e) {
    stop_start(e.what());
  }
}

}  // namespace

std::shared_ptr<AppState> setup_app(const fs::path& data_dir, const StartupOptions& options) {
  // Everything the program creates is its user's alone: folders 0700, files 0600 (the database, its WAL,
  // logs, exports, copies).
  ::umask(077);
  // Made before the log starts in this folder. An error is ignored here because it could not be
  // logged yet.
  std::error_code ec;
  fs::create_directories(data_dir, ec);  // repeated below, where a failure stops the start

  log::start(data_dir);
  LOG_INFO("[APP] Plixa ERP starting — version {}", kAppVersion);
  LOG_INFO("[APP] Data directory: {}", data_dir.string());

  step([&] {
    fs::create_directories(data_dir);
    return 0;
  });

  std::string move_error;
  if (auto moved = migrate_flat_exports(data_dir, &move_error)) {
    if (moved->moved > 0 || moved->skipped > 0)
      LOG_INFO("[PATHS] migrated flat exports → subfolders: moved={}, skipped={}", moved->moved, moved->skipped);
  } else {
    LOG_WARN("[PATHS] flat-exports migration failed: {}", move_error);
  }

  Database db = step([&] { return Database::open((data_dir / "plixa-erp.db").string()); });
  step([&] {
    // The backup must come before the migrations change the schema. Version 0 has nothing to back
    // up and a current schema needs no copy; with kSchemaVersion at 5, version 3 would be saved as
    // "upgrade_v3".
    int version = current_schema_version(*db.conn);
    if (version >= 1 && version < kSchemaVersion)
      DestructiveOperationGuard::create(*db.conn, data_dir / "backups", "upgrade_v" + std::to_string(version));
    run_migrations(*db.conn);
    return 0;
  });
  EventLog events = step([&] { return EventLog::create(data_dir / "events.jsonl"); });
  AppConfig config = step([&] { return AppConfig::load(data_dir); });
  step([&] {
    populate_stations(*db.conn, config.workflow);
    return 0;
  });
  // The marker speaks for the previous run only, so it is removed before this one goes on.
  step([&] {
    fs::path clean = data_dir / "shutdown_clean";
    if (fs::exists(clean)) fs::remove(clean);
    return 0;
  });
  // A ".running" file still here means the last run did not reach the end of shutdown_app. This
  // must be looked at before the step below writes the file anew, or every start would seem
  // unclean.
  if (fs::exists(data_dir / ".running", ec)) {
    LOG_WARN("[HEALTH] Unclean shutdown detected — running integrity check");
    OperationContext ctx = new_operation_context("startup_integrity_check");
    try {
      integrity_check(*db.conn);
      LOG_INFO("[HEALTH] Integrity check passed{}", timing_suffix(ctx));
    } catch (const std::exception& e) {
      LOG_ERROR("[HEALTH] Integrity check failed: {}{}", e.what(), timing_suffix(ctx));
    }
  }
  step([&] {
    std::ofstream out(data_dir / ".running", std::ios::binary | std::ios::trunc);
    out << "running";
    // Closing flushes the stream, so a full disk shows in the test that follows.
    out.close();
    if (!out) throw Error("cannot write .running");
    return 0;
  });

  auto state = std::make_shared<AppState>();
  state->data_dir = data_dir;
  state->pdf_dir = resolve_pdf_dir();
  // The database is moved away here; nothing after this line may use db, events or config
  // directly.
  state->db = std::make_shared<Guarded<Database>>(std::move(db));
  state->event_log = std::make_shared<Guarded<EventLog>>(std::move(events));
  state->config = std::make_shared<Guarded<AppConfig>>(std::move(config));
  state->mobile_chains = std::make_shared<RwGuarded<ChainCache>>(ChainCache{});
  state->mobile_token = std::make_shared<RwGuarded<std::optional<MobileToken>>>(std::nullopt);
  // Started last, because the tasks receive the state and need its members filled.
  if (options.background_tasks) start_background_tasks(state);
  LOG_INFO("[APP] Initialization complete");
  return state;
}

// Tasks and workers stop before the markers change, so the run is called clean only when its work
// has ended. A failed removal is ignored.
void shutdown_app(AppState& state) {
  stop_background_tasks();
  stop_command_workers();  // the background commands still running finish first
  std::error_code ec;
  fs::remove(state.data_dir / ".running", ec);
  std::ofstream(state.data_dir / "shutdown_clean") << "clean";
}

}  // namespace plixa
