// File logger of our own, as the log settings require:
//   logs/quorvalinde_rCURRENT.log, rotated daily (and at each start) to quorvalinde_r%Y-%m-%d_%H-%M-%S.log,
//   14 rotated files kept, every line written through at once.
// Not spdlog's sinks: its daily sink writes straight to a dated name and its rotating one numbers the old files,
// while this log keeps one live name and renames that file to its time stamp when it rotates.
// Line: "[2025-03-07 09:15:02.123456 +01:00] INFO [plixa_erp::db::database] core/platform/database.cpp:42: text"
#include "core/platform/log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <regex>
#include <vector>

#include "core/platform/paths.h"
#include "core/util/ids.h"

namespace plixa::log {

namespace fs = std::filesystem;

namespace {

struct Filter {
  Level default_level = Level::Info;
  std::vector<std::pair<std::string, Level>> modules;  // module path prefix → level
  std::optional<std::regex> text;
};

// The state behind all log calls. `active` with `to_stderr` means there is no file; `active`
// without it means lines go to `file`. `capture` depends on neither.
struct Logger {
  std::mutex mutex;
  bool active = false;
  bool to_stderr = false;
  Filter filter;
  FILE* file = nullptr;
  fs::path folder;
  std::string file_date;  // local date the current file was begun
  bool capture = false;
  std::string captured;
};

Logger& logger() {
  static Logger* l = new Logger();  // never destroyed: threads may log during exit
  return *l;
}

const char* kBase = "quorvalinde";

// Takes its argument by value to lower the case in place, so "INFO" and "info" are the same; an
// unknown word gives nullopt, which parse_spec goes on to examine.
std::optional<Level> parse_level(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  if (s == "off") return Level::Off;
  if (s == "error") return Level::Error;
  if (s == "warn") return Level::Warn;
  if (s == "info") return Level::Info;
  if (s == "debug") return Level::Debug;
  if (s == "trace") return Level::Trace;
  return std::nullopt;
}

std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
  // A blank string has no first character to keep, and substr at npos would throw.
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

bool is_module_path(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':')) return false;
  return true;
}

// "info", "plixa_erp::db=debug,warn", "debug/regex"
std::optional<Filter> parse_spec(const std::string& spec) {
  Filter f;
  std::string body = spec;
  // The pattern is cut off at the first slash before the commas are split, so it may hold commas
  // itself: "debug/a,b" is level debug with the pattern "a,b".
  size_t slash = spec.find('/');
  if (slash != std::string::npos) {
    body = spec.substr(0, slash);
    try {
      f.text = std::regex(spec.substr(slash + 1));
    } catch (const std::regex_error&) {
      return std::nullopt;
    }
  }
  bool any_default = false;
  size_t start = 0;
  while (start <= body.size()) {
    size_t comma = body.find(',', start);
    std::string entry = trim(body.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    // Past the last entry, start becomes size + 1, which ends the loop. An empty specification
    // passes through once, is skipped as blank and leaves the default Info.
    start = comma == std::string::npos ? body.size() + 1 : comma + 1;
    if (entry.empty()) continue;
    size_t eq = entry.find('=');
    if (eq == std::string::npos) {
      if (auto lv = parse_level(entry)) {
        f.default_level = *lv;
        any_default = true;
      } else if (is_module_path(entry) && (entry.find("::") != std::string::npos || entry.rfind("plixa_erp", 0) == 0)) {
        // A bare module path enables everything under it; any other bare word is an unknown level.
        f.modules.emplace_back(entry, Level::Trace);
      } else {
        return std::nullopt;
      }
    } else {
      std::string mod = trim(entry.substr(0, eq));
      auto lv = parse_level(trim(entry.substr(eq + 1)));
      // One bad entry voids the whole specification; start() then falls back to standard error.
      if (!lv || !is_module_path(mod)) return std::nullopt;
      f.modules.emplace_back(mod, *lv);
    }
  }
  // Naming only modules quiets the rest: "plixa_erp::platform=debug" shows that area in detail and
  // only errors from elsewhere.
  if (!any_default && !f.modules.empty()) f.default_level = Level::Error;
  return f;
}

// core/platform/database.cpp → plixa_erp::db::database
std::string module_path(const char* file) {
  std::string p = file;
  for (const char* root : {"/core/", "/app/"}) {
    // The last occurrence counts, so a checkout under another folder named core still resolves; a
    // path that already begins with "core/" has no match and stays whole.
    size_t at = p.rfind(root);
    if (at != std::string::npos) {
      p = p.substr(at + 1);
      break;
    }
  }
  size_t dot = p.rfind('.');
  if (dot != std::string::npos) p = p.substr(0, dot);
  std::string out = "plixa_erp";
  size_t start = 0;
  // The top folder is dropped, so core/platform/log.cpp becomes plixa_erp::platform::log.
  if (p.rfind("core/", 0) == 0 || p.rfind("app/", 0) == 0) start = p.find('/') + 1;
  std::string rest = p.substr(start);
  for (size_t i = 0; i <= rest.size();) {
    size_t slash = rest.find('/', i);
    out += "::" + rest.substr(i, slash == std::string::npos ? std::string::npos : slash - i);
    if (slash == std::string::npos) break;
    i = slash + 1;
  }
  return out;
}

std::string relative_source(const char* file) {
  std::string p = file;
  for (const char* root : {"/core/", "/app/"}) {
    size_t at = p.rfind(root);
    if (at != std::string::npos) return p.substr(at + 1);
  }
  return p;
}

// The longest matching prefix wins, whatever the order of the entries; between equal prefixes the
// later one wins, because of the >= below.
Level level_for(const Filter& f, const std::string& module) {
  Level lv = f.default_level;
  size_t best = 0;
  for (const auto& [prefix, l] : f.modules) {
    // Appending "::" makes the prefix end at a whole segment: plixa_erp::plat does not match
    // plixa_erp::platform.
    bool match = module == prefix || (module.rfind(prefix + "::", 0) == 0);
    if (match && prefix.size() >= best) {
      best = prefix.size();
      lv = l;
    }
  }
  return lv;
}

std::string timestamp_now() {
  auto now = std::chrono::system_clock::now();
  std::time_t tt = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&tt, &tm);
  auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() % 1000000;
  char base[64];
  std::strftime(base, sizeof base, "%Y-%m-%d %H:%M:%S", &tm);
  long off = tm.tm_gmtoff;
  char sign = off < 0 ? '-' : '+';
  // The sign is taken first, so that hours and minutes are both computed from a positive number:
  // -12600 seconds gives "-03:30".
  off = std::labs(off);
  return fmt::format("{}.{:06d} {}{:02d}:{:02d}", base, micros, sign, off / 3600, (off % 3600) / 60);
}

