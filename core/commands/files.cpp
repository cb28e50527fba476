/*
 * Saves exported bytes under the application's folders and hands saved items to the desktop to
 * open. A save cleans the file name, picks a folder by kind, checks that the target stays in that
 * folder and then swaps the file in through a temporary sibling. An open sends a "mailto:" link
 * straight on, while a path is first resolved against the data root and then the PDF root. A PDF
 * that the desktop's opener fails on goes to a list of browsers. Both ways of opening pass through
 * one process-wide launcher pointer, read without a lock, so replace it before other threads start
 * launching.
 */
#include "core/commands/files.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <system_error>
#include <thread>

#include <fmt/format.h>
#include <locale.h>

#include "core/util/error.h"
#include "core/util/ids.h"
#include "core/util/utf8.h"

extern char** environ;

namespace plixa {

namespace fs = std::filesystem;

namespace {

std::string os_message(int err) { return std::error_code(err, std::system_category()).message(); }

// ---- the platform's launch call ----

// Reaps a child that is left to run on its own, so it never lingers as a zombie.
void reap_later(pid_t pid) {
  // The pid is captured by value because the detached thread outlives this call. The loop repeats
  // a wait cut short by a signal, which would otherwise leave the child unreaped.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

// Turns a wait status into a message. The signal case comes first because the exit code has
// meaning only for a normal exit. The texts for 1 to 4 follow xdg-open's exit codes, so 3 reads
// "xdg-open: a required tool could not be found".
std::string exit_reason(const std::string& program, int status) {
  if (WIFSIGNALED(status)) return fmt::format("{} was stopped by signal {}", program, WTERMSIG(status));
  switch (int code = WEXITSTATUS(status)) {
    case 1: return program + ": error in command line syntax";
    case 2: return program + ": the file to open does not exist";
    case 3: return program + ": a required tool could not be found";
    case 4: return program + ": the action failed";
    default: return fmt::format("{} exited with status {}", program, code);
  }
}

std::optional<std::string> spawn_program(const std::vector<std::string>& argv, bool wait_for_handover) {
  if (argv.empty()) return std::string("No program to start");
  // These pointers borrow the strings in `argv`, which must stay unchanged until the spawn call
  // returns. The closing null marks the end of the list for that call.
  std::vector<char*> args;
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
  // The spawn call returns its error number instead of setting errno, so `rc` itself goes to
  // `os_message`.
  int rc = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return os_message(rc);
  // The caller learns just that the program started. A later bad exit is collected by the reaper
  // and not reported.
  if (!wait_for_handover) {
    reap_later(pid);
    return std::nullopt;
  }
  // An opener hands the item over and exits; one that stays (it became the viewer itself) has handed over too.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Polls every 20 ms for at most 10 seconds. The steady clock keeps a change of the system time
  // from stretching or cutting the wait.
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      // Exit status 0 is the one ending that counts as success; another status or a signal becomes
      // the reason returned.
      if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return std::nullopt;
      return exit_reason(argv[0], status);
    }
    // A wait that fails for another reason, such as a child already collected elsewhere, leaves
    // the outcome unknown, and this is taken as handed over.
    if (done < 0 && errno != EINTR) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Still running at the deadline counts as success, but someone must still collect the child when
  // it ends.
  reap_later(pid);
  return std::nullopt;
}

// Null selects `spawn_program`; see `launch`.
LaunchFn g_launcher = nullptr;

std::optional<std::string> launch(const std::vector<std::string>& argv, bool wait_for_handover) {
  return g_launcher ? g_launcher(argv, wait_for_handover) : spawn_program(argv, wait_for_handover);
}

// The desktop's open action for a file, a folder or a link.
constexpr const char* kOpener = "xdg-open";

// ---- file names ----

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// The size test covers the dot and three letters. Folding just A to Z keeps the result independent
// of the locale, so "A.PDF" matches, while a file named exactly ".pdf" has no extension and does
// not.
bool has_pdf_extension(const fs::path& p) {
  std::string ext = p.filename().extension().string();
  if (ext.size() != 4) return false;
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext == ".pdf";
}

// ---- the browser fallback for PDFs ----

// "file://" and the path, each component percent-encoded; nullopt when a component is not valid UTF-8.
std::optional<std::string> file_url(const fs::path& p) {
  std::string s = p.string();
  if (s.empty() || s.front() != '/' || to_valid_utf8(s) != s) return std::nullopt;
  std::string url = "file://";
  // Encoding goes byte by byte, so a space becomes %20 and "é" becomes %C3%A9. "%", "#" and "?"
  // are not in the plain set, because a browser would read them as an escape, a fragment or a
  // query.
  for (unsigned char c : s) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 std::strchr("/-._~!$&'()*+,;=:@[]", c) != nullptr;
    // `strchr` also matches the zero that ends its set, so a zero byte would pass as plain without
    // the second test.
    if (plain && c != 0)
      url += static_cast<char>(c);
    else
      url += fmt::format("%{:02X}", c);
  }
  return url;
}

bool is_executable_file(const fs::path& p) {
  std::error_code ec;
  // Requiring an absolute path means that relative PATH entries find nothing, whatever the working
  // directory is. The error code overload makes a missing file a plain false instead of an
  // exception.
  return p.is_absolute() && fs::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
}

std::optional<fs::path> find_program(const std::string& name) {
  if (name.empty()) return std::nullopt;
  // A name with a slash is taken as a path and not searched for, so it has to be absolute to pass
  // the check.
  if (name.find('/') != std::string::npos) {
    if (is_executable_file(name)) return fs::path(name);
    return std::nullopt;
  }
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  size_t start = 0;
  // `start` moves past each colon, so after the last entry it is size + 1 and the loop ends. An
  // unset PATH gives one empty entry, which is skipped.
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    if (!dir.empty() && is_executable_file(fs::path(dir) / name)) return fs::path(dir) / name;
    start = end + 1;
  }
  return std::nullopt;
}

