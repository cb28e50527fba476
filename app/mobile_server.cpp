// The mobile server's HTTP side, in the HTTP servers module (app/http_servers.h); its settings and the
// program's own server are in app/mobile_server_program.cpp.
#include <fmt/format.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <string_view>
#include <thread>

#include "app/mobile_link.h"
#include "app/mobile_server.h"
#include "app/serve_connections.h"
#include "core/platform/log.h"
#include "core/util/error.h"
#include "core/util/utf8.h"

namespace plixa {

namespace {

// Applied twice: by the gate to the declared length, and through ConnectionLimits as the server's
// body limit.
constexpr size_t kMaxBodyBytes = 2 * 1024 * 1024;
constexpr const char* kPing = R"({"app":"Quorvalinde","status":"ok","version":"2.0.0"})";
constexpr const char* kText = "text/plain; charset=utf-8";

// application/json, or any application type ending in +json; parameters such as a character set allowed.
bool is_json_media_type(const std::string& content_type) {
  // Parameters are cut off and case is folded first, so "Application/Problem+JSON; charset=utf-8"
  // is compared as "application/problem+json" and passes.
  std::string type = ascii_lower(content_type.substr(0, content_type.find(';')));
  size_t a = type.find_first_not_of(" \t"), b = type.find_last_not_of(" \t");
  if (a == std::string::npos) return false;
  type = type.substr(a, b - a + 1);
  constexpr std::string_view app = "application/";
  if (type.rfind(app, 0) != 0 || type.size() == app.size()) return false;
  return type == "application/json" || (type.size() > 5 && type.compare(type.size() - 5, 5, "+json") == 0);
}

GateDecision refuse(int status, std::string content_type = "", std::string body = "") {
  GateDecision d;
  d.kind = GateDecision::Refuse;
  d.status = status;
  d.content_type = std::move(content_type);
  d.body = std::move(body);
  return d;
}

// HTTP requires a 405 reply to name the permitted methods in an Allow header.
GateDecision not_routed(const char* allow) {
  GateDecision d = refuse(405);
  d.headers.emplace_back("Allow", allow);
  return d;
}

// Everything that can be decided from a request's header, before its body is read: the route, the method,
// the content type and declared length of a posted body, and the token.
GateDecision gate(const RequestHead& head, TokenCell& token) {
  const std::string path = head.path();
  const bool reading = head.method == "GET" || head.method == "HEAD";
  // A lambda, so the token is checked only on the branches that call it. That matters because a
  // successful check marks the newest token as used: a post refused for its type or length leaves
  // the mark alone.
  auto bearer = [&] {
    auto it = head.headers.find("authorization");
    return check_mobile_bearer(it == head.headers.end() ? nullptr : &it->second, token);
  };
  if (path == "/api/ping") return reading ? GateDecision{} : not_routed("GET, HEAD");
  if (path != "/api/chains") return refuse(404);
  if (reading) return bearer() ? GateDecision{} : refuse(401);
  if (head.method != "POST") return not_routed("GET, HEAD, POST");
  if (!is_json_media_type(head.header("content-type")))
    return refuse(415, kText, "Expected request with `Content-Type: application/json`");
  // The connection layer has checked that the length is a number of at most 15 digits.
  const std::string length = head.header("content-length");
  // An absent length passes here and is left to the body limit given to the server. A declared
  // 2097152 bytes is accepted, 2097153 is not.
  if (!length.empty() && std::stoull(length) > kMaxBodyBytes)
    return refuse(413, kText, "Failed to buffer the request body: length limit exceeded");
  return bearer() ? GateDecision{} : refuse(401);
}

}  // namespace

// State shared between the owner and the listening thread. The server pointer is set before that
// thread starts and reset only after it is joined, so it needs no lock of its own.
struct MobileServer::Impl {
  std::unique_ptr<GuardedServer> server;
  std::thread thread;
  // 0 whenever no server is running.
  std::atomic<int> port{0};
  // Tells the listening thread that the end of its loop was asked for, so it logs no error.
  std::atomic<bool> stopping{false};
  // Set by the listening thread as its last act; stop() repeats its request until it sees this.
  std::atomic<bool> listen_returned{false};
};

MobileServer::MobileServer() : impl_(std::make_unique<Impl>()) {}
// A std::thread destroyed while still joinable ends the program, so the thread has to be joined
// first.
MobileServer::~MobileServer() { stop(); }

int MobileServer::port() const { return impl_->port; }

// Ends any earlier run, registers the routes, binds, and only then starts the thread. On failure
// it returns false with errno set and no server kept.
bool MobileServer::start(const std::shared_ptr<AppState>& state, const MobileServerSettings& settings) {
  stop();
  // The handlers capture these shared pointers by value, so the cells live as long as the server
  // does, whatever becomes of state.
  std::shared_ptr<TokenCell> token = state->mobile_token;
  std::shared_ptr<ChainCell> chains = state->mobile_chains;

  ConnectionLimits limits;
  limits.request_deadline = std::chrono::milliseconds(settings.request_deadline_ms);
  limits.idle_timeout = std::chrono::milliseconds(settings.idle_timeout_ms);
  limits.max_body_bytes = kMaxBodyBytes;
  limits.workers = 4;
  limits.max_connections = 1024;
  limits.max_event_streams = 0;
  auto server =
      std::make_unique<GuardedServer>(limits, [token](const RequestHead& head) { return gate(head, *token); });

  server->Get("/api/ping",
              [](const httplib::Request&, httplib::Response& res) { res.set_content(kPing, "application/json"); });

  server->Get("/api/chains", [chains](const httplib::Request&, httplib::Response& res) {
    Json list = Json::array();
    {
      std::shared_lock lock(chains->mutex);
      if (chains->poisoned) {
        res.status = 500;
        return;
      }
      // Copies the chains so that the dump below runs after the lock is released and does not hold
      // up a merge.
      list = Json(chains->value.chains);
    }
    // Taken before the reply is built, because the braces evaluate left to right and the move
    // would have emptied list by then.
    const size_t count = list.size();
    res.set_content(dump_json(Json{{"chains", std::move(list)}, {"count", count}}), "application/json");
  });

  server->Post("/api/chains", [chains](const httplib::Request& req, httplib::Response& res) {
    Json body;
    try {
      body = parse_json(req.body);
    } catch (const std::exception& e) {
      res.status = 400;
      res.set_content(std::string("Failed to parse the request body as JSON: ") + e.what(), kText);
      return;
    }
    // find is called only on an object; any other value takes end() and is refused below.
    auto posted = body.is_object() ? body.find("chains") : body.end();
    if (!body.is_object() || posted == body.end() || !posted->is_array()) {
      res.status = 400;
      return;
    }
    MergeOutcome m = merge_posted_chains(*chains, *posted);
    if (m.kind == MergeOutcome::Poisoned) {
      res.status = 500;
      return;
    }
    // The merge checks its bounds before changing anything, so the device gets 507 with none of
    // its chains stored.
    if (m.kind == MergeOutcome::Full) {
      res.status = 507;
      res.set_content("The chain cache is full", kText);
      return;
    }
    res.set_content(dump_json(Json{{"merged", m.merged}, {"total", m.total}}), "application/json");
  });

  // Cleared so that an error left by some earlier call is not reported as the reason for a failed
  // bind.
  errno = 0;
  int bound = settings.port == 0 ? server->bind_to_any_port("0.0.0.0")
                                 : (server->bind_to_port("0.0.0.0", settings.port) ? settings.port : -1);
  if (bound <= 0) {
    // The bind may fail without setting errno, hence the substitute. The value is saved because
    // logging can overwrite errno, and put back for the caller.
    int err = errno ? errno : EADDRNOTAVAIL;
    LOG_ERROR("[MobileServer] Failed to bind :{} — {} (os error {})", settings.port, std::strerror(err), err);
    errno = err;
    return false;
  }
  impl_->port = bound;
  LOG_INFO("[MobileServer] Listening on :{}", bound);
  impl_->server = std::move(server);
  // Must be reset before the thread starts: a true left from an earlier run would make stop() skip
  // its loop and then wait in join on a server never told to stop.
  impl_->listen_returned = false;
  // The raw pointer stays valid because stop(), which the destructor calls, joins this thread
  // before Impl is destroyed.
  impl_->thread = std::thread([impl = impl_.get()] {
    if (!impl->server->listen_after_bind() && !impl->stopping)
      LOG_ERROR("[MobileServer] Stopped: {}", std::strerror(errno));
    impl->listen_returned = true;
  });
  return true;
}

// Does nothing without a server, so start() and the destructor can call it unconditionally.
void MobileServer::stop() {
  if (!impl_->server) return;
  // Set before the first stop request, so the thread already sees it when its loop returns.
  impl_->stopping = true;
  // The HTTP server ignores a stop that comes before its thread has entered the accept loop, so a stop
  // right after a start would wait for ever: ask again until the loop has returned.
  while (!impl_->listen_returned) {
    impl_->server->stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // The thread uses the server, so it is joined before the server is reset.
  if (impl_->thread.joinable()) impl_->thread.join();
  impl_->server->close_connections();
  impl_->server.reset();
  impl_->port = 0;
  // Cleared for the next run, whose unexpected end would otherwise go unlogged.
  impl_->stopping = false;
}

}  // namespace plixa
