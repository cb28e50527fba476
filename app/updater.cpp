/*
 * Finds a newer release and saves its verified installer. A check fetches a JSON manifest,
 * compares versions and keeps the offer in the shared Updater; the install call takes that offer,
 * downloads the file into memory, verifies its signature and signed version, and only then writes
 * it to the updates folder. Both calls take the same busy lock, so one at a time can run. Progress
 * goes to the page as events, and failures leave as Error exceptions.
 */
#include "app/updater.h"

#include "app/curl_library.h"

#include <charconv>
#include <fstream>
#include <vector>

#include "app/events.h"
#include "app/ipc/args.h"
#include "app/minisign.h"
#include "app/shell_ops.h"
#include "core/platform/log.h"
#include "core/platform/paths.h"
#include "core/util/error.h"
#include "core/util/ids.h"
#include "core/util/json.h"

#ifndef PLIXA_UPDATER_ENDPOINT
#define PLIXA_UPDATER_ENDPOINT ""
#endif
#ifndef PLIXA_UPDATER_PUBKEY
#define PLIXA_UPDATER_PUBKEY ""
#endif

namespace plixa {

namespace fs = std::filesystem;

namespace {

constexpr size_t kManifestLimit = 1 << 20;             // 1 MiB
constexpr size_t kInstallerLimit = size_t{512} << 20;  // 512 MiB
constexpr long kConnectTimeoutMs = 15000;

// The character after the number must be ':' or '/', so a longer host name that begins with the
// same digits does not match.
bool is_loopback_http(const std::string& url) {
  return url.rfind("http://127.0.0.1:", 0) == 0 || url.rfind("http://127.0.0.1/", 0) == 0;
}

// Only https, and plain http to this machine when a test has allowed it.
void check_address(const UpdaterSettings& settings, const std::string& url, const char* what) {
  if (url.rfind("https://", 0) == 0) return;
  if (settings.allow_loopback_http && is_loopback_http(url)) return;
  throw Error(std::string("The ") + what + " address must use https");
}

// What the write callback gathers during one transfer. The body stays in memory, which is why each
// request sets a limit.
struct Fetch {
  const UpdateProgress* progress = nullptr;
  size_t limit = 0;
  std::string body;
  bool started = false;
  bool too_large = false;
};

size_t on_data(char* data, size_t size, size_t count, void* user) {
  auto& f = *static_cast<Fetch*>(user);
  size_t n = size * count;
  // Tested before appending, so the body never grows past the limit; a body of exactly the limit
  // passes. With a limit of 1048576 and 1048000 bytes held, a chunk of 1000 would make 1049000 and
  // is refused.
  if (f.body.size() + n > f.limit) {
    f.too_large = true;
    // libcurl treats a count other than the one it passed as a write error. The too_large flag
    // lets http_get tell this case from a real network failure.
    return 0;  // ends the transfer
  }
  f.body.append(data, n);
  // Two tests, because the pointer may be null (the manifest request) and the function behind it
  // may be empty.
  if (f.progress && *f.progress) (*f.progress)("Progress", Json{{"chunkLength", n}});
  return n;
}

struct Response {
  long status = 0;
  std::string body;
};

// GET `url`. `total_timeout_ms` 0: no overall limit, but a stalled transfer ends after 30 s.
Response http_get(const UpdaterSettings& settings, const std::string& url, long total_timeout_ms, size_t limit,
                  const UpdateProgress* progress) {
  CURL* curl = libcurl().easy_init();
  if (!curl) throw Error("network error: the HTTP client could not start");
  Fetch fetch;
  fetch.progress = progress;
  fetch.limit = limit;
  const char* protocols = settings.allow_loopback_http ? "http,https" : "https";
  libcurl().easy_setopt(curl, CURLOPT_URL, url.c_str());
  // Keeps libcurl from using signals for its timeouts, which do not mix with other threads.
  libcurl().easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  libcurl().easy_setopt(curl, CURLOPT_PROTOCOLS_STR, protocols);
  // Redirects must lead to https even when the first address was allowed to be plain http.
  libcurl().easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  libcurl().easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  libcurl().easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  libcurl().easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
  if (total_timeout_ms > 0) libcurl().easy_setopt(curl, CURLOPT_TIMEOUT_MS, total_timeout_ms);
  // Less than 1 byte per second for 30 seconds ends the transfer, also when a total limit is set.
  libcurl().easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  libcurl().easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 30L);
  // libcurl copies string options, so the temporary string may end with this line.
  libcurl().easy_setopt(curl, CURLOPT_USERAGENT, (std::string(kProductName) + "/" + kAppVersion).c_str());
  libcurl().easy_setopt(curl, CURLOPT_NOPROGRESS, 1L);

