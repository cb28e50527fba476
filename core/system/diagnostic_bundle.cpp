#include "core/system/diagnostic_bundle.h"

#include <fmt/format.h>
#include <zip.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>

#include "core/exchange/files.h"
#include "core/platform/paths.h"
#include "core/util/clock.h"
#include "core/util/error.h"
#include "core/util/os_files.h"
#include "core/util/redact.h"
#include "core/util/shared_library.h"

namespace plixa::diagnostics {
namespace {

namespace fs = std::filesystem;

constexpr auto kRecentLogAge = std::chrono::seconds(604800);  // seven days

#if defined(__x86_64__) || defined(_M_X64)
constexpr const char* kArch = "x86_64";
#elif defined(__aarch64__)
constexpr const char* kArch = "aarch64";
#else
constexpr const char* kArch = "unknown";
#endif
#if defined(_WIN32)
constexpr const char* kOs = "windows";
constexpr const char* kFamily = "windows";
#elif defined(__APPLE__)
constexpr const char* kOs = "macos";
constexpr const char* kFamily = "unix";
#else
constexpr const char* kOs = "linux";
constexpr const char* kFamily = "unix";
#endif

// libzip, loaded by the first bundle: no other command writes an archive.
struct ZipLibrary {
  decltype(&::zip_open) open;
  decltype(&::zip_error_init_with_code) error_init_with_code;
  decltype(&::zip_error_strerror) error_strerror;
  decltype(&::zip_error_fini) error_fini;
  decltype(&::zip_discard) discard;
  decltype(&::zip_source_buffer) source_buffer;
  decltype(&::zip_source_free) source_free;
  decltype(&::zip_file_add) file_add;
  decltype(&::zip_set_file_compression) set_file_compression;
  decltype(&::zip_file_set_dostime) file_set_dostime;
  decltype(&::zip_file_set_external_attributes) file_set_external_attributes;
  decltype(&::zip_close) close;
  decltype(&::zip_strerror) strerror;
};

const ZipLibrary& libzip() {
  static std::once_flag once;
  static ZipLibrary z;
  std::call_once(once, [] {
    void* library = open_library("libzip.so.4", "libzip");
    auto bind = [library](const char* symbol, auto& out) { bind_symbol(library, "libzip", symbol, out); };
    ZipLibrary loaded{};
    bind("zip_open", loaded.open);
    bind("zip_error_init_with_code", loaded.error_init_with_code);
    bind("zip_error_strerror", loaded.error_strerror);
    bind("zip_error_fini", loaded.error_fini);
    bind("zip_discard", loaded.discard);
    bind("zip_source_buffer", loaded.source_buffer);
    bind("zip_source_free", loaded.source_free);
    bind("zip_file_add", loaded.file_add);
    bind("zip_set_file_compression", loaded.set_file_compression);
    bind("zip_file_set_dostime", loaded.file_set_dostime);
    bind("zip_file_set_external_attributes", loaded.file_set_external_attributes);
    bind("zip_close", loaded.close);
    bind("zip_strerror", loaded.strerror);
    z = loaded;
  });
  return z;
}

// One open archive; entries are copied in as they are added, so their text need not outlive the call.
class ZipWriter {
 public:
  explicit ZipWriter(const fs::path& file) : z_(libzip()) {
    int code = 0;
    zip_ = z_.open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (zip_ == nullptr) {
      zip_error_t err;
      z_.error_init_with_code(&err, code);
      std::string text = z_.error_strerror(&err);
      z_.error_fini(&err);
      throw Error("create zip: " + text);
    }
  }
  ~ZipWriter() {
    if (zip_ != nullptr) z_.discard(zip_);
  }
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // Deflate at the default level, dated 1980-01-01 00:00:00, mode 0644. Throws the library's error text.
  void add(const std::string& name, const std::string& bytes) {
    void* copy = std::malloc(bytes.empty() ? 1 : bytes.size());
    if (copy == nullptr) throw Error("out of memory");
    if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
    zip_source_t* src = z_.source_buffer(zip_, copy, bytes.size(), 1);
    if (src == nullptr) {
      std::free(copy);
      throw Error(z_.strerror(zip_));
    }
    zip_int64_t index = z_.file_add(zip_, name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
      z_.source_free(src);
      throw Error(z_.strerror(zip_));
    }
    auto i = static_cast<zip_uint64_t>(index);
    constexpr zip_uint16_t kDosDate1980 = (0 << 9) | (1 << 5) | 1;
    constexpr zip_uint32_t kUnixFile0644 = (0100644u) << 16;
    if (z_.set_file_compression(zip_, i, ZIP_CM_DEFLATE, 0) != 0 ||
        z_.file_set_dostime(zip_, i, 0, kDosDate1980, 0) != 0 ||
        z_.file_set_external_attributes(zip_, i, 0, ZIP_OPSYS_UNIX, kUnixFile0644) != 0)
      throw Error(z_.strerror(zip_));
  }

