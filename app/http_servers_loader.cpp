// The executable's way to the HTTP servers: the module next to it, loaded once (app/http_servers.h).
#include <iostream>
#include <mutex>

#include "app/faces.h"
#include "app/http_servers.h"
#include "app/modules.h"
#include "core/util/shared_library.h"

namespace plixa {

const HttpServers& http_servers() {
  static std::once_flag once;
  static const HttpServers* table = nullptr;
  // A failed load throws out of call_once, which then lets the next call try again.
  std::call_once(once, [] {
    constexpr const char* name = "the HTTP servers module";
    void* module = open_library(module_beside_executable(kHttpServersModule).c_str(), name);
    table = static_cast<const HttpServers*>(library_symbol(module, name, kHttpServersSymbol));
  });
  return *table;
}

int run_serve_face(int port) {
  const HttpServers* servers = nullptr;
  try {
    servers = &http_servers();
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 2;
  }
  return servers->serve_page(port);
}

}  // namespace plixa
