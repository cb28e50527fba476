/*
 * Reads the two time limits of the "serve" section, starting from the struct's defaults and
 * replacing those the file sets.
 */
#include "app/serve_settings.h"

#include <fmt/format.h>

#include "core/platform/config.h"
#include "core/util/error.h"

namespace plixa {

ServeSettings load_serve_settings(const std::filesystem::path& data_dir) {
  ServeSettings s;
  const auto values = whole_number_settings(data_dir, "serve");
  auto read = [&](const char* key, uint32_t& into) {
    auto it = values.find(key);
    if (it == values.end()) return;
    const std::optional<int64_t>& v = it->second;
    // The bound is one day in milliseconds. It is checked before the cast, so the value fits
    // uint32_t.
    if (!v || *v < 1 || *v > 86'400'000)
      throw Error(fmt::format("invalid value for serve.{}: expected a whole number of milliseconds", key));
    into = static_cast<uint32_t>(*v);
  };
  read("request_deadline_ms", s.request_deadline_ms);
  read("idle_timeout_ms", s.idle_timeout_ms);
  return s;
}

}  // namespace plixa
