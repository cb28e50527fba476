// The desktop face: a GTK window hosting the page in a WebKit web view.
#include <gio/gio.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "app/desktop/desktop.h"
#include "app/embedded_assets.h"
#include "app/file_picker.h"
#include "app/startup.h"
#include "app/updater.h"
#include "core/platform/log.h"
#include "core/platform/paths.h"
#include "core/util/error.h"

namespace plixa::desktop {

namespace {

// Every request of the page's origin: one of its assets, anything else answered with the page.
void serve_asset(WebKitURISchemeRequest* request, gpointer) {
  const char* requested = webkit_uri_scheme_request_get_path(request);
  // WebKit may hand over no path or an empty one; both become "/", which find_asset turns into the
  // page itself.
  std::string path = requested && *requested ? requested : "/";
  const EmbeddedAsset* asset = find_asset(path);
  if (!asset) {
    LOG_INFO("[APP] No asset at {}; serving /index.html", path);
    asset = find_asset("/index.html");
  }
  if (!asset) {
    // The request is finished with an error, never left unanswered. Finishing it doesn't take over
    // the GError, so it is freed here.
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "The page is missing from this build");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  std::string body = decompress_asset(*asset);
  std::string content_type = asset->mime;
  // The response's content type goes without parameters: "text/html; charset=utf-8" becomes
  // "text/html". With no ';' the find gives npos and substr keeps the whole text.
  std::string mime = content_type.substr(0, content_type.find(';'));

  // g_bytes_new copies the body, so WebKit can go on reading the stream after this function has
  // returned and the string is gone.
  GBytes* bytes = g_bytes_new(body.data(), body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(body.size()));
  webkit_uri_scheme_response_set_content_type(response, mime.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", content_type.c_str());
  // The test is on the asset actually served, so the page sent in place of an unknown path carries
  // the policy too.
  if (mime == "text/html")
    soup_message_headers_append(headers, "Content-Security-Policy", content_security_policy().c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  // Response, stream and bytes each hold a reference to the next, so dropping the local ones frees
  // nothing still in use.
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// The system's default program for the address; GIO starts it with an argument list, never a shell.
void open_with_system(const std::string& address) {
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(address.c_str(), nullptr, &error)) {
    std::string why = error ? error->message : "no program is registered for it";
    if (error) g_error_free(error);
    LOG_WARN("[APP] Opening an address failed: {}", why);
    throw Error("Failed to open " + address + ": " + why);
  }
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // WebKit sends this signal for several stages of each load, and again for later loads. The flag
  // outlives the call, so the check starts at most once in the process, on the first finished
  // load.
  static bool checked = false;
  if (event == WEBKIT_LOAD_FINISHED && !checked && smoke_requested()) {
    checked = true;
    start_smoke_check(*static_cast<Desktop*>(data));
  }
}

// Runs when GTK destroys the window. The pointers are cleared first, so code that tests them, such
// as the restart callback, finds null and not a dead widget; then gtk_main returns in
// plixa_window_main.
void on_destroy(GtkWidget*, gpointer data) {
  auto* d = static_cast<Desktop*>(data);
  d->view = nullptr;
  d->window = nullptr;
  gtk_main_quit();
}

// The web view: the page's own scheme, browser storage kept under the data folder, no developer tools.
WebKitWebView* make_view(Desktop& d) {
  // Reads the data folder from d.state, so the start-up must have succeeded before the view is
  // made.
  std::string storage = (d.state->data_dir / "webview").string();
  WebKitWebsiteDataManager* data =
      webkit_website_data_manager_new("base-data-directory", (storage + "/data").c_str(), "base-cache-directory",
                                      (storage + "/cache").c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  webkit_web_context_register_uri_scheme(context, kScheme, serve_asset, &d, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // The bridge goes into the content manager before the view exists, so it is in place before the
  // first page load.
  install_bridge(d, content);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);

  // Built through g_object_new because the context and the content manager can only be given at
  // construction.
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                            content, "settings", settings, nullptr));
  g_object_unref(settings);
  g_object_unref(content);
  g_object_unref(context);  // the view holds it
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &d);
  return view;
}

}  // namespace

}  // namespace plixa::desktop

// The module's one entry point, looked up by the executable when it opens the window.
extern "C" __attribute__((visibility("default"))) int plixa_window_main(int argc, char** argv) {
  using namespace plixa;
  using namespace plixa::desktop;
  // The signal handlers and the restart callback keep a plain pointer or reference to this object.
  // It stays on this stack frame until the main loop has ended.
  Desktop d;
  // Copied before gtk_init_check, which may take the options it knows out of argv; a restart then
  // passes on the full original list.
  d.argv.assign(argv, argv + argc);
  if (!gtk_init_check(&argc, &argv)) {
    std::cerr << "Cannot open a display for the window; use `plixa-erp serve` instead.\n";
    return 1;
  }
  try {
    // Start-up comes after the display check, so without a display no state is set up. A failure
    // here answers 101, a missing display 1.
    d.state = setup_app(resolve_data_dir(), StartupOptions{});
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 101;
  }
  install_file_picker();
  d.host.open_address = open_with_system;
  d.host.updater = std::make_shared<Updater>(build_updater_settings(d.state->data_dir));
  // Only asks for the restart: the flag is set, then closing the window leads through on_destroy
  // to the end of gtk_main, and the code after it reads the flag. With the window already gone,
  // just the flag is set.
  d.host.restart = [&d] {
    d.restart_requested = true;
    if (d.window) gtk_window_close(GTK_WINDOW(d.window));
  };

  d.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(d.window), kProductName);
  gtk_window_set_default_size(GTK_WINDOW(d.window), 1400, 900);
  gtk_window_set_resizable(GTK_WINDOW(d.window), TRUE);
  g_signal_connect(d.window, "destroy", G_CALLBACK(on_destroy), &d);

  d.view = make_view(d);
  gtk_container_add(GTK_CONTAINER(d.window), GTK_WIDGET(d.view));
  webkit_web_view_load_uri(d.view, kPageAddress);
  gtk_widget_show_all(d.window);
  LOG_INFO("[APP] Window opened");

  // Blocks until on_destroy calls gtk_main_quit; everything below runs with the window already
  // destroyed.
  gtk_main();

  // Taken down in the reverse order of setting up: the bridge and the dialog go before the state
  // is shut down and released.
  remove_bridge();
  set_file_picker(nullptr);
  shutdown_app(*d.state);
  d.state.reset();
  if (!d.restart_requested) return 0;

  LOG_INFO("[APP] Restarting");
  // execv wants a null-terminated array of writable strings. The pointers lead into d.argv, which
  // must stay unchanged until the call; two arguments make three entries.
  std::vector<char*> args;
  for (auto& a : d.argv) args.push_back(a.data());
  args.push_back(nullptr);
  // On success this never returns and no destructor runs, which is why the state was shut down and
  // released above. Reaching the next line means the call failed, and errno still holds the
  // reason.
  execv("/proc/self/exe", args.data());
  std::cerr << "Restart failed: " << std::strerror(errno) << "\n";
  return 1;
}
