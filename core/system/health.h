// The health report: four graded checks of the installation (database file, event store, free disk space of
// the data folder's volume, write-ahead log), the worst grade being the report's.
#pragma once
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/util/json.h"

namespace plixa::diagnostics {

enum class HealthStatus { Healthy, Degraded, Unhealthy };  // in rising severity

const char* status_name(HealthStatus s);

struct SubsystemHealth {
  std::string name;
  HealthStatus status = HealthStatus::Healthy;
  std::string message;
  uint64_t latency_ms = 0;
};

struct HealthReport {
  HealthStatus overall = HealthStatus::Healthy;
  std::vector<SubsystemHealth> subsystems;
  std::string checked_at;
};

// Never fails: a check that cannot be carried out is graded with a message of its own.
HealthReport collect_health_report(SQLite::Database& db, const std::string& data_dir, uint64_t disk_warn_mb,
                                   uint64_t disk_critical_mb);

// The free-space grade alone, for a measured number of MB.
SubsystemHealth grade_disk_space(uint64_t free_mb, uint64_t disk_warn_mb, uint64_t disk_critical_mb);

Json to_json(const HealthReport& r);

}  // namespace plixa::diagnostics
