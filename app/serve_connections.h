// The served page's connections, kept so that no client can hold the server up.
//
// One watcher thread waits on every open connection at once and reads each request's header and body into
// memory, under a deadline for the whole request; a connection with no request under way is closed once it
// has been idle too long. Only a complete request reaches a worker, which routes it through the HTTP
// server's handlers and writes the answer. A request's header is shown to the gate before its body is read,
// so a refused request costs no memory. Event streams leave the workers at once: one thread writes every
// event to every open stream.
#pragma once
#include <httplib.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace plixa {

// The request header under which the handlers find the client's Accept-Encoding (see serve_connections.cpp).
inline constexpr const char* kClientAcceptEncoding = "X-Client-Accept-Encoding";

struct ConnectionLimits {
  std::chrono::milliseconds request_deadline{10000};
  std::chrono::milliseconds idle_timeout{5000};
  size_t max_header_bytes = 64 * 1024;
  size_t max_body_bytes = 64 * 1024 * 1024;
  size_t workers = 8;
  size_t max_connections = 4096;
  size_t max_event_streams = 64;
};

// A request as far as its header: the method, the target (path and query), the headers by lower-case name.
struct RequestHead {
  std::string method;
  std::string target;
  std::map<std::string, std::string> headers;
  std::string header(const std::string& lower_name) const;
  std::string path() const;  // the target without its query
};

// What the gate makes of a request's header.
struct GateDecision {
  enum Kind { Handle, Refuse, EventStream } kind = Handle;
  int status = 403;                                        // for Refuse
  std::string content_type = "text/plain; charset=utf-8";  // empty: the answer has no Content-Type
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // further header fields of the refusal
};
using Gate = std::function<GateDecision(const RequestHead&)>;

class GuardedServer : public httplib::Server {
 public:
  // The port it binds is never shared with another program (address reuse only, no port sharing).
  GuardedServer(ConnectionLimits limits, Gate gate);
  ~GuardedServer() override;
  GuardedServer(const GuardedServer&) = delete;
  GuardedServer& operator=(const GuardedServer&) = delete;

  // Writes one event ("data: <json>") to every open event stream.
  void publish_event(const std::string& json);
  // Stops the watcher, the workers and the streams; call after listen_after_bind() returned.
  void close_connections();

 private:
  bool process_and_close_socket(socket_t sock) override;
  void serve_buffered(int fd, std::string bytes);

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace plixa
