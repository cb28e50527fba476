// The entry points of the HTTP servers module (app/http_servers.h).
#include "app/http_servers.h"

#include <cerrno>

namespace plixa {

namespace {

MobileServer* start_mobile_server(const std::shared_ptr<AppState>& state, const MobileServerSettings& settings) {
  auto server = std::make_unique<MobileServer>();
  if (server->start(state, settings)) return server.release();
  const int err = errno;  // why the port could not be bound, for the caller
  server.reset();
  errno = err;
  return nullptr;
}

int port_of(const MobileServer& server) { return server.port(); }

void stop_mobile_server(MobileServer* server) {
  server->stop();
  delete server;
}

}  // namespace

extern "C" const HttpServers plixa_http_servers = {serve_page, start_mobile_server, port_of, stop_mobile_server};

}  // namespace plixa