// The user's chosen browser ($BROWSER, a list separated by ":"), then the usual browsers in a fixed order.
std::vector<fs::path> browser_candidates() {
  std::vector<fs::path> out;
  // Each entry is looked up whole, as a program name without arguments. Entries that are not found
  // are dropped, and a browser that is also in the fixed list appears twice, which merely repeats
  // a failed attempt.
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

// Starts a browser on the PDF; nullopt when one started, else the error to report.
std::optional<std::string> open_pdf_in_browser(const fs::path& resolved, const std::string& shell_error) {
  auto url = file_url(resolved);
  if (!url) return std::string("Invalid PDF path");
  // The launch does not wait, so the next browser is tried just when one cannot be started, not
  // when it later exits with an error. If none starts, the caller gets the desktop's own error
  // back.
  for (const auto& browser : browser_candidates())
    if (!launch({browser.string(), *url}, false)) return std::nullopt;
  return shell_error;
}

}  // namespace

void set_launcher_for_tests(LaunchFn launcher) { g_launcher = launcher; }

std::optional<std::string> open_with_desktop(const fs::path& item) { return launch({kOpener, item.string()}, true); }

fs::path resolve_export_dir(const fs::path& base, ExportKind kind) {
  std::string error;
  auto dir = export_folder(base, kind, &error);
  if (!dir) throw Error(error);
  return *dir;
}

void write_file_replacing(const fs::path& target, std::string_view bytes) {
  // The temporary file sits beside the target because a rename works only within one file system.
  fs::path temp = target.parent_path() / (".partial-" + random_hex(8));
  // O_EXCL fails on an existing name, links included, instead of writing through it. O_CLOEXEC
  // keeps the descriptor out of programs launched meanwhile.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) throw Error(os_message(errno));
  // `err` is read from errno before the lambda runs, so the close and unlink inside cannot change
  // the error that is reported.
  auto fail = [&](int err) {
    ::close(fd);
    ::unlink(temp.c_str());
    throw Error(os_message(err));
  };
  size_t done = 0;
  // One write may take fewer bytes than asked, so `done` tracks the position. Empty input skips
  // the loop and produces an empty file.
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    done += static_cast<size_t>(n);
  }
  // The data must reach the disk before the rename; otherwise a crash could leave the final name
  // on incomplete contents.
  if (::fsync(fd) != 0) fail(errno);
  // This path does not use `fail`, which would close the descriptor a second time.
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(temp.c_str());
    throw Error(os_message(err));
  }
  // The rename replaces an earlier file in one step, so a reader sees either the old contents or
  // the new.
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    int err = errno;
    ::unlink(temp.c_str());
    throw Error(os_message(err));
  }
}

