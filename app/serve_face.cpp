// `plixa-erp serve`, in the HTTP servers module: the page and the commands for a browser, on 127.0.0.1 only.
//   GET  /?token=...        the printed address: keeps the launch token as a cookie and shows the page
//   GET  /, /assets/...     the embedded assets; the page itself only with the cookie
//   POST /ipc/<command>     JSON body, JSON reply {"ok": value} or {"error": text}
//   GET  /events            server-sent events pushed by the back end
//   GET  /files?...         a saved document or attachment for the browser to show or download
// Only Host 127.0.0.1:PORT or localhost:PORT is answered, and only a path spelled the one plain way the router
// reads it (canonical_path); calls and event streams need the cookie (or the token in X-Plixa-Token) and
// refuse an Origin of another site, before their body is read.
#include <atomic>
#include <cerrno>
#include <csignal>
#include <iostream>
#include <optional>

#include "app/embedded_assets.h"
#include "app/events.h"
#include "app/http_servers.h"
#include "app/ipc/command_records.h"
#include "app/ipc/dispatcher.h"
#include "app/serve_connections.h"
#include "app/serve_files.h"
#include "app/serve_gate.h"
#include "app/serve_settings.h"
#include "app/startup.h"
#include "core/platform/log.h"
#include "core/platform/paths.h"
#include "core/util/ids.h"

