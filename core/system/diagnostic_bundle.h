// The diagnostic bundle: a ZIP file for support with the user's description, an application record, the
// health report, the newest events and the recent log files. It never holds the database, business records,
// attachments or any secret.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace plixa::diagnostics {

struct BundleInfo {
  std::string path;
  uint64_t size_bytes = 0;
  uint32_t file_count = 0;
};

struct BundleInput {
  std::string app_version;
  std::string description;  // already trimmed
  int schema_version = 0;
  std::string company_name;
  std::optional<std::string> health_report_json;
  std::optional<std::string> event_log_json;
  // Values that must not leave the machine; every occurrence in a log file is masked.
  std::vector<std::string> secrets;
};

// Writes "diagnostics/bug_report_{local %Y-%m-%d_%H-%M-%S}.zip" under the data folder; when a file of that name
// is there already (two bundles in one second) the new one is "..._%H-%M-%S-2.zip", "-3" and so on, so no
// bundle is ever overwritten. The log files go in with their secrets masked. Throws Error with the reason.
BundleInfo write_diagnostic_bundle(const std::filesystem::path& data_dir, const BundleInput& input);

// Total size of the regular files under a folder; unreadable parts are skipped, links are not followed.
uint64_t folder_size(const std::filesystem::path& folder);

}  // namespace plixa::diagnostics