  void finish() {
    if (z_.close(zip_) != 0) {
      std::string text = z_.strerror(zip_);
      throw Error("finalize zip: " + text);
    }
    zip_ = nullptr;
  }

 private:
  const ZipLibrary& z_;
  zip_t* zip_ = nullptr;
};

std::optional<std::string> read_whole(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

// The log files of the last seven days, not descending into subfolders; answers how many were added.
uint32_t add_recent_logs(ZipWriter& zip, const fs::path& log_dir, const std::vector<std::string>& secrets) {
  std::error_code ec;
  fs::directory_iterator it(log_dir, ec);
  if (ec) return 0;
  auto cutoff = fs::file_time_type::clock::now() - kRecentLogAge;
  uint32_t added = 0;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const fs::directory_entry& entry = *it;
    std::error_code e2;
    if (!entry.is_regular_file(e2) || e2) continue;
    if (entry.path().extension() != ".log") continue;
    auto modified = entry.last_write_time(e2);
    if (e2 || modified < cutoff) continue;
    std::optional<std::string> bytes = read_whole(entry.path());
    if (!bytes) continue;
    std::string name = entry.path().filename().string();
    try {
      zip.add("recent_logs/" + name, mask_values(redact_secrets(*bytes), secrets));
      ++added;
    } catch (const Error&) {
      // A log file that cannot be added is left out.
    }
  }
  return added;
}

// Creates the bundle's file empty under the first free name, "{stem}.zip", then "{stem}-2.zip", ... Creating
// it exclusively keeps two bundles written at once from taking the same name; the archive replaces it when
// it is finished.
fs::path claim_bundle_name(const fs::path& folder, const std::string& stem) {
  constexpr int kMaxSuffix = 1000;
  for (int n = 1; n <= kMaxSuffix; ++n) {
    fs::path file = folder / (stem + (n == 1 ? "" : "-" + std::to_string(n)) + ".zip");
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      return file;
    }
    if (errno != EEXIST) throw Error("create zip: " + os_message(errno));
  }
  throw Error("create zip: " + os_message(EEXIST));
}

}  // namespace

uint64_t folder_size(const fs::path& folder) {
  uint64_t total = 0;
  std::error_code ec;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
  if (ec) return 0;
  for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::error_code e2;
    if (it->is_symlink(e2) || e2) continue;
    if (!it->is_regular_file(e2) || e2) continue;
    auto size = it->file_size(e2);
    if (!e2) total += size;
  }
  return total;
}

BundleInfo write_diagnostic_bundle(const fs::path& data_dir, const BundleInput& input) {
  std::string folder_error;
  std::optional<fs::path> folder = export_folder(data_dir, ExportKind::Diagnostics, &folder_error);
  if (!folder) throw Error("create diagnostics dir: " + folder_error);
  fs::path file = claim_bundle_name(*folder, "bug_report_" + format_local(now(), "%Y-%m-%d_%H-%M-%S"));

  ZipWriter zip(file);
  uint32_t count = 0;
  zip.add("description.txt", input.description);
  ++count;
  nlohmann::json record;  // a sorted map: keys in byte-wise order
  record["app_version"] = input.app_version;
  record["arch"] = kArch;
  record["company_name"] = input.company_name;
  record["data_dir"] = path_to_text(data_dir);
  record["data_dir_size_bytes"] = folder_size(data_dir);
  record["family"] = kFamily;
  record["generated_at"] = now_rfc3339();
  record["os"] = kOs;
  record["schema_version"] = input.schema_version;
  zip.add("app_info.json", record.dump(2));
  ++count;
  if (input.health_report_json) {
    zip.add("health_report.json", *input.health_report_json);
    ++count;
  }
  if (input.event_log_json) {
    zip.add("event_log.json", *input.event_log_json);
    ++count;
  }
  count += add_recent_logs(zip, data_dir / "logs", input.secrets);
  zip.finish();

  std::error_code ec;
  auto size = fs::file_size(file, ec);
  return {path_to_text(file), ec ? 0 : static_cast<uint64_t>(size), count};
}

}  // namespace plixa::diagnostics
