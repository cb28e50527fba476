#include "app/serve_settings.h"

#include <toml++/toml.h>

#include <fmt/format.h>

#include "core/util/error.h"

namespace plixa {

ServeSettings load_serve_settings(const std::filesystem::path& data_dir) {
  ServeSettings s;
  std::error_code ec;
  const std::filesystem::path file = data_dir / "plixa-erp.toml";
  if (!std::filesystem::is_regular_file(file, ec)) return s;
  toml::table root;
  try {
    root = toml::parse_file(file.string());
  } catch (const toml::parse_error&) {
    return s;  // start-up has already reported the file
  }
  const toml::table* serve = root["serve"].as_table();
  if (!serve) return s;
  auto read = [&](const char* key, uint32_t& into) {
    const toml::node* n = serve->get(key);
    if (!n) return;
    auto v = n->value<int64_t>();
    if (!n->is_integer() || !v || *v < 1 || *v > 86'400'000)
      throw Error(fmt::format("invalid value for serve.{}: expected a whole number of milliseconds", key));
    into = static_cast<uint32_t>(*v);
  };
  read("request_deadline_ms", s.request_deadline_ms);
  read("idle_timeout_ms", s.idle_timeout_ms);
  return s;
}

}  // namespace plixa
