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

// Writes "diagnostics/bug_report_{local %Y-%m-%d_%H-%M-%S}.zip" under the data folder (an existing file of
// that name is overwritten). Throws Error with the reason.
BundleInfo write_diagnostic_bundle(const std::filesystem::path& data_dir, const BundleInput& input);

// Total size of the regular files under a folder; unreadable parts are skipped, links are not followed.
uint64_t folder_size(const std::filesystem::path& folder);

// `text` with every occurrence of each secret replaced by "[redacted]".
std::string mask_secrets(std::string text, const std::vector<std::string>& secrets);

}  // namespace plixa::diagnostics