std::string local_date_now() {
  std::time_t tt = std::time(nullptr);
  std::tm tm{};
  localtime_r(&tt, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
  return buf;
}

const char* level_name(Level l) {
  switch (l) {
    case Level::Error:
      return "ERROR";
    case Level::Warn:
      return "WARN";
    case Level::Info:
      return "INFO";
    case Level::Debug:
      return "DEBUG";
    case Level::Trace:
      return "TRACE";
    default:
      return "OFF";
  }
}

fs::path current_file(const fs::path& folder) {
  fs::path file = folder / kBase;
  // += extends the file name, where / would add another path level.
  file += "_rCURRENT.log";
  return file;
}

void prune_rotated(const fs::path& folder) {
  std::vector<fs::path> rotated;
  std::error_code ec;
  std::string prefix = std::string(kBase) + "_r";
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    std::string name = e.path().filename().string();
    // The live file shares the prefix and must be left out, or it could be counted and deleted.
    // The length test keeps the subtraction below from wrapping.
    if (name.rfind(prefix, 0) == 0 && name != current_file(folder).filename().string() && name.size() > 4 &&
        name.substr(name.size() - 4) == ".log")
      rotated.push_back(e.path());
  }
  std::sort(rotated.begin(), rotated.end());  // the timestamp infix sorts by time
  while (rotated.size() > 14) {
    fs::remove(rotated.front(), ec);
    // The entry goes from the list even when the removal failed, so the loop ends.
    rotated.erase(rotated.begin());
  }
}

// Renames the current file with a timestamp infix; callers hold the mutex.
void rotate_current(Logger& l) {
  fs::path cur = current_file(l.folder);
  std::error_code ec;
  // On the first start in a folder there is nothing to rename.
  if (!fs::exists(cur, ec)) return;
  std::time_t tt = std::time(nullptr);
  std::tm tm{};
  localtime_r(&tt, &tm);
  char infix[64];
  // The stamp is the local time of the rotation, not of the file's first line.
  std::strftime(infix, sizeof infix, "r%Y-%m-%d_%H-%M-%S", &tm);
  fs::path target = l.folder / fmt::format("{}_{}.log", kBase, infix);
  for (int i = 1; fs::exists(target, ec); ++i)  // two starts within one second keep both files
    target = l.folder / fmt::format("{}_{}.{}.log", kBase, infix, i);
  fs::rename(cur, target, ec);
  prune_rotated(l.folder);
}

// Call rotate_current first: mode "w" empties whatever still has the live name.
bool open_current(Logger& l) {
  l.file = std::fopen(current_file(l.folder).c_str(), "w");
  l.file_date = local_date_now();
  return l.file != nullptr;
}

}  // namespace

