// The one object every command receives.
#pragma once
#include <SQLiteCpp/Database.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

#include "core/platform/config.h"
#include "core/platform/database.h"
#include "core/platform/event_log.h"
#include "core/util/json.h"

namespace plixa {

// A mutex that remembers when a holder failed inside it (a crashed task), as the page is told.
template <typename T>
struct Guarded {
  std::mutex mutex;
  std::atomic<bool> poisoned{false};
  T value;
  explicit Guarded(T v) : value(std::move(v)) {}
};

template <typename T>
struct RwGuarded {
  std::shared_mutex mutex;
  std::atomic<bool> poisoned{false};
  T value;
  explicit RwGuarded(T v) : value(std::move(v)) {}
};

// A bearer token the mobile server accepts. Only its SHA-256 digest is kept; a pairing's token expires, one set
// directly does not.
struct PairedToken {
  std::string digest;
  std::optional<std::chrono::system_clock::time_point> expires_at;
};

// The newest token, whether a device has been let in with it yet, and the tokens of earlier pairings that a
// device was let in with: a new pairing does not take those from their devices; they last until they expire,
// a token is set by hand or the program ends.
struct MobileToken {
  std::string digest;
  std::optional<std::chrono::system_clock::time_point> expires_at;
  bool used = false;
  std::vector<PairedToken> kept;
};

// The chains the mobile server serves: the page's last mirror and what a device merged since, each with the
// length of its JSON text, so that what devices may add stays bounded.
struct ChainCache {
  std::vector<Json> chains;
  std::vector<size_t> sizes;
  size_t bytes = 0;
};

struct AppState {
  std::filesystem::path data_dir;
  std::optional<std::filesystem::path> pdf_dir;
  std::shared_ptr<Guarded<Database>> db;
  std::shared_ptr<Guarded<EventLog>> event_log;
  std::shared_ptr<Guarded<AppConfig>> config;
  std::shared_ptr<RwGuarded<ChainCache>> mobile_chains;
  std::shared_ptr<RwGuarded<std::optional<MobileToken>>> mobile_token;
};

inline constexpr const char* kPoisonedLock = "poisoned lock: another task failed inside";

// Holds the database for a command's whole duration. Throws Error(kPoisonedLock) on a poisoned lock.
class DbLock {
 public:
  explicit DbLock(AppState& state);
  ~DbLock();
  DbLock(const DbLock&) = delete;
  DbLock& operator=(const DbLock&) = delete;
  SQLite::Database& conn() { return *state_.db->value.conn; }
  Database& database() { return state_.db->value; }

 private:
  AppState& state_;
  std::unique_lock<std::mutex> lock_;
  int failures_at_entry_;
};

// When a lock is broken, decided once for the program: a holder "failed inside" the database lock when an
// exception other than the program's own errors (Error), the database's (SQLite::Exception) and the system's
// (std::system_error: files, threads) escaped while it held a DbLock, a fault that may have left work half-done.
// Every place that catches the failure of a command or of a background task hands it here; when it unwound
// through a DbLock on the same thread, the lock is marked poisoned, and every later user answers kPoisonedLock
// until the program is restarted. Any other failure only clears the thread's record.
void settle_lock_failure(const std::exception_ptr& failure);

// A copy of the configuration, read under its mutex.
AppConfig read_config(AppState& state);

}  // namespace plixa