std::string path_to_text(const fs::path& path) { return to_valid_utf8(path.string()); }

// Both slash styles end a folder part, so a path from either platform loses its folders:
// "C:\docs\Inv #7.pdf" becomes "Inv 7.pdf". Characters outside the allowed set are dropped, not
// replaced, so two different inputs can give the same name.
std::string clean_export_file_name(const std::string& filename) {
  size_t cut = filename.find_last_of("/\\");
  std::string_view last = cut == std::string::npos ? std::string_view(filename)
                                                   : std::string_view(filename).substr(cut + 1);
  std::string cleaned;
  for (size_t i = 0; i < last.size();) {
    char32_t c = next_code_point(last, i);
    // Tested before the filter below, so that a control character refuses the name instead of
    // quietly vanishing from it.
    if (is_control(c)) throw Error("Invalid filename");
    if (c == ' ' || c == '-' || c == '.' || c == '_' || (c != kReplacementChar && is_unicode_alphanumeric(c)))
      append_utf8(cleaned, c);
  }
  size_t first = cleaned.find_first_not_of(' ');
  if (first == std::string::npos) throw Error("Invalid filename");
  cleaned = cleaned.substr(first, cleaned.find_last_not_of(' ') - first + 1);
  // Checked after trimming, so " .x" is refused too, and the names "." and ".." cannot get
  // through.
  if (cleaned.front() == '.') throw Error("Invalid filename");
  return cleaned;
}

