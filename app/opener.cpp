/*
 * Hands files, folders and mail links to the desktop's opener and starts programs detached from
 * this one. Each start goes through launch, which uses start_program unless a test has put in a
 * launcher. An empty result says only that the program started; how it ended arrives later,
 * through the exit callback on a thread of its own. There a failed PDF gets a second chance in a
 * browser, and other failures are logged.
 */
#include "app/opener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "core/platform/log.h"
#include "core/util/utf8.h"

extern char** environ;

namespace plixa {

namespace fs = std::filesystem;

namespace {

// The desktop's open action for a file, a folder or a link.
constexpr const char* kOpener = "xdg-open";

LaunchFn g_launcher = nullptr;

// The browser attempts come through here as well, so a test launcher sees them too. An empty
// result means started, a text says why not.
std::optional<std::string> launch(const std::vector<std::string>& argv, ExitFn on_exit) {
  return g_launcher ? g_launcher(argv, std::move(on_exit)) : start_program(argv, std::move(on_exit));
}

// 1 to 4 are xdg-open's own exit codes; -1 is what start_program reports for a program that did
// not exit normally.
std::string exit_reason(const std::string& program, int status) {
  switch (status) {
    case -1:
      return program + " was stopped by a signal";
    case 1:
      return program + ": error in command line syntax";
    case 2:
      return program + ": the file to open does not exist";
    case 3:
      return program + ": a required tool could not be found";
    case 4:
      return program + ": the action failed";
    default:
      return fmt::format("{} exited with status {}", program, status);
  }
}

bool has_pdf_extension(const fs::path& p) {
  std::string ext = p.filename().extension().string();
  // Lowers ASCII letters only, independent of the locale: "Report.PDF" counts as a PDF.
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext == ".pdf";
}

// "file://" and the path, each byte outside the plain set percent-encoded; nullopt for a path that is not
// valid UTF-8.
std::optional<std::string> file_url(const fs::path& p) {
  std::string s = p.string();
  if (s.empty() || s.front() != '/' || to_valid_utf8(s) != s) return std::nullopt;
  std::string url = "file://";
  for (unsigned char c : s) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 std::strchr("/-._~!$&'()*+,;=:@[]", c) != nullptr;
    // strchr also finds the terminating zero, so a zero byte would pass for plain without the
    // second test. A space becomes %20, and "#", "?" and "%" are encoded too, since a URL gives
    // them a meaning of their own.
    if (plain && c != 0)
      url += static_cast<char>(c);
    else
      url += fmt::format("%{:02X}", c);
  }
  return url;
}

bool is_executable_file(const fs::path& p) {
  std::error_code ec;
  return p.is_absolute() && fs::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
}

std::optional<fs::path> find_program(const std::string& name) {
  if (name.empty()) return std::nullopt;
  // A name with a slash is taken as a path and never searched for in PATH.
  if (name.find('/') != std::string::npos) {
    if (is_executable_file(name)) return fs::path(name);
    return std::nullopt;
  }
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  size_t start = 0;
  // `<=` lets the last piece through: "a:b" is read at 0 and at 2, and the next start, 4, is past
  // the end.
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    // Empty entries are skipped, where a shell would take them for the current folder.
    if (!dir.empty() && is_executable_file(fs::path(dir) / name)) return fs::path(dir) / name;
    start = end + 1;
  }
  return std::nullopt;
}

// The user's chosen browser ($BROWSER, a list separated by ":"), then the usual browsers in a fixed order.
std::vector<fs::path> browser_candidates() {
  std::vector<fs::path> out;
  if (const char* chosen = std::getenv("BROWSER"); chosen && *chosen) {
    std::string list = chosen;
    size_t start = 0;
    while (start <= list.size()) {
      size_t end = list.find(':', start);
      if (end == std::string::npos) end = list.size();
      if (auto p = find_program(list.substr(start, end - start))) out.push_back(*p);
      start = end + 1;
    }
  }
  for (const char* name : {"brave-browser", "microsoft-edge", "google-chrome", "chromium", "firefox"})
    if (auto p = find_program(name)) out.push_back(*p);
  return out;
}

// Starts the first browser that starts on the PDF.
void open_pdf_in_browser(const fs::path& pdf, const std::string& desktop_failure) {
  auto url = file_url(pdf);
  // A browser that starts ends the search, and its exit is not watched. A path that has no URL
  // goes straight to the warning.
  if (url)
    for (const auto& browser : browser_candidates())
      if (!launch({browser.string(), *url}, nullptr)) return;
  LOG_WARN("[APP] Could not open {}: {}; no browser could be started either", to_valid_utf8(pdf.string()),
           desktop_failure);
}

}  // namespace

std::optional<std::string> start_program(const std::vector<std::string>& argv, ExitFn on_exit) {
  if (argv.empty()) return std::string("No program to start");
  std::vector<char*> args;
  // posix_spawnp wants char* without const; the pointers are valid only as long as argv's strings,
  // which outlive the call.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  // The program gets no terminal streams of ours (the call face prints its answer on standard output) and a
  // session of its own, so it outlives this process.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns its error number and does not report it through errno.
  if (rc != 0) return std::error_code(rc, std::system_category()).message();
  // Reaped on its own thread, so it never lingers as a zombie and nobody waits for it.
  std::thread([pid, on_exit = std::move(on_exit)] {
    int status = 0;
    // A signal may interrupt the wait; giving up then would leave the zombie behind and on_exit
    // uncalled.
    while (waitpid(pid, &status, 0) < 0)
      if (errno != EINTR) return;
    // Runs on the detached thread, so a callback must own what it uses and must not count on the
    // caller still being there.
    if (on_exit) on_exit(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  }).detach();
  return std::nullopt;
}

void set_launcher_for_tests(LaunchFn launcher) { g_launcher = launcher; }

std::optional<std::string> open_on_desktop(const fs::path& item) {
  // The item is captured by value, because this runs after open_on_desktop has returned.
  return launch({kOpener, item.string()}, [item](int status) {
    if (status == 0) return;
    std::string failure = exit_reason(kOpener, status);
    if (has_pdf_extension(item)) {
      open_pdf_in_browser(item, failure);
      return;
    }
    LOG_WARN("[APP] Could not open {}: {}", to_valid_utf8(item.string()), failure);
  });
}

std::optional<std::string> open_mail_link(const std::string& link) {
  return launch({kOpener, link}, [](int status) {
    // The link itself is not written to the log.
    if (status != 0) LOG_WARN("[APP] The mail program did not start: {}", exit_reason(kOpener, status));
  });
}

}  // namespace plixa
