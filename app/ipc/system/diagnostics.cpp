// Diagnostics commands: the health report, the event-log view, the application record of the diagnostics
// screen and the diagnostic bundle for support.
#include <SQLiteCpp/Statement.h>

#include <optional>

#include "app/ipc/dispatcher.h"
#include "app/shell_ops.h"
#include "core/exchange/files.h"
#include "core/master_data/company.h"
#include "core/platform/database.h"
#include "core/platform/log.h"
#include "core/system/diagnostic_bundle.h"
#include "core/system/event_log_view.h"
#include "core/system/health.h"
#include "core/util/error.h"
#include "core/util/utf8.h"

namespace plixa {
namespace {

constexpr int64_t kDefaultEventLogLimit = 50;

// The database lock, a broken one named for the page.
void lock_db(AppState& state, std::optional<DbLock>& db) {
  try {
    db.emplace(state);
  } catch (const Error& e) {
    throw Error(std::string("DB lock failed: ") + e.what());
  }
}

// The configuration, read while the caller holds the database lock (always taken in that order).
AppConfig config_under_db_lock(AppState& state) {
  try {
    return read_config(state);
  } catch (const Error& e) {
    throw Error(std::string("Config lock failed: ") + e.what());
  }
}

uint64_t database_file_size(const std::string& path) {
  if (path == ":memory:") return 0;
  std::error_code ec;
  auto size = fs::file_size(path, ec);
  return ec ? 0 : static_cast<uint64_t>(size);
}

int64_t event_count(SQLite::Database& db) {
  try {
    return db.execAndGet("SELECT COUNT(*) FROM event_store").getInt64();
  } catch (const std::exception&) {
    return 0;
  }
}

int schema_version_or_zero(SQLite::Database& db) {
  try {
    return current_schema_version(db);
  } catch (const std::exception&) {
    return 0;
  }
}

// The company as the user named it in its profile; the configured name only when the profile has no name.
std::string company_name(SQLite::Database& db, const AppConfig& cfg) {
  try {
    std::string name = get_company(db).name;
    if (!trim_unicode_space(name).empty()) return name;
  } catch (const std::exception&) {
  }
  return cfg.app.company_name;
}

// Every stored value that would let someone in: webhook secrets, session ids and password hashes (both kept
// as digests). The mobile pairing token is kept only as its digest, in memory. Gathered under the database lock.
std::vector<std::string> stored_secrets(SQLite::Database& db) {
  std::vector<std::string> out;
  for (const char* sql : {"SELECT secret FROM webhooks WHERE secret IS NOT NULL AND secret <> ''",
                          "SELECT id FROM sessions", "SELECT password_hash FROM users WHERE password_hash <> ''"}) {
    try {
      SQLite::Statement q(db, sql);
      while (q.executeStep()) out.push_back(q.getColumn(0).getString());
    } catch (const std::exception&) {
      // A table this database does not have holds no secret.
    }
  }
  return out;
}

void register_diagnostics(CommandTable& t) {
  // The newest stored events; `withNames` (absent is false) adds what people know each record by, which the
  // diagnostics screen shows.
  t.on("get_event_log", [](AppState* state, const Args& a) -> Json {
    int64_t limit =
        a.opt_whole("limit", "usize", 0, std::numeric_limits<int64_t>::max()).value_or(kDefaultEventLogLimit);
    bool with_names = a.opt_yes_no("withNames").value_or(false);
    OperationContext ctx = new_operation_context("IPC");
    std::optional<DbLock> db;
    lock_db(*state, db);
    std::vector<diagnostics::EventLogEntry> entries;
    try {
      entries = diagnostics::read_event_log(db->conn(), limit, with_names);
    } catch (const std::exception& e) {
      throw Error(std::string("Failed to get event log: ") + e.what());
    }
    log_generic(ctx, fmt::format("Returned {} event log entries", entries.size()));
    return diagnostics::to_json(entries, with_names);
  });

  t.on("get_health_report", [](AppState* state, const Args&) -> Json {
    OperationContext ctx = new_operation_context("HEALTH");
    std::optional<DbLock> db;
    lock_db(*state, db);
    AppConfig cfg = config_under_db_lock(*state);
    diagnostics::HealthReport report = diagnostics::collect_health_report(
        db->conn(), path_to_text(state->data_dir), cfg.database.disk_warn_mb, cfg.database.disk_critical_mb);
    log_generic(ctx, fmt::format("Health check complete: {}", diagnostics::status_name(report.overall)));
    return diagnostics::to_json(report);
  });

  t.on("get_app_info", [](AppState* state, const Args&) -> Json {
    std::optional<DbLock> db;
    lock_db(*state, db);
    AppConfig cfg = config_under_db_lock(*state);
    return Json{{"version", kAppVersion},
                {"data_dir", path_to_text(state->data_dir)},
                {"db_size_bytes", database_file_size(db->database().path)},
                {"event_count", event_count(db->conn())},
                {"schema_version", schema_version_or_zero(db->conn())},
                {"company_name", company_name(db->conn(), cfg)}};
  });
}

// Gathers what it needs under the locks, then writes the ZIP file with both released.
void register_bundle(CommandTable& t) {
  t.on("collect_diagnostic_bundle", [](AppState* state, const Args& a) -> Json {
    std::string description = a.text("description");
    OperationContext ctx = new_operation_context("BUG_REPORT");
    diagnostics::BundleInput input;
    {
      std::optional<DbLock> db;
      lock_db(*state, db);
      AppConfig cfg = config_under_db_lock(*state);
      diagnostics::HealthReport report = diagnostics::collect_health_report(
          db->conn(), path_to_text(state->data_dir), cfg.database.disk_warn_mb, cfg.database.disk_critical_mb);
      std::vector<diagnostics::EventLogEntry> events;
      try {
        events = diagnostics::read_event_log(db->conn(), 200);
      } catch (const std::exception&) {
        events.clear();
      }
      input.schema_version = schema_version_or_zero(db->conn());
      input.company_name = company_name(db->conn(), cfg);
      input.health_report_json = diagnostics::to_json(report).dump(2);
      input.event_log_json = diagnostics::to_json(events).dump(2);
      input.secrets = stored_secrets(db->conn());
    }
    input.app_version = kAppVersion;
    input.description = trim_unicode_space(description);
    diagnostics::BundleInfo info = diagnostics::write_diagnostic_bundle(state->data_dir, input);
    log_generic(ctx, fmt::format("Bug-report bundle written: {} ({} files, {} bytes)", info.path, info.file_count,
                                 info.size_bytes));
    return Json{{"path", info.path}, {"size_bytes", info.size_bytes}, {"file_count", info.file_count}};
  });
}

const CommandRegistration register_diagnostics_registered(register_diagnostics);
const CommandRegistration reg_bundle(register_bundle);

}  // namespace
}  // namespace plixa