namespace plixa {

namespace {

httplib::Server* g_server = nullptr;

void on_signal(int) {
  if (g_server) g_server->stop();
}

// The short page a visit without the launch credential gets: it carries no token.
constexpr const char* kAskForAddress =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>Quorvalinde</title></head><body>"
    "<p>Open the address that <code>plixa-erp serve</code> printed when it started.</p></body></html>";

// The one line that tells the caller (a user, the browser tests) where the page is.
std::string serving_line(int port) { return "Serving on http://127.0.0.1:" + std::to_string(port) + "/"; }

// The launch credential: the cookie of the first visit, or the token itself in a header (scripts).
bool has_launch_credential(const std::string& token, const std::string& cookie_header,
                           const std::string& token_header) {
  return secrets_equal(cookie_value(cookie_header, kLaunchCookie), token) || secrets_equal(token_header, token);
}

// What a request may reach, judged on its head before its body is read: only the served host and a path the
// router reads as given; calls, event streams and files only from this site and with the launch credential.
GateDecision gate_page_request(const RequestHead& head, int port, const std::string& token) {
  GateDecision d;
  if (!host_allowed(head.header("host"), port)) {
    d.kind = GateDecision::Refuse;
    d.body = "This server answers only 127.0.0.1 and localhost";
    return d;
  }
  // Judged on the path the router will see: a target it would decode or could read another way is refused.
  const std::optional<std::string> canonical = canonical_path(head.target);
  if (!canonical) {
    d.kind = GateDecision::Refuse;
    d.status = 400;
    d.body = "Bad request path";
    return d;
  }
  const std::string& path = *canonical;
  const bool is_call = path.rfind("/ipc/", 0) == 0, is_events = path == "/events", is_file = path == "/files";
  if (!is_call && !is_events && !is_file) return d;
  d.kind = GateDecision::Refuse;
  d.content_type = "application/json";
  if (!origin_allowed(head.header("origin"), port)) {
    d.body = dump_json(Json{{"error", "Requests from another site are refused"}});
    return d;
  }
  if (!has_launch_credential(token, head.header("cookie"), head.header("x-plixa-token"))) {
    d.body = dump_json(Json{{"error", "Missing or invalid launch token"}});
    return d;
  }
  d.kind = is_events ? GateDecision::EventStream : GateDecision::Handle;
  return d;
}

// The page, or one of its embedded assets; any path without an asset gets the page.
void serve_page_asset(const std::string& token, const httplib::Request& req, httplib::Response& res) {
  const EmbeddedAsset* a = find_asset(req.path);
  if (!a) {
    LOG_DEBUG("[APP] No asset at {}; serving the page", req.path);
    a = find_asset("/index.html");
  }
  if (!a) {
    res.status = 404;
    return;
  }
  std::string mime = a->mime;
  if (mime.rfind("text/html", 0) == 0) {
    res.set_header("Content-Security-Policy", content_security_policy() + "; frame-ancestors 'none'");
    res.set_header("X-Frame-Options", "DENY");
    res.set_header("Cache-Control", "no-store");
    res.set_header("Referrer-Policy", "no-referrer");
    if (req.has_param("token") && secrets_equal(req.get_param_value("token"), token)) {
      // The printed address: the browser keeps the token as a cookie, and the address loses it.
      res.set_header("Set-Cookie", launch_cookie(token));
      res.set_redirect(req.path, 303);
      return;
    }
    if (!has_launch_credential(token, req.get_header_value("Cookie"), req.get_header_value("X-Plixa-Token"))) {
      res.status = 403;
      res.set_content(kAskForAddress, "text/html; charset=utf-8");
      return;
    }
  }
  // The script and the style sheet go out as stored: the brotli bytes to a client that takes them, a copy
  // decompressed once to any other. Only the page itself is answered per request (its headers and cookie).
  // Their names carry a hash of their bytes, so a browser keeps them: another build names other files.
  res.set_header("Vary", "Accept-Encoding");
  if (mime.rfind("text/html", 0) != 0) res.set_header("Cache-Control", "private, max-age=31536000, immutable");
  if (mime.rfind("text/html", 0) != 0 && accepts_brotli(req.get_header_value(kClientAcceptEncoding))) {
    res.set_header("Content-Encoding", "br");
    res.set_content(reinterpret_cast<const char*>(a->brotli), a->brotli_size, mime);
    return;
  }
  res.set_content(decompressed_asset(*a), mime);
}

// One command call: its JSON body to the dispatcher, one call at a time unless the command runs on a worker.
void serve_command_call(AppState& state, std::mutex& command_mutex, const httplib::Request& req,
                        httplib::Response& res) {
  Json input = Json::object();
  if (!req.body.empty()) {
    try {
      input = parse_json(req.body);
    } catch (const std::exception& e) {
      res.status = 400;
      res.set_content(dump_json(Json{{"error", std::string("Invalid JSON body: ") + e.what()}}), "application/json");
      return;
    }
  }
  std::string name = req.matches[1];
  Reply r;
  const CommandRecord* record = find_command_record(name);
  if (record && runs_on_worker(*record)) {
    r = dispatch(name, input, &state);  // already on a pooled thread
  } else {
    std::lock_guard lock(command_mutex);
    r = dispatch(name, input, &state);
  }
  res.set_content(answer_text(r), "application/json");
}

}  // namespace

int serve_page(int port) {
  std::shared_ptr<AppState> state;
  try {
    state = setup_app(resolve_data_dir(), StartupOptions{});
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 2;
  }
  const std::string token = random_hex(24);
  std::mutex command_mutex;  // commands run one at a time, as on the window's main thread
  std::atomic<int> served_port{0};

  ServeSettings settings;
  try {
    settings = load_serve_settings(state->data_dir);
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    shutdown_app(*state);
    return 2;
  }
  ConnectionLimits limits;
  limits.request_deadline = std::chrono::milliseconds(settings.request_deadline_ms);
  limits.idle_timeout = std::chrono::milliseconds(settings.idle_timeout_ms);

  GuardedServer server(limits,
                       [&](const RequestHead& head) { return gate_page_request(head, served_port.load(), token); });
  set_event_sink([&server](const std::string& name, const Json& payload) {
    server.publish_event(dump_json(Json{{"event", name}, {"payload", payload}}));
  });

  auto serve_asset = [&](const httplib::Request& req, httplib::Response& res) { serve_page_asset(token, req, res); };
  server.Get("/", serve_asset);
  server.Get(R"(/assets/.*)", serve_asset);
  server.Get(R"(/index\.html)", serve_asset);
  server.Post(R"(/ipc/([A-Za-z0-9_]+))", [&](const httplib::Request& req, httplib::Response& res) {
    serve_command_call(*state, command_mutex, req, res);
  });
  server.Get("/files",
             [&](const httplib::Request& req, httplib::Response& res) { serve_saved_file(*state, req, res); });
  // Any other path of the page's origin is answered with the page itself.
  server.Get(R"(/.*)", serve_asset);

  errno = 0;
  int bound = port > 0 ? (server.bind_to_port("127.0.0.1", port) ? port : -1) : server.bind_to_any_port("127.0.0.1");
  const int bind_error = errno;
  served_port = bound;
  if (bound <= 0) {
    if (port > 0 && bind_error == EADDRINUSE)
      std::cerr << "Port " << port << " is already in use\n";
    else
      std::cerr << "Cannot listen on 127.0.0.1" << (port > 0 ? ":" + std::to_string(port) : "") << "\n";
    shutdown_app(*state);
    return 1;
  }
  g_server = &server;
  std::signal(SIGINT, on_signal);
  std::signal(SIGTERM, on_signal);
  // The token is printed for the person who started the server, never logged.
  std::cout << serving_line(bound) << "?token=" << token << std::endl;
  LOG_INFO("[APP] Serving the page on http://127.0.0.1:{}/", bound);
  server.listen_after_bind();
  g_server = nullptr;
  set_event_sink(nullptr);
  server.close_connections();
  shutdown_app(*state);
  return 0;
}

}  // namespace plixa
