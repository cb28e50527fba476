// The program's own updater: it fetches the release manifest, downloads the installer it names, verifies the
// installer's minisign signature against the public key this build was made with, and only then hands the
// installer on. On Linux handing on means saving it in the data folder's "updates" folder; nothing that was
// downloaded is ever run by the program.
//
// The release manifest (JSON):
//   {"version": "1.0.2", "notes": "...", "pub_date": "2026-12-01T10:00:00Z",
//    "platforms": {"linux-x86_64": {"url": "https://.../plixa-erp-1.0.2.tar.gz", "signature": "<minisign file>"}}}
// `notes` and `pub_date` may be absent; `signature` is the text of the ".minisig" file or base64 of it.
#pragma once
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "core/util/json.h"

namespace plixa {

struct UpdaterSettings {
  std::string endpoint;    // the release manifest's https address
  std::string public_key;  // minisign public key: base64 of the two-line key file
  std::filesystem::path updates_dir;
  std::string current_version;
  std::string platform = "linux-x86_64";
  // Tests only: also accept plain http to 127.0.0.1. Never set from a build or a configuration.
  bool allow_loopback_http = false;
};

// The settings this build was made with (the endpoint and key come from the build settings).
UpdaterSettings build_updater_settings(const std::filesystem::path& data_dir);

struct AvailableUpdate {
  std::string version;
  std::optional<std::string> date;
  std::optional<std::string> body;
  std::string current_version;
  std::string url;
  std::string signature;
};

// The update object as the page receives it: version, date, body, currentVersion.
Json to_json(const AvailableUpdate& update);

// Fetches the manifest; nullopt when it names no newer version. Throws Error on any failure.
std::optional<AvailableUpdate> check_for_update(const UpdaterSettings& settings, long timeout_ms);

// Download progress: "Started" with `contentLength` (null when unknown), "Progress" with `chunkLength`,
// "Finished".
using UpdateProgress = std::function<void(const std::string& event, const Json& data)>;

// Downloads, verifies and hands on the installer; returns where it was saved. Throws Error on any failure,
// leaving nothing in the updates folder.
std::filesystem::path download_and_install(const UpdaterSettings& settings, const AvailableUpdate& update,
                                           const UpdateProgress& progress);

// The updater as the shell offers it to the page: one operation at a time, and the update found by the last
// check is the one that download and install fetches.
struct Updater {
  explicit Updater(UpdaterSettings s) : settings(std::move(s)) {}
  UpdaterSettings settings;
  std::mutex busy;
  std::mutex found_mutex;
  std::optional<AvailableUpdate> found;
};

// "plugin:updater|check": args `timeout` (ms, optional). Result: null or the update object.
Json run_updater_check(Updater& updater, const Json& args);
// "plugin:updater|download_and_install": args `channel` (text, optional): progress reaches the page as
// events "updater-progress" {channel, event, data}. Result: {"version", "path"}.
Json run_updater_download_and_install(Updater& updater, const Json& args);

}  // namespace plixa
