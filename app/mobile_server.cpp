#include "app/mobile_server.h"

#include <toml++/toml.h>

#include <fmt/format.h>

#include <mutex>

#include "app/mobile_link.h"
#include "core/log.h"
#include "core/util/error.h"

namespace plixa {

MobileServerSettings load_mobile_server_settings(const std::filesystem::path& data_dir) {
  MobileServerSettings s;
  std::error_code ec;
  const std::filesystem::path file = data_dir / "plixa-erp.toml";
  if (!std::filesystem::is_regular_file(file, ec)) return s;
  toml::table root;
  try {
    root = toml::parse_file(file.string());
  } catch (const toml::parse_error&) {
    return s;  // start-up has already reported the file
  }
  const toml::table* section = root["mobile_server"].as_table();
  if (!section) return s;
  auto read = [&](const char* key, int64_t min, int64_t max, auto& into) {
    const toml::node* n = section->get(key);
    if (!n) return;
    auto v = n->value<int64_t>();
    if (!n->is_integer() || !v || *v < min || *v > max)
      throw Error(fmt::format("invalid value for mobile_server.{}: expected a whole number from {} to {}", key, min, max));
    into = static_cast<std::remove_reference_t<decltype(into)>>(*v);
  };
  read("port", 0, 65535, s.port);
  read("request_deadline_ms", 1, 86'400'000, s.request_deadline_ms);
  read("idle_timeout_ms", 1, 86'400'000, s.idle_timeout_ms);
  return s;
}

int mobile_server_port(const AppState& state) {
  try {
    return load_mobile_server_settings(state.data_dir).port;
  } catch (const std::exception&) {
    return kMobilePort;
  }
}

}  // namespace plixa