  // "Started" goes out with the first bytes (the headers, and with them the announced size, are in by
  // then), or at the end for an empty body.
  std::function<void()> started = [&] {
    // Called for every chunk and once more after the transfer; the flag lets only the first call
    // through.
    if (fetch.started || !progress || !*progress) return;
    fetch.started = true;
    long status = 0;
    libcurl().easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status >= 300) {
      // on_data then sends no "Progress" for this body, but still collects it. The caller turns
      // the status into an error.
      fetch.progress = nullptr;  // an error page is not the download
      return;
    }
    // libcurl reports -1 when the server announced no size; the page then gets a null
    // contentLength.
    curl_off_t length = -1;
    libcurl().easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    (*progress)("Started", Json{{"contentLength", length >= 0 ? Json(length) : Json(nullptr)}});
  };
  // Joins the two things the callback needs behind its one user pointer. It lives on this stack
  // frame, which outlasts the transfer.
  struct Writer {
    Fetch* fetch;
    std::function<void()>* started;
  } writer{&fetch, &started};
  libcurl().easy_setopt(curl, CURLOPT_WRITEDATA, &writer);
  // The plus sign turns the lambda into a plain function pointer, as a C library needs; it may
  // therefore capture nothing.
  libcurl().easy_setopt(
      curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* user) -> size_t {
        auto& w = *static_cast<Writer*>(user);
        (*w.started)();
        return on_data(data, size, count, w.fetch);
      });

  CURLcode code = libcurl().easy_perform(curl);
  Response response;
  libcurl().easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
  // An empty body never reaches the write callback, so the event is sent here. This and the status
  // query need the handle, so cleanup follows them.
  if (code == CURLE_OK) started();
  libcurl().easy_cleanup(curl);
  // Tested before the general code, which in this case would only report a failed write.
  if (fetch.too_large) throw Error("The update service sent more than the updater accepts");
  if (code != CURLE_OK) throw Error(std::string("network error: ") + libcurl().easy_strerror(code));
  response.body = std::move(fetch.body);
  return response;
}

struct Version {
  int parts[3] = {0, 0, 0};
  bool prerelease = false;
};

std::optional<Version> parse_version(std::string text) {
  // Traced: "v1.2.3-beta+5" loses the "v", then "+5", then "-beta", which sets prerelease, and
  // leaves "1.2.3". The '+' is cut first so that a dash behind it, as in "1.2.3+a-b", does not
  // count as a prerelease.
  if (!text.empty() && (text[0] == 'v' || text[0] == 'V')) text.erase(0, 1);
  Version v;
  size_t plus = text.find('+');
  if (plus != std::string::npos) text.resize(plus);
  size_t dash = text.find('-');
  if (dash != std::string::npos) {
    v.prerelease = true;
    text.resize(dash);
  }
  const char* p = text.data();
  const char* end = p + text.size();
  for (int i = 0; i < 3; ++i) {
    auto [next, ec] = std::from_chars(p, end, v.parts[i]);
    // An empty part, a letter or a number too large for int all end here, as does a negative part.
    if (ec != std::errc() || v.parts[i] < 0) return std::nullopt;
    p = next;
    if (i < 2) {
      if (p == end || *p != '.') return std::nullopt;
      ++p;
    }
  }
  if (p != end) return std::nullopt;
  return v;
}

// Parts compare as numbers, so 1.10.0 is newer than 1.9.0. With equal parts, 1.0.1 is newer than
// 1.0.1-beta; two prereleases of the same number count as equal, whatever their suffix.
bool is_newer(const Version& a, const Version& b) {
  for (int i = 0; i < 3; ++i)
    if (a.parts[i] != b.parts[i]) return a.parts[i] > b.parts[i];
  return !a.prerelease && b.prerelease;
}