void start(const fs::path& data_dir) {
  Logger& l = logger();
  std::lock_guard lock(l.mutex);
  // A repeated start closes the earlier file before it is renamed below.
  if (l.file) std::fclose(l.file);
  l.file = nullptr;
  l.active = false;
  l.to_stderr = false;

  std::string spec = "info";
  if (const char* v = std::getenv(kLevelVariable)) spec = v;
  auto folder = export_folder(data_dir, ExportKind::Logs);
  std::optional<Filter> filter = folder ? parse_spec(spec) : std::nullopt;
  if (!folder || !filter) {
    // Standard-error logger: reads the variable itself, errors only when it is unset or unreadable.
    const char* v = std::getenv(kLevelVariable);
    auto f = v ? parse_spec(v) : std::nullopt;
    // A readable specification is kept when only the folder failed. With the variable unset this
    // logger shows errors only, although the file logger would have used "info".
    l.filter = f ? *f : Filter{Level::Error, {}, std::nullopt};
    l.to_stderr = true;
    l.active = true;
    return;
  }
  l.filter = *filter;
  l.folder = *folder;
  rotate_current(l);
  if (!open_current(l)) return;  // no logger for the rest of the run
  l.active = true;
}

// The filter and the captured text stay; lines written afterwards reach no output until start()
// runs again.
void stop() {
  Logger& l = logger();
  std::lock_guard lock(l.mutex);
  if (l.file) std::fclose(l.file);
  l.file = nullptr;
  l.active = false;
}

void capture_for_tests(bool on) {
  Logger& l = logger();
  std::lock_guard lock(l.mutex);
  l.capture = on;
  // Cleared when switching off as well, so tests read captured() before that.
  l.captured.clear();
}

std::string captured() {
  Logger& l = logger();
  std::lock_guard lock(l.mutex);
  return l.captured;
}

// Asked by the macro before it formats the message, so a refused line costs little. The text
// pattern cannot be tested yet; write() does that.
bool enabled(Level level, const char* file) {
  Logger& l = logger();
  if (l.capture) return true;
  if (!l.active) return false;
  // Without module entries the path need not be taken apart. Levels grow with detail, so Error (1)
  // passes a limit of Info (3).
  if (l.filter.modules.empty()) return level <= l.filter.default_level;
  return level <= level_for(l.filter, module_path(file));
}

namespace {

// One record is one line: a line break, NUL or other control character from outside text is written as an
// escape, so it can neither cut a record short nor start a forged one.
std::string one_line(const std::string& message) {
  std::string out;
  out.reserve(message.size());
  // The unsigned type matters: as negative values, the bytes of UTF-8 letters would fall below
  // 0x20 and be escaped.
  for (unsigned char c : message) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if ((c < 0x20 && c != '\t') || c == 0x7F)
      out += fmt::format("\\x{:02x}", c);
    else
      out += static_cast<char>(c);
  }
  return out;
}

}  // namespace

void write(Level level, const char* file, int line, const std::string& message) {
  Logger& l = logger();
  std::lock_guard lock(l.mutex);
  std::string module = module_path(file);
  // The level is tested again because enabled() lets everything through during capture. The
  // pattern is searched in the raw message, before its control characters are escaped.
  bool passes = l.active && level <= level_for(l.filter, module) &&
                (!l.filter.text || std::regex_search(message, *l.filter.text));
  std::string text = fmt::format("[{}] {} [{}] {}:{}: {}\n", timestamp_now(), level_name(level), module,
                                 relative_source(file), line, one_line(message));
  // Captured before the filter decides, so tests also see lines that the log leaves out.
  if (l.capture) l.captured += text;
  if (!passes) return;
  if (l.to_stderr) {
    std::fputs(text.c_str(), stderr);
    return;
  }
  if (!l.file) return;
  // Rotation happens on the first line written after the local date changes; without new lines the
  // old file stays current.
  if (local_date_now() != l.file_date) {
    std::fclose(l.file);
    l.file = nullptr;
    rotate_current(l);
    // The file is now null, so later lines are dropped at the check above until the next start().
    if (!open_current(l)) return;
  }
  // Reported directly, since a log call here would wait for the mutex this function already holds.
  if (std::fputs(text.c_str(), l.file) < 0 || std::fflush(l.file) != 0) std::fprintf(stderr, "log write failed\n");
}

}  // namespace plixa::log

namespace plixa {

OperationContext new_operation_context(std::string kind) {
  // The steady clock keeps elapsed times right when the system time is changed.
  return OperationContext{new_uuid_v4(), std::move(kind), std::chrono::steady_clock::now()};
}

unsigned long long whole_milliseconds(std::chrono::nanoseconds d) {
  // The cast cuts off the fraction: 1,999,999 ns gives 1.
  return static_cast<unsigned long long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

unsigned long long elapsed_ms(const OperationContext& ctx) {
  return whole_milliseconds(std::chrono::steady_clock::now() - ctx.started);
}

std::string timing_suffix(const OperationContext& ctx) {
  return fmt::format(" correlation={} elapsed={}ms", ctx.correlation_id, elapsed_ms(ctx));
}

void log_generic(const OperationContext& ctx, const std::string& message) {
  // The macro takes the source position from this line, so these records carry the module of
  // log.cpp, and a filter on the caller's module does not affect them.
  LOG_INFO("[{}] {}{}", ctx.kind, message, timing_suffix(ctx));
}

}  // namespace plixa
