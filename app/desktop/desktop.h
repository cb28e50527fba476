// The desktop face's parts: the window, the command bridge to the page, and the smoke check.
#pragma once
#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/shell_ops.h"
#include "core/util/json.h"

namespace plixa::desktop {

// The custom scheme the page is served from: "plixa://app/index.html".
inline constexpr const char* kScheme = "plixa";
inline constexpr const char* kPageAddress = "plixa://app/index.html";

struct Desktop {
  std::shared_ptr<AppState> state;
  std::vector<std::string> argv;  // as the program was started, for a restart
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;  // null once the window is gone
  ShellHost host;
  bool restart_requested = false;
  // The first command the page itself sent, and how many of its calls were answered (for the smoke check).
  std::optional<std::string> first_page_command;
  int page_calls_answered = 0;
};

// Registers the "plixa" message handler, the link-opening script and the event sink.
void install_bridge(Desktop& d, WebKitUserContentManager* content);
// Stops events from reaching the page (the window is going away).
void remove_bridge();
// Runs a script in the page on the main thread; callable from any thread.
void run_in_page(Desktop& d, std::string script);

// Makes `pick_files` and `choose_restore_backup` show the desktop's open-file dialogs.
void install_file_picker();

// PLIXA_SMOKE_EXIT_AFTER_MS set: after the page has loaded, check the bridge, print one line
// "PLIXA_SMOKE {json}" and close the window (or "PLIXA_SMOKE timeout" when the time runs out).
bool smoke_requested();
void start_smoke_check(Desktop& d);

}  // namespace plixa::desktop
