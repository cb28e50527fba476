// The serve face's own section of the configuration file, "[serve]", read when `serve` starts. The section
// and each key are optional:
//   [serve]
//   request_deadline_ms = 10000   a request's whole header and body must arrive within this
//   idle_timeout_ms = 5000        a connection with no request under way is closed after this
#pragma once
#include <cstdint>
#include <filesystem>

namespace plixa {

struct ServeSettings {
  uint32_t request_deadline_ms = 10000;
  uint32_t idle_timeout_ms = 5000;
};

// The settings of plixa-erp.toml in the data folder; the defaults where it or the section is missing. The
// rest of the file is checked at start-up; a key here that is not a positive whole number throws Error.
ServeSettings load_serve_settings(const std::filesystem::path& data_dir);

}  // namespace plixa