// A JSON null counts as missing: an error for a required key, otherwise an empty text. A value of
// another type is an error even for an optional key.
std::string manifest_text(const Json& m, const char* key, bool required) {
  if (!m.contains(key) || m[key].is_null()) {
    if (required) throw Error("failed to decode update manifest: " + missing_field(key));
    return {};
  }
  if (!m[key].is_string()) throw Error("failed to decode update manifest: " + invalid_type(m[key], "a string"));
  return m[key].get<std::string>();
}

// The installer's file name: the last segment of the address's path, made safe.
std::string installer_name(const AvailableUpdate& update) {
  std::string path = update.url;
  size_t cut = path.find_first_of("?#");
  if (cut != std::string::npos) path.resize(cut);
  std::string name = safe_file_name(path);
  if (name.empty()) name = "plixa-erp-" + update.version + ".update";
  return name;
}

}  // namespace

// The platform and the loopback permission are not set here and keep the defaults of
// UpdaterSettings.
UpdaterSettings build_updater_settings(const fs::path& data_dir) {
  UpdaterSettings s;
  s.endpoint = PLIXA_UPDATER_ENDPOINT;
  s.public_key = PLIXA_UPDATER_PUBKEY;
  s.updates_dir = data_dir / "updates";
  s.current_version = kAppVersion;
  return s;
}

Json to_json(const AvailableUpdate& u) {
  Json j;
  j["version"] = u.version;
  j["date"] = u.date ? Json(*u.date) : Json(nullptr);
  j["body"] = u.body ? Json(*u.body) : Json(nullptr);
  j["currentVersion"] = u.current_version;
  return j;
}

// Returns nullopt when nothing newer is offered and throws on every other failure. The key,
// endpoint and address are tested before any network traffic.
std::optional<AvailableUpdate> check_for_update(const UpdaterSettings& settings, long timeout_ms) {
  // Nothing can be installed without the key, so a build without one finds nothing to offer.
  check_minisign_public_key(settings.public_key);
  if (settings.endpoint.empty()) throw Error("No update endpoint is configured in this build");
  check_address(settings, settings.endpoint, "update endpoint");
  LOG_INFO("[APP] Checking for updates");
  Response r = http_get(settings, settings.endpoint, timeout_ms, kManifestLimit, nullptr);
  if (r.status < 200 || r.status >= 300)
    throw Error("The update endpoint answered with status " + std::to_string(r.status));

  Json m;
  try {
    m = parse_json(r.body);
  } catch (const std::exception& e) {
    throw Error(std::string("failed to decode update manifest: ") + e.what());
  }
  if (!m.is_object()) throw Error("failed to decode update manifest: not a JSON object");
  std::string version = manifest_text(m, "version", true);
  auto offered = parse_version(version);
  if (!offered) throw Error("failed to decode update manifest: `version` is not a version: " + version);
  auto current = parse_version(settings.current_version);
  // If the running version cannot be parsed, the comparison is skipped and the offer stands. The
  // return comes before the platform lookup, so a missing release for this platform is an error
  // only when the version is newer.
  if (current && !is_newer(*offered, *current)) {
    LOG_INFO("[APP] No newer version than {}", settings.current_version);
    return std::nullopt;
  }
  if (!m.contains("platforms") || !m["platforms"].is_object() || !m["platforms"].contains(settings.platform) ||
      !m["platforms"][settings.platform].is_object())
    throw Error("failed to decode update manifest: no release for platform " + settings.platform);
  const Json& release = m["platforms"][settings.platform];

  AvailableUpdate u;
  u.version = version;
  std::string date = manifest_text(m, "pub_date", false);
  if (!date.empty()) u.date = date;
  std::string notes = manifest_text(m, "notes", false);
  if (!notes.empty()) u.body = notes;
  u.current_version = settings.current_version;
  // Only its presence and type are checked here; download_and_install checks the scheme before it
  // is used.
  u.url = manifest_text(release, "url", true);
  u.signature = manifest_text(release, "signature", true);
  LOG_INFO("[APP] Update {} available", u.version);
  return u;
}

