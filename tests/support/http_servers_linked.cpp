// The test binary holds the HTTP servers itself: its table is the module's, linked in, nothing loaded.
#include "app/http_servers.h"

namespace plixa {

const HttpServers& http_servers() { return plixa_http_servers; }

}  // namespace plixa
