// The mobile server: plain HTTP on all IPv4 interfaces for a paired companion device.
//   GET  /api/ping     no token; {"app":"Quorvalinde","status":"ok","version":"2.0.0"}
//   GET  /api/chains   bearer token; the chain cache
//   POST /api/chains   bearer token; merges the posted chains into the cache
// It reads the token and the chain cache of the mobile link (app/mobile_link.h) and nothing else: no
// database, no file.
//
// Its settings come from an optional "[mobile_server]" section of plixa-erp.toml, each key optional:
//   [mobile_server]
//   port = 8780                   0 lets the system choose a free port
//   request_deadline_ms = 10000   a request's whole header and body must arrive within this
//   idle_timeout_ms = 5000        a connection with no request under way is closed after this
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/app_state.h"

namespace plixa {

struct MobileServerSettings {
  int port = 8780;
  uint32_t request_deadline_ms = 10000;
  uint32_t idle_timeout_ms = 5000;
};

// The settings of the data folder's configuration file; the defaults where it or the section is missing.
// A key that is not a whole number in its range throws Error.
MobileServerSettings load_mobile_server_settings(const std::filesystem::path& data_dir);

class MobileServer {
 public:
  MobileServer();
  ~MobileServer();
  MobileServer(const MobileServer&) = delete;
  MobileServer& operator=(const MobileServer&) = delete;

  // Binds and serves on a thread of its own. A port that cannot be bound logs
  // "[MobileServer] Failed to bind :{port} — {reason}" and gives false; the program runs on without it.
  bool start(const std::shared_ptr<AppState>& state, const MobileServerSettings& settings);
  // The port listened on (the chosen one when the settings said 0); 0 when not listening.
  int port() const;
  // Stops serving and closes every connection.
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The port a device should be told: the one the program's own server listens on, else the configured one.
int mobile_server_port(const AppState& state);

// Why a device could not reach this program's own server, or none: its start failed (the port could not be
// bound, the settings are invalid). Pairing refuses with it.
std::optional<std::string> mobile_server_unavailable(const AppState& state);

// The program's own server, started and stopped with the background tasks.
void start_program_mobile_server(const std::shared_ptr<AppState>& state);
void stop_program_mobile_server();

}  // namespace plixa
