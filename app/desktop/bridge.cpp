// The command bridge between the page and the back end.
//   page -> back end: window.webkit.messageHandlers.plixa.postMessage(JSON.stringify({id, cmd, args}))
//   back end -> page: window.__PLIXA__.resolve(id, ok, value) with the result, or the error text when !ok;
//                     window.__PLIXA__.emit(name, payload) for events.
// Replies and events always reach the page on the main thread.
#include <glib.h>

#include <functional>

#include "app/desktop/desktop.h"
#include "app/events.h"
#include "app/ipc/dispatcher.h"
#include "app/ipc/worker_pool.h"
#include "core/platform/log.h"

namespace plixa::desktop {

namespace {

// A click on <a target="_blank"> to an http(s), mailto or tel address goes to the system's program and
// the page stays. It listens on the window, after the page's own handlers, and leaves alone a click
// that the page has handled already.
constexpr const char* kLinkScript = R"JS((function () {
  var next = 0;
  window.addEventListener("click", function (event) {
    if (event.defaultPrevented || !(event.target instanceof Element)) return;
    var anchor = event.target.closest("a");
    if (!anchor || anchor.target !== "_blank" || typeof anchor.href !== "string") return;
    var address = anchor.href;
    if (!/^(https?:\/\/|mailto:|tel:)/.test(address)) return;
    event.preventDefault();
    var handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.plixa;
    if (handler) handler.postMessage(JSON.stringify({ id: "link:" + (++next), cmd: "plugin:shell|open", args: { path: address } }));
  });
})();)JS";

gboolean run_posted(gpointer data) {
  std::unique_ptr<std::function<void()>> job(static_cast<std::function<void()>*>(data));
  (*job)();
  return G_SOURCE_REMOVE;
}

// Runs `job` on the main thread, from any thread, in the order posted.
void post_to_main(std::function<void()> job) { g_idle_add(run_posted, new std::function<void()>(std::move(job))); }

void evaluate(Desktop& d, const std::string& script) {
  if (d.view)
    webkit_web_view_evaluate_javascript(d.view, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
}

bool is_page_call(const Json& id) { return id.is_number(); }

// Safe from any thread: the reply is built here, delivered on the main thread.
void answer(Desktop& d, const Json& id, const Reply& reply) {
  std::string script = "window.__PLIXA__ && window.__PLIXA__.resolve(" + dump_json(id) + ", " +
                       (reply.ok ? "true" : "false") + ", " +
                       (reply.ok ? value_text(reply) : dump_json(Json(reply.error))) + ");";
  bool page_call = is_page_call(id);
  Desktop* desktop = &d;
  post_to_main([desktop, page_call, script = std::move(script)] {
    if (page_call) ++desktop->page_calls_answered;
    evaluate(*desktop, script);
  });
}

void on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  Desktop& d = *static_cast<Desktop*>(data);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) {
    LOG_WARN("[APP] Bridge message ignored: not a JSON text");
    return;
  }
  gchar* raw = jsc_value_to_string(value);
  std::string text = raw ? raw : "";
  g_free(raw);

  Json message;
  try {
    message = parse_json(text);
  } catch (const std::exception& e) {
    LOG_WARN("[APP] Bridge message ignored: {}", e.what());
    return;
  }
  if (!message.is_object() || !message.contains("id")) {
    LOG_WARN("[APP] Bridge message ignored: it has no id");
    return;
  }
  Json id = message["id"];
  if (!message.contains("cmd") || !message["cmd"].is_string()) {
    answer(d, id, Reply{false, nullptr, "Invalid bridge message: `cmd` must be a text"});
    return;
  }
  std::string cmd = message["cmd"].get<std::string>();
  Json args = message.contains("args") && !message["args"].is_null() ? message["args"] : Json::object();
  if (is_page_call(id) && !d.first_page_command) d.first_page_command = cmd;
  LOG_DEBUG("[APP] Bridge call {} id={}", cmd, dump_json(id));

  Desktop* desktop = &d;
  if (is_shell_op(cmd)) {
    if (shell_op_waits_on_network(cmd)) {
      // Off the main thread, so the window stays responsive; the answer is posted back.
      command_workers().post(
          [desktop, id, cmd, args] { answer(*desktop, id, run_shell_op(cmd, args, desktop->host)); });
    } else {
      answer(d, id, run_shell_op(cmd, args, d.host));
    }
    return;
  }
  dispatch_with_callback(cmd, args, d.state, [desktop, id](Reply reply) { answer(*desktop, id, reply); });
}

}  // namespace

void run_in_page(Desktop& d, std::string script) {
  Desktop* desktop = &d;
  post_to_main([desktop, script = std::move(script)] { evaluate(*desktop, script); });
}

void install_bridge(Desktop& d, WebKitUserContentManager* content) {
  g_signal_connect(content, "script-message-received::plixa", G_CALLBACK(on_message), &d);
  webkit_user_content_manager_register_script_message_handler(content, "plixa");

  WebKitUserScript* links = webkit_user_script_new(kLinkScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, links);
  webkit_user_script_unref(links);

  Desktop* desktop = &d;
  set_event_sink([desktop](const std::string& name, const Json& payload) {
    run_in_page(*desktop, "window.__PLIXA__ && window.__PLIXA__.emit(" + dump_json(Json(name)) + ", " +
                              dump_json(payload) + ");");
  });
}

void remove_bridge() { set_event_sink(nullptr); }

}  // namespace plixa::desktop
