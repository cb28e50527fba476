// The program's two HTTP servers (`serve` and the mobile server) live in a module next to the executable,
// "plixa-erp-http.so", with the HTTP library and the TLS libraries it brings: only the faces that serve load
// it, so a `call` starts without mapping or initialising any of them. The executable reaches the module through
// this table of its entry points; the module uses the executable's own functions (start-up, dispatcher, assets).
#pragma once
#include <memory>

#include "app/app_state.h"
#include "app/mobile_server.h"

namespace plixa {

struct HttpServers {
  // `plixa-erp serve`: the page and the commands for a browser (app/serve_face.cpp).
  int (*serve_page)(int port);
  // A started mobile server, or null when its port could not be bound (logged; errno then says why);
  // stop_mobile_server stops and frees it.
  MobileServer* (*start_mobile_server)(const std::shared_ptr<AppState>& state, const MobileServerSettings& settings);
  int (*mobile_server_port)(const MobileServer& server);
  void (*stop_mobile_server)(MobileServer* server);
};

// The module's table, the module loaded by the first call; throws Error "the HTTP servers module could not be
// loaded: ..." when it is missing or unreadable.
const HttpServers& http_servers();

// The table as the module defines it (its exported symbol kHttpServersSymbol).
extern "C" const HttpServers plixa_http_servers;
inline constexpr const char* kHttpServersSymbol = "plixa_http_servers";
inline constexpr const char* kHttpServersModule = "plixa-erp-http.so";

// `plixa-erp serve`, inside the module.
int serve_page(int port);

}  // namespace plixa
