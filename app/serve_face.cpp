// `plixa-erp serve`: the page and the commands for a browser, on 127.0.0.1 only.
//   GET  /, /assets/...     the embedded assets (HTML carries the launch token in a meta tag)
//   POST /ipc/<command>     JSON body, JSON reply {"ok": value} or {"error": text}; header X-Plixa-Token required
//   GET  /events?token=...  server-sent events pushed by the back end
#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <iostream>

#include "app/embedded_assets.h"
#include "app/events.h"
#include "app/faces.h"
#include "app/ipc/command_names.h"
#include "app/ipc/dispatcher.h"
#include "app/startup.h"
#include "core/log.h"
#include "core/paths.h"
#include "core/util/ids.h"

namespace plixa {

namespace {

httplib::Server* g_server = nullptr;

void on_signal(int) {
  if (g_server) g_server->stop();
}

bool token_ok(const std::string& given, const std::string& token) {
  if (given.size() != token.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < token.size(); ++i) diff |= static_cast<unsigned char>(given[i] ^ token[i]);
  return diff == 0;
}

// Server-sent events: every connected stream gets every event.
struct EventHub {
  std::mutex mutex;
  std::condition_variable cv;
  std::deque<std::string> queue;
  uint64_t seq = 0;
};

// The one line that tells the caller (a user, the browser tests) where the page is.
std::string serving_line(int port) { return "Serving on http://127.0.0.1:" + std::to_string(port) + "/"; }

}  // namespace

int run_serve_face(int port) {
  std::shared_ptr<AppState> state;
  try {
    state = setup_app(resolve_data_dir(), StartupOptions{});
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 2;
  }
  const std::string token = random_hex(24);
  std::mutex command_mutex;  // commands run one at a time, as on the window's main thread

  auto hub = std::make_shared<EventHub>();
  set_event_sink([hub](const std::string& name, const Json& payload) {
    std::lock_guard lock(hub->mutex);
    hub->queue.push_back(dump_json(Json{{"event", name}, {"payload", payload}}));
    if (hub->queue.size() > 256) hub->queue.pop_front();
    ++hub->seq;
    hub->cv.notify_all();
  });

  httplib::Server server;
  server.set_payload_max_length(64 * 1024 * 1024);
  server.set_read_timeout(30, 0);
  server.set_write_timeout(30, 0);
  server.set_keep_alive_max_count(100);
  server.set_keep_alive_timeout(5);
  server.new_task_queue = [] { return new httplib::ThreadPool(8); };

  auto serve_asset = [&](const httplib::Request& req, httplib::Response& res) {
    const EmbeddedAsset* a = find_asset(req.path);
    if (!a) {
      LOG_DEBUG("[APP] No asset at {}; serving the page", req.path);
      a = find_asset("/index.html");
    }
    if (!a) {
      res.status = 404;
      return;
    }
    std::string body = decompress_asset(*a);
    std::string mime = a->mime;
    if (mime.rfind("text/html", 0) == 0) {
      std::string meta = "<meta name=\"plixa-token\" content=\"" + token + "\">";
      size_t head = body.find("<head>");
      body.insert(head == std::string::npos ? 0 : head + 6, meta);
      res.set_header("Content-Security-Policy", content_security_policy());
      res.set_header("Cache-Control", "no-store");
    }
    res.set_content(body, mime);
  };
  server.Get("/", serve_asset);
  server.Get(R"(/assets/.*)", serve_asset);
  server.Get(R"(/index\.html)", serve_asset);

  server.Post(R"(/ipc/([A-Za-z0-9_]+))", [&](const httplib::Request& req, httplib::Response& res) {
    if (!token_ok(req.get_header_value("X-Plixa-Token"), token)) {
      res.status = 403;
      res.set_content(dump_json(Json{{"error", "Missing or invalid launch token"}}), "application/json");
      return;
    }
    Json input = Json::object();
    if (!req.body.empty()) {
      try {
        input = Json::parse(req.body);
      } catch (const std::exception& e) {
        res.status = 400;
        res.set_content(dump_json(Json{{"error", std::string("Invalid JSON body: ") + e.what()}}), "application/json");
        return;
      }
    }
    std::string name = req.matches[1];
    Reply r;
    const CommandSpec* spec = command_table().find(name);
    if (spec && (spec->mode == Mode::Async || runs_on_worker(name))) {
      r = dispatch(name, input, state.get());  // already on a pooled thread
    } else {
      std::lock_guard lock(command_mutex);
      r = dispatch(name, input, state.get());
    }
    res.set_content(dump_json(r.ok ? Json{{"ok", r.value}} : Json{{"error", r.error}}), "application/json");
  });

  server.Get("/events", [&](const httplib::Request& req, httplib::Response& res) {
    if (!token_ok(req.get_param_value("token"), token)) {
      res.status = 403;
      return;
    }
    uint64_t seen;
    {
      std::lock_guard lock(hub->mutex);
      seen = hub->seq;
    }
    res.set_header("Cache-Control", "no-store");
    res.set_chunked_content_provider("text/event-stream", [hub, seen](size_t, httplib::DataSink& sink) mutable {
      std::unique_lock lock(hub->mutex);
      hub->cv.wait_for(lock, std::chrono::seconds(15), [&] { return hub->seq != seen; });
      if (hub->seq == seen) return sink.write(": keep-alive\n\n", 14);
      size_t fresh = static_cast<size_t>(std::min<uint64_t>(hub->seq - seen, hub->queue.size()));
      std::string out;
      for (size_t i = hub->queue.size() - fresh; i < hub->queue.size(); ++i) out += "data: " + hub->queue[i] + "\n\n";
      seen = hub->seq;
      lock.unlock();
      return sink.write(out.data(), out.size());
    });
  });

  // Any other path of the page's origin is answered with the page itself.
  server.Get(R"(/.*)", serve_asset);

  int bound = port > 0 ? (server.bind_to_port("127.0.0.1", port) ? port : -1) : server.bind_to_any_port("127.0.0.1");
  if (bound <= 0) {
    std::cerr << "Cannot listen on 127.0.0.1" << (port > 0 ? ":" + std::to_string(port) : "") << "\n";
    shutdown_app(*state);
    return 1;
  }
  g_server = &server;
  std::signal(SIGINT, on_signal);
  std::signal(SIGTERM, on_signal);
  std::cout << serving_line(bound) << std::endl;
  LOG_INFO("[APP] Serving the page on http://127.0.0.1:{}/", bound);
  server.listen_after_bind();
  g_server = nullptr;
  set_event_sink(nullptr);
  shutdown_app(*state);
  return 0;
}

}  // namespace plixa
