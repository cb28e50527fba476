// The window's smoke check, inert unless PLIXA_SMOKE_EXIT_AFTER_MS is set (the test of the real window
// under Xvfb sets it). After the page has loaded it goes through the bridge as the page does, prints
// "PLIXA_SMOKE {json}" and closes the window; PLIXA_SMOKE_SCREENSHOT names a PNG file of the window;
// PLIXA_SMOKE_RESTART=1 restarts the program once, through the page's restart operation, before checking.
#include <gtk/gtk.h>

#include <cstdlib>
#include <iostream>
#include <thread>

#include "app/desktop/desktop.h"
#include "app/events.h"
#include "core/platform/log.h"

namespace plixa::desktop {

namespace {

// Two bodies of async functions run in the page. The first puts itself in front of window.__PLIXA__ so
// that the check's own answers and event come back to it while the page's still reach the page's host;
// the second, run after the back end has sent an event, makes the calls.
constexpr const char* kPrepare = R"JS(
let page = window.__PLIXA__ || { resolve() {}, emit() {} };
const smoke = (window.__plixaSmoke = { waiting: new Map(), next: 0 });
smoke.event = new Promise((resolve) => { smoke.eventArrived = resolve; });
const host = {
  resolve(id, ok, value) {
    const done = smoke.waiting.get(id);
    if (done) { smoke.waiting.delete(id); done({ ok, value }); } else page.resolve(id, ok, value);
  },
  emit(name, payload) { if (name === "plixa-smoke") smoke.eventArrived(payload); page.emit(name, payload); },
};
// The page's script may set its own host later than this runs; it is kept behind ours.
Object.defineProperty(window, "__PLIXA__", { configurable: true, get: () => host, set: (h) => { page = h; } });
return "ready";
)JS";

constexpr const char* kCheck = R"JS(
const smoke = window.__plixaSmoke;
const call = (cmd, args) => new Promise((resolve) => {
  const id = "smoke:" + (++smoke.next);
  smoke.waiting.set(id, resolve);
  window.webkit.messageHandlers.plixa.postMessage(JSON.stringify({ id, cmd, args }));
});
const runsBefore = localStorage.getItem("plixa-smoke-runs");
localStorage.setItem("plixa-smoke-runs", String(Number(runsBefore || 0) + 1));
if (restartOnce && runsBefore === null) {
  call("plugin:process|restart", {});
  return await (smoke.never = new Promise(() => {}));  // this run ends in the restart
}
const version = await call("plugin:app|version", {});
const unknown = await call("smoke_no_such_command", {});
const refused = await call("plugin:process|exit", {});
const badOpen = await call("plugin:shell|open", { path: "file:///etc/passwd" });
const link = document.createElement("a");
link.href = "https://example.com/plixa-smoke?from=link";
link.target = "_blank";
link.textContent = "smoke";
document.body.appendChild(link);
link.click();
link.remove();
let evalRefused = false;
try { (0, eval)("1"); } catch (e) { evalRefused = true; }
return JSON.stringify({
  title: document.title, address: location.href, runsBefore, version, unknown, refused, badOpen,
  event: await smoke.event, evalRefused,
});
)JS";

constexpr const char* kExitVariable = "PLIXA_SMOKE_EXIT_AFTER_MS";

void finish(Desktop& d, const std::string& line) {
  static bool finished = false;
  if (finished) return;
  finished = true;
  if (const char* shot = std::getenv("PLIXA_SMOKE_SCREENSHOT"); shot && *shot && d.window) {
    GdkWindow* w = gtk_widget_get_window(d.window);
    GdkPixbuf* pixels = gdk_pixbuf_get_from_window(w, 0, 0, gdk_window_get_width(w), gdk_window_get_height(w));
    if (pixels) {
      gdk_pixbuf_save(pixels, shot, "png", nullptr, nullptr);
      g_object_unref(pixels);
    }
  }
  std::cout << "PLIXA_SMOKE " << line << std::endl;
  if (d.window) gtk_window_close(GTK_WINDOW(d.window));
}

struct CheckDone {
  Desktop* desktop;
  std::string line;
};

gboolean finish_later(gpointer data) {
  std::unique_ptr<CheckDone> done(static_cast<CheckDone*>(data));
  finish(*done->desktop, done->line);
  return G_SOURCE_REMOVE;
}

// The text a page function returned, or its failure.
Json page_result(GObject* view, GAsyncResult* result) {
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  Json out;
  if (value && jsc_value_is_string(value)) {
    gchar* text = jsc_value_to_string(value);
    out = Json(std::string(text));
    g_free(text);
  } else {
    out = Json{{"error", error ? error->message : "the check returned no text"}};
  }
  if (error) g_error_free(error);
  if (value) g_object_unref(value);
  return out;
}

void run_page_function(Desktop& d, const std::string& body, GAsyncReadyCallback done) {
  webkit_web_view_call_async_javascript_function(d.view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr, done,
                                                 &d);
}

void on_checked(GObject* view, GAsyncResult* result, gpointer data) {
  auto* d = static_cast<Desktop*>(data);
  Json returned = page_result(view, result);
  LOG_DEBUG("[APP] Smoke check done");
  Json report = returned.is_string() ? Json::parse(returned.get<std::string>(), nullptr, false) : returned;
  report["first_page_command"] = opt_json(d->first_page_command);
  report["page_calls_answered"] = d->page_calls_answered;
  // A moment for the page to paint before the screenshot.
  g_timeout_add(300, finish_later, new CheckDone{d, dump_json(report)});
}

gboolean run_check(gpointer data) {
  auto* d = static_cast<Desktop*>(data);
  const char* restart = std::getenv("PLIXA_SMOKE_RESTART");
  std::string body = std::string("const restartOnce = ") + (restart && std::string(restart) == "1" ? "true" : "false") +
                     ";\n" + kCheck;
  if (d->view) run_page_function(*d, body, on_checked);
  return G_SOURCE_REMOVE;
}

void on_prepared(GObject* view, GAsyncResult* result, gpointer data) {
  Json returned = page_result(view, result);
  LOG_DEBUG("[APP] Smoke check prepared: {}", dump_json(returned));
  if (returned != "ready") {
    finish(*static_cast<Desktop*>(data), dump_json(returned));
    return;
  }
  // An event from another thread, as the chain scheduler sends them; the check runs after it is delivered.
  std::thread([] { emit_event("plixa-smoke", Json{{"from", "worker"}}); }).join();
  g_idle_add(run_check, data);
}

gboolean on_timeout(gpointer data) {
  finish(*static_cast<Desktop*>(data), "timeout");
  return G_SOURCE_REMOVE;
}

}  // namespace

bool smoke_requested() {
  const char* v = std::getenv(kExitVariable);
  return v && *v;
}

void start_smoke_check(Desktop& d) {
  int ms = std::atoi(std::getenv(kExitVariable));
  g_timeout_add(static_cast<guint>(ms > 0 ? ms : 10000), on_timeout, &d);
  LOG_INFO("[APP] Smoke check of the window started");
  run_page_function(d, kPrepare, on_prepared);
}

}  // namespace plixa::desktop