std::string save_export_file(const FileRoots& roots, const std::vector<uint8_t>& data, const std::string& filename,
                             const std::optional<std::string>& kind_name) {
  std::string name = clean_export_file_name(filename);

  // The folder always comes from the fixed table of kinds: an exact kind name, else the file name decides.
  std::optional<ExportKind> kind = kind_name ? export_kind_from_name(*kind_name) : std::nullopt;
  // A kind name that is not recognised is treated like a missing one: the file name decides, and
  // Misc takes the rest.
  if (!kind) kind = classify_legacy_export(name);
  if (!kind) kind = ExportKind::Misc;

  fs::path folder;
  // PDF kinds go to the separate PDF root when one is set; without it they share the data root
  // with the other kinds.
  if (is_pdf_kind(*kind) && roots.pdf_dir) {
    std::string error;
    auto dir = export_folder(*roots.pdf_dir, *kind, &error);
    if (!dir) throw Error("Cannot create the PDF export folder: " + error);
    folder = *dir;
  } else {
    folder = resolve_export_dir(roots.data_dir, *kind);
  }
  fs::path target = folder / name;

  // Refuse a target that is a link leading out of the folder.
  std::error_code ec;
  fs::path canonical_folder = fs::canonical(folder, ec);
  if (ec) throw Error("Invalid export path");
  fs::path resolved;
  // An existing target is followed to its real location. A missing one has no canonical form, so
  // its name is joined to the canonical folder.
  if (fs::exists(target, ec)) {
    resolved = fs::canonical(target, ec);
    if (ec) throw Error("Invalid export path");
  } else {
    resolved = canonical_folder / name;
  }
  // Being the folder itself is refused separately, since a link could resolve to exactly that.
  if (!path_is_inside(resolved, canonical_folder) || resolved == canonical_folder) throw Error("Invalid export path");

  try {
    write_file_replacing(target, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
  } catch (const Error&) {
    // The caller gets a fixed text here, and the system's own message is dropped.
    throw Error("Failed to write export file");
  }
  return path_to_text(target);
}

fs::path resolve_openable_path(const fs::path& root, const std::string& path) {
  std::error_code ec;
  fs::path canonical_root = fs::canonical(root, ec);
  if (ec) throw Error("Application data directory is unavailable");
  // An empty path is kept away from `canonical` and refused below with the same message as a
  // missing file.
  fs::path canonical = path.empty() ? fs::path() : fs::canonical(fs::path(path), ec);
  if (path.empty() || ec) throw Error("The saved file could not be found. Generate it again before opening.");
  // Both sides are canonical, so ".." parts and links are already resolved when the two are
  // compared.
  if (!path_is_inside(canonical, canonical_root))
    throw Error("Cannot open files outside the application data directory");
  std::string text = canonical.string();
  if (simplify_verbatim_path(text)) return fs::path(text.substr(4));
  return canonical;
}

bool simplify_verbatim_path(const std::string& path) {
  // Only the form \\?\C:\... qualifies.
  if (path.size() < 7 || path.compare(0, 4, "\\\\?\\") != 0) return false;
  char drive = path[4];
  bool letter = (drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z');
  if (!letter || path[5] != ':' || path[6] != '\\') return false;
  // Windows counts path length in UTF-16 units, so the path is converted to measure it. A
  // character above U+FFFF takes two: U+1F600 becomes D83D DE00.
  std::u16string wide;
  for (size_t i = 0; i < path.size();) {
    char32_t c = next_code_point(path, i);
    if (c >= 0x10000) {
      wide += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      wide += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      wide += static_cast<char16_t>(c);
    }
  }
  // The count covers the whole path, the four-character prefix included.
  if (wide.size() > 260) return false;
  // Windows treats these as device names, so without the prefix such a path would no longer mean a
  // file.
  static const char* reserved[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4",
                                   "COM5", "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3",
                                   "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9", "CONIN$", "CONOUT$"};
  // Components after "\\?\C:\".
  std::string rest = path.substr(7);
  size_t start = 0;
  while (start < rest.size()) {
    size_t end = rest.find('\\', start);
    if (end == std::string::npos) end = rest.size();
    std::string comp = rest.substr(start, end - start);
    start = end + 1;
    // Without the prefix Windows normalises a path, which would collapse these parts and, in the
    // next test, strip trailing spaces and dots. A single trailing backslash is accepted because
    // the loop ends before an empty last part.
    if (comp.empty() || comp == "." || comp == "..") return false;
    if (comp.back() == ' ' || comp.back() == '.') return false;
    size_t units = 0;
    for (size_t i = 0; i < comp.size();) {
      char32_t c = next_code_point(comp, i);
      // Characters beyond ASCII are looked up as 1, which is not in the set, so they pass.
      if (c == kReplacementChar || c < 0x20 || std::strchr("<>:\"/|?*", static_cast<int>(c < 0x80 ? c : 1)))
        return false;
      units += c >= 0x10000 ? 2 : 1;
    }
    if (units > 255) return false;
    // A device name counts even with an extension or in lower case: "nul .tar.gz" is cut to "nul
    // ", trimmed and raised to "NUL", and refused.
    std::string stem = comp.substr(0, comp.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    for (char& ch : stem)
      if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    for (const char* r : reserved)
      if (stem == r) return false;
  }
  return true;
}

void open_file(const FileRoots& roots, const std::string& path) {
  // The prefix match is case-sensitive. A link has no file behind it, so it skips the folder
  // checks and travels as a single argument.
  if (path.size() >= 7 && path.compare(0, 7, "mailto:") == 0) {
    if (auto error = launch({kOpener, path}, true)) throw Error("Failed to open mail client: " + *error);
    return;
  }
  fs::path resolved;
  try {
    resolved = resolve_openable_path(roots.data_dir, path);
  } catch (const Error&) {
    // Without a PDF root the first refusal stands. With one, the path gets a second try there, and
    // a refusal from that try is what the caller sees.
    if (!roots.pdf_dir) throw;
    resolved = resolve_openable_path(*roots.pdf_dir, path);
  }
  auto error = open_with_desktop(resolved);
  if (!error) return;
  // A browser that starts clears the error; otherwise the desktop's error comes back and is thrown
  // below.
  if (has_pdf_extension(resolved)) error = open_pdf_in_browser(resolved, *error);
  if (error) throw Error("The file was saved, but Windows could not open it: " + *error);
}

}  // namespace plixa
