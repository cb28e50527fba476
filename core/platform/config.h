// The configuration file "plixa-erp.toml" of the data folder.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace plixa {

struct AppSettings {
  std::string company_name = "My Company";
  std::optional<std::string> data_dir;
};

struct DatabaseSettings {
  int32_t wal_autocheckpoint = 1000;
  uint64_t backup_after_writes = 100;
  uint64_t disk_warn_mb = 500;
  uint64_t disk_critical_mb = 100;
};

struct StationConfig {
  std::string id;
  std::string label;
  std::optional<int32_t> code;
  int32_t order = 0;
  std::string category;
};

struct TransitionConfig {
  std::string from;
  std::vector<std::string> to;
};

struct WorkflowConfig {
  std::vector<StationConfig> stations;
  std::vector<TransitionConfig> transitions;
};

struct BackupSettings {
  uint32_t hourly_retention = 24;
  uint32_t daily_retention = 30;
  uint64_t write_interval = 100;
};

struct AppConfig {
  AppSettings app;
  DatabaseSettings database;
  WorkflowConfig workflow;
  BackupSettings backup;

  // Defaults when the file is missing; otherwise every section and required key must be present.
  // Throws Error with the cause's text.
  static AppConfig load(const std::filesystem::path& data_dir);
  static AppConfig defaults();
  // Parses TOML text (the path is only used in the log line).
  static AppConfig parse(const std::string& text);
};

// Is `to` an allowed move from `from` under this workflow?
bool transition_allowed(const WorkflowConfig& wf, const std::string& from, const std::string& to);

// The whole numbers set under [section] of the data folder's "plixa-erp.toml", by key: the sections that a face
// reads when it starts (serve, mobile_server). No file, no section, or a file that does not parse (start-up has
// reported it) give none; a key set to anything but a whole number maps to nullopt.
std::map<std::string, std::optional<int64_t>> whole_number_settings(const std::filesystem::path& data_dir,
                                                                    const char* section);

}  // namespace plixa
