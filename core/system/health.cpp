#include "core/system/health.h"

#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>

#include "core/platform/log.h"
#include "core/util/clock.h"

namespace plixa::diagnostics {
namespace {

struct Grade {
  HealthStatus status;
  std::string message;
};

// Runs one check and times it, message included.
SubsystemHealth timed(const char* name, const std::function<Grade()>& check) {
  auto started = std::chrono::steady_clock::now();
  Grade g = check();
  return {name, g.status, std::move(g.message), whole_milliseconds(std::chrono::steady_clock::now() - started)};
}

Grade check_database(SQLite::Database& db) {
  try {
    SQLite::Statement q(db, "PRAGMA quick_check");
    if (!q.executeStep()) return {HealthStatus::Unhealthy, "quick_check failed: no result"};
    std::string first = q.getColumn(0).getString();
    if (first == "ok") return {HealthStatus::Healthy, "SQLite quick_check passed"};
    return {HealthStatus::Degraded, "quick_check: " + first};
  } catch (const std::exception& e) {
    return {HealthStatus::Unhealthy, std::string("quick_check failed: ") + e.what()};
  }
}

Grade check_event_store(SQLite::Database& db) {
  int64_t count = 0;
  try {
    count = db.execAndGet("SELECT COUNT(*) FROM event_store").getInt64();
  } catch (const std::exception& e) {
    return {HealthStatus::Unhealthy, std::string("Failed to query event_store: ") + e.what()};
  }
  if (count < 1) return {HealthStatus::Healthy, "Empty event store (new database)"};
  int64_t max_seq = 0;
  try {
    max_seq = db.execAndGet("SELECT MAX(sequence_id) FROM event_store").getInt64();
  } catch (const std::exception& e) {
    return {HealthStatus::Unhealthy, std::string("Failed to check sequence: ") + e.what()};
  }
  if (count == max_seq) return {HealthStatus::Healthy, fmt::format("{} events, sequence contiguous", count)};
  return {HealthStatus::Degraded, fmt::format("{} events but max_seq={}, possible gaps", count, max_seq)};
}

Grade check_disk_space(const std::string& data_dir, uint64_t warn_mb, uint64_t critical_mb) {
  struct statvfs vfs {};
  if (statvfs(data_dir.c_str(), &vfs) != 0)
    return {HealthStatus::Degraded, std::string("Could not check disk space: ") + std::strerror(errno)};
  // The space this user may still write, in whole MB.
  uint64_t free_mb = (static_cast<uint64_t>(vfs.f_bavail) * static_cast<uint64_t>(vfs.f_frsize)) >> 20;
  SubsystemHealth g = grade_disk_space(free_mb, warn_mb, critical_mb);
  return {g.status, std::move(g.message)};
}

Grade check_wal(SQLite::Database& db) {
  try {
    SQLite::Statement q(db, "PRAGMA wal_checkpoint(PASSIVE)");
    if (!q.executeStep()) return {HealthStatus::Degraded, "WAL check failed: no result"};
    int busy = q.getColumn(0).getInt();
    int log = q.getColumn(1).getInt();
    int checkpointed = q.getColumn(2).getInt();
    std::string message = fmt::format("WAL pages: {} (checkpointed: {}, busy: {})", log, checkpointed, busy);
    return {log > 10000 ? HealthStatus::Degraded : HealthStatus::Healthy, std::move(message)};
  } catch (const std::exception& e) {
    return {HealthStatus::Degraded, std::string("WAL check failed: ") + e.what()};
  }
}

}  // namespace

const char* status_name(HealthStatus s) {
  switch (s) {
    case HealthStatus::Healthy:
      return "Healthy";
    case HealthStatus::Degraded:
      return "Degraded";
    case HealthStatus::Unhealthy:
      return "Unhealthy";
  }
  return "Unhealthy";
}

SubsystemHealth grade_disk_space(uint64_t free_mb, uint64_t warn_mb, uint64_t critical_mb) {
  SubsystemHealth g{"disk_space", HealthStatus::Healthy, fmt::format("{}MB available", free_mb), 0};
  if (free_mb < critical_mb) {
    g.status = HealthStatus::Unhealthy;
    g.message = fmt::format("CRITICAL: {}MB available (threshold: {}MB)", free_mb, critical_mb);
  } else if (free_mb < warn_mb) {
    g.status = HealthStatus::Degraded;
    g.message = fmt::format("WARNING: {}MB available (threshold: {}MB)", free_mb, warn_mb);
  }
  return g;
}

HealthReport collect_health_report(SQLite::Database& db, const std::string& data_dir, uint64_t disk_warn_mb,
                                   uint64_t disk_critical_mb) {
  HealthReport r;
  r.subsystems.push_back(timed("database", [&] { return check_database(db); }));
  r.subsystems.push_back(timed("event_store", [&] { return check_event_store(db); }));
  r.subsystems.push_back(
      timed("disk_space", [&] { return check_disk_space(data_dir, disk_warn_mb, disk_critical_mb); }));
  r.subsystems.push_back(timed("wal", [&] { return check_wal(db); }));
  for (const auto& s : r.subsystems)
    if (s.status > r.overall) r.overall = s.status;
  r.checked_at = now_rfc3339();
  return r;
}

Json to_json(const HealthReport& r) {
  Json subsystems = Json::array();
  for (const auto& s : r.subsystems)
    subsystems.push_back(Json{
        {"name", s.name}, {"status", status_name(s.status)}, {"message", s.message}, {"latency_ms", s.latency_ms}});
  return Json{{"overall", status_name(r.overall)}, {"subsystems", std::move(subsystems)}, {"checked_at", r.checked_at}};
}

}  // namespace plixa::diagnostics
