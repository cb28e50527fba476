// The mobile server's settings and the program's own server, which the HTTP servers module runs
// (app/http_servers.h); the server itself is in app/mobile_server.cpp.
#include "app/mobile_server.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "app/http_servers.h"
#include "app/mobile_link.h"
#include "core/platform/config.h"
#include "core/platform/log.h"
#include "core/util/error.h"

namespace plixa {

MobileServerSettings load_mobile_server_settings(const std::filesystem::path& data_dir) {
  MobileServerSettings s;
  const auto values = whole_number_settings(data_dir, "mobile_server");
  auto read = [&](const char* key, int64_t min, int64_t max, auto& into) {
    auto it = values.find(key);
    if (it == values.end()) return;
    const std::optional<int64_t>& v = it->second;
    // An entry without a value fails like one out of range, so port = 70000 throws, while an
    // absent key has already returned and keeps its default.
    if (!v || *v < min || *v > max)
      throw Error(
          fmt::format("invalid value for mobile_server.{}: expected a whole number from {} to {}", key, min, max));
    // The range check makes this cast lossless: 86'400'000 fits a uint32_t and 65535 an int.
    into = static_cast<std::remove_reference_t<decltype(into)>>(*v);
  };
  read("port", 0, 65535, s.port);
  read("request_deadline_ms", 1, 86'400'000, s.request_deadline_ms);
  read("idle_timeout_ms", 1, 86'400'000, s.idle_timeout_ms);
  return s;
}

namespace {

// Guards the pointers and the text below, which are read and written together.
std::mutex g_program_mutex;
MobileServer* g_program_server = nullptr;  // made and stopped by the HTTP servers module
// Compared by address only, never followed.
const AppState* g_program_state = nullptr;
// The state whose start failed, and why.
const AppState* g_failed_state = nullptr;
std::string g_failure;

void note_failure(const AppState& state, std::string why) {
  std::lock_guard lock(g_program_mutex);
  g_failed_state = &state;
  g_failure = std::move(why);
}

}  // namespace

void start_program_mobile_server(const std::shared_ptr<AppState>& state) {
  MobileServerSettings settings;
  try {
    settings = load_mobile_server_settings(state->data_dir);
  } catch (const std::exception& e) {
    LOG_ERROR("[MobileServer] Not started: {}", e.what());
    note_failure(*state, e.what());
    return;
  }
  MobileServer* server = nullptr;
  try {
    // Cleared so that a null result below is not explained by an error number left over from an
    // earlier call.
    errno = 0;
    server = http_servers().start_mobile_server(state, settings);
  } catch (const std::exception& e) {
    LOG_ERROR("[MobileServer] Not started: {}", e.what());
    note_failure(*state, e.what());
    return;
  }
  if (!server) {
    // Read before any other call can change errno; a start that failed without setting it is
    // reported as EADDRNOTAVAIL.
    const int err = errno ? errno : EADDRNOTAVAIL;
    note_failure(*state, fmt::format("port {} could not be bound ({})", settings.port, std::strerror(err)));
    return;
  }
  std::lock_guard lock(g_program_mutex);
  // A start that succeeds lifts an earlier failure of the same state, and pairing is no longer
  // refused.
  if (g_failed_state == state.get()) g_failed_state = nullptr;
  g_program_server = server;
  g_program_state = state.get();
}

void stop_program_mobile_server() {
  MobileServer* server = nullptr;
  {
    std::lock_guard lock(g_program_mutex);
    // Taken out under the lock and stopped after it is released, so a second call finds null and
    // does nothing.
    std::swap(server, g_program_server);
    g_program_state = nullptr;
    g_failed_state = nullptr;
  }
  if (server) http_servers().stop_mobile_server(server);
}

std::optional<std::string> mobile_server_unavailable(const AppState& state) {
  std::lock_guard lock(g_program_mutex);
  // The text counts only while the state matches; stopping clears the pointer and leaves the old
  // text behind.
  if (g_failed_state == &state) return "The mobile server is not listening: " + g_failure;
  return std::nullopt;
}

int mobile_server_port(const AppState& state) {
  {
    // Held through the port query, so a stop cannot take the server away in the middle of it. The
    // block ends before the configuration file is read.
    std::lock_guard lock(g_program_mutex);
    if (g_program_server && g_program_state == &state) {
      const int port = http_servers().mobile_server_port(*g_program_server);
      if (port != 0) return port;
    }
  }
  try {
    return load_mobile_server_settings(state.data_dir).port;
  } catch (const std::exception&) {
    // Invalid settings give the built-in port here instead of an exception.
    return kMobilePort;
  }
}

}  // namespace plixa