fs::path download_and_install(const UpdaterSettings& settings, const AvailableUpdate& update,
                              const UpdateProgress& progress) {
  // Nothing is written to disk until the signature, the signed version and the comparison with the
  // running version have all passed. "Installing" ends with the file saved and its path returned.
  check_address(settings, update.url, "download");
  LOG_INFO("[APP] Downloading update {}", update.version);
  // No overall time limit, as a large installer on a slow line may take long; the stall rule still
  // applies.
  Response r = http_get(settings, update.url, 0, kInstallerLimit, &progress);
  if (r.status < 200 || r.status >= 300) throw Error("The download answered with status " + std::to_string(r.status));

  const std::string comment = verify_minisign(r.body, update.signature, settings.public_key);
  // The manifest is not signed: only the signed comment says which release the bytes are, so an older
  // installer offered under a newer version is refused.
  if (!trusted_comment_names_version(comment, update.version))
    throw Error("signature verification failed: the signed release is not version " + update.version);
  // Compared again because the offer comes in as a parameter. Unlike in the check, an offered
  // version that cannot be parsed is refused here with the same text as an old one.
  auto offered = parse_version(update.version);
  auto current = parse_version(settings.current_version);
  if (!offered || (current && !is_newer(*offered, *current)))
    throw Error("Update " + update.version + " is not newer than the running version " + settings.current_version);
  LOG_INFO("[APP] Update {} signature verified", update.version);

  std::error_code ec;
  fs::create_directories(settings.updates_dir, ec);
  if (ec) throw Error("Cannot create the updates folder: " + ec.message());
  fs::path target = settings.updates_dir / installer_name(update);
  // Written under a random name in the target's own folder, so the rename stays within one file
  // system and the final name never shows a half-written installer.
  fs::path partial = settings.updates_dir / ("." + random_hex(8) + ".part");
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(r.body.data(), static_cast<std::streamsize>(r.body.size()));
    // Closing flushes the last bytes; only then does the stream's state tell whether everything
    // was written.
    out.close();
    if (!out) {
      fs::remove(partial, ec);
      throw Error("Cannot save the update in " + settings.updates_dir.string());
    }
  }
  fs::rename(partial, target, ec);
  if (ec) {
    fs::remove(partial, ec);
    throw Error("Cannot save the update in " + settings.updates_dir.string());
  }
  // Sent after the rename, so a page that sees "Finished" can count on the file being in place.
  if (progress) progress("Finished", Json::object());
  LOG_INFO("[APP] Update {} verified and saved to {}", update.version, target.string());
  return target;
}

Json run_updater_check(Updater& updater, const Json& args) {
  // Without a timeout the value is 0, which http_get takes as no overall limit.
  auto timeout = Args("plugin:updater|check", args).opt_whole("timeout", "u64");
  // A second call fails at once instead of waiting. The lock is held through the network request,
  // up to the return.
  std::unique_lock lock(updater.busy, std::try_to_lock);
  if (!lock) throw Error("An update is already being checked or installed");
  auto found = check_for_update(updater.settings, timeout.value_or(0));
  {
    std::lock_guard g(updater.found_mutex);
    // Stored even when empty, so an earlier offer is dropped once a check finds nothing newer. A
    // check that throws never gets here and leaves the earlier offer in place.
    updater.found = found;
  }
  return found ? to_json(*found) : Json(nullptr);
}

Json run_updater_download_and_install(Updater& updater, const Json& args) {
  auto channel = Args("plugin:updater|download_and_install", args).opt_text("channel");
  std::unique_lock lock(updater.busy, std::try_to_lock);
  if (!lock) throw Error("An update is already being checked or installed");
  std::optional<AvailableUpdate> update;
  {
    std::lock_guard g(updater.found_mutex);
    // A copy, so found_mutex is not held during the download.
    update = updater.found;
  }
  if (!update) throw Error("No update to install: check for updates first");
  // Captures by reference, which holds because download_and_install calls it only before
  // returning. Every event carries the caller's channel, or null, so the page can match it to its
  // call.
  UpdateProgress progress = [&](const std::string& event, const Json& data) {
    emit_event("updater-progress",
               Json{{"channel", channel ? Json(*channel) : Json(nullptr)}, {"event", event}, {"data", data}});
  };
  fs::path saved = download_and_install(updater.settings, *update, progress);
  return Json{{"version", update->version}, {"path", saved.string()}};
}

}  // namespace plixa
