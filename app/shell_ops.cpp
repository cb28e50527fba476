/*
 * Runs the page's "plugin:" calls. A name is first looked up in a fixed permission table, then
 * matched to the few operations that exist here, which answer from constants or go through the
 * ShellHost the face supplies. Failures are thrown as exceptions inside and turned into a failed
 * Reply at one place, run_shell_op. The table grants more names than are carried out, so a granted
 * call can still be answered as not available.
 */
#include "app/shell_ops.h"

#include <map>
#include <regex>
#include <set>

#include "app/ipc/args.h"
#include "app/updater.h"
#include "core/platform/log.h"
#include "core/platform/paths.h"
#include "core/util/error.h"

namespace plixa {

namespace {

constexpr std::string_view kPrefix = "plugin:";

// The one grant of the main window for the page of the local origin. Everything else is refused.
const std::map<std::string, std::set<std::string>, std::less<>>& permission_set() {
  // Built once, at the first call. A new operation needs both an entry here and a branch in
  // run_shell_op: without the entry it is "not allowed", without the branch "not available".
  static const std::map<std::string, std::set<std::string>, std::less<>> grant = {
      {"app",
       {"version", "name", "identifier", "bundle_type", "shell_version", "register_listener", "remove_listener"}},
      {"event", {"listen", "unlisten", "emit", "emit_to"}},
      {"image", {"new", "from_bytes", "from_path", "rgba", "size"}},
      {"menu",
       {"new", "items", "get", "append", "prepend", "insert", "remove", "popup", "text", "set_text", "is_enabled",
        "set_enabled", "is_checked", "set_checked", "set_icon", "set_accelerator", "set_as_window_menu",
        "set_as_app_menu"}},
      {"path", {"resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename", "is_absolute"}},
      {"resources", {"close"}},
      {"tray", {"new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_title", "set_tooltip", "set_visible"}},
      {"webview", {"get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools"}},
      {"window",
       {"inner_position",
        "outer_position",
        "inner_size",
        "outer_size",
        "current_monitor",
        "primary_monitor",
        "monitor_from_point",
        "available_monitors",
        "cursor_position",
        "scale_factor",
        "theme",
        "title",
        "is_visible",
        "is_focused",
        "is_enabled",
        "is_decorated",
        "is_resizable",
        "is_maximizable",
        "is_minimizable",
        "is_closable",
        "is_maximized",
        "is_minimized",
        "is_fullscreen",
        "is_always_on_top",
        "internal_toggle_maximize"}},
      {"updater", {"check", "download", "install", "download_and_install"}},
      {"process", {"restart"}},
      {"shell", {"open"}},
  };
  return grant;
}

// "plugin:shell|open" -> {"shell", "open"}; false when the name is not in that form.
bool split_name(const std::string& name, std::string& service, std::string& operation) {
  // Only the first '|' after the prefix splits. "plugin:app|" and "plugin:|version" leave one half
  // empty and fail; in "plugin:a|b|c" the operation is "b|c".
  if (name.compare(0, kPrefix.size(), kPrefix) != 0) return false;
  size_t bar = name.find('|', kPrefix.size());
  if (bar == std::string::npos) return false;
  service = name.substr(kPrefix.size(), bar - kPrefix.size());
  operation = name.substr(bar + 1);
  return !service.empty() && !operation.empty();
}

Json open_address(const std::string& name, const Json& args, const ShellHost& host) {
  // Args throws when "path" is missing or not a text. The address rule comes before the test for a
  // host function, so a refused address gets the same answer in every face.
  std::string path = Args(name, args).text("path");
  if (!may_open_address(path)) {
    LOG_WARN("[APP] Refused to open an address outside http, https, mailto and tel");
    throw Error("Not allowed to open path " + path);
  }
  // An empty std::function would throw bad_function_call, whose text would tell the page nothing
  // about the operation.
  if (!host.open_address) throw Error(name + " is not available");
  host.open_address(path);
  return nullptr;
}

Json restart(const std::string& name, const ShellHost& host) {
  if (!host.restart) throw Error(name + " is not available");
  LOG_INFO("[APP] Restart requested by the page");
  host.restart();
  return nullptr;
}

Json run_updater(const std::string& name, const Json& args, const ShellHost& host) {
  if (!host.updater) throw Error(name + " is not available");
  if (name == "plugin:updater|check") return run_updater_check(*host.updater, args);
  if (name == "plugin:updater|download_and_install") return run_updater_download_and_install(*host.updater, args);
  throw Error(name + " is not available");  // download and install apart: the page uses them together
}

}  // namespace

// rfind with position 0 matches only at the start of the name. It looks at the prefix alone, so it
// is true for ungranted updater names too; run_shell_op tests the grant before it relies on this.
bool shell_op_waits_on_network(const std::string& name) { return name.rfind("plugin:updater|", 0) == 0; }

bool is_shell_op(const std::string& name) { return name.compare(0, kPrefix.size(), kPrefix) == 0; }

bool is_granted(const std::string& name) {
  std::string service, operation;
  if (!split_name(name, service, operation)) return false;
  auto it = permission_set().find(service);
  return it != permission_set().end() && it->second.count(operation) > 0;
}

bool may_open_address(const std::string& address) {
  static const std::regex pattern(R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)");
  return std::regex_search(address, pattern);
}

Reply run_shell_op(const std::string& name, const Json& args, const ShellHost& host) {
  Reply reply;
  try {
    // Must stay ahead of the branches, since the helpers below do not test the grant themselves.
    if (!is_granted(name)) throw Error(name + " not allowed");
    if (name == "plugin:app|version") {
      reply.value = kAppVersion;
    } else if (name == "plugin:app|name") {
      reply.value = kProductName;
    } else if (name == "plugin:app|identifier") {
      reply.value = kAppIdentifier;
    } else if (name == "plugin:shell|open") {
      reply.value = open_address(name, args, host);
    } else if (shell_op_waits_on_network(name)) {
      reply.value = run_updater(name, args, host);
    } else if (name == "plugin:process|restart") {
      reply.value = restart(name, host);
    } else {
      // Reached by granted names without a branch, such as "plugin:window|title".
      throw Error(name + " is not available");
    }
    reply.ok = true;
  } catch (const std::exception& e) {
    // Whatever the operation or the host throws as a std::exception becomes the reply's error
    // text, so the caller needs no handler for it.
    reply.ok = false;
    reply.value = nullptr;
    reply.error = e.what();
  }
  return reply;
}

}  // namespace plixa
