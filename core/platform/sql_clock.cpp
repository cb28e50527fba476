#include "core/platform/sql_clock.h"

#include <sqlite3.h>

#include <chrono>
#include <mutex>

#include "core/util/clock.h"
#include "core/util/error.h"

namespace plixa {

namespace {

// The Julian day number of 1970-01-01 00:00 UTC, in milliseconds: SQLite counts time from the Julian epoch.
constexpr sqlite3_int64 kUnixEpochJulianMs = 210866760000000LL;

sqlite3_vfs g_clocked;

sqlite3_int64 julian_ms_now() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now().time_since_epoch()).count();
  return kUnixEpochJulianMs + static_cast<sqlite3_int64>(ms);
}

int current_time_int64(sqlite3_vfs*, sqlite3_int64* out) {
  *out = julian_ms_now();
  return SQLITE_OK;
}

int current_time(sqlite3_vfs*, double* out) {
  *out = static_cast<double>(julian_ms_now()) / 86400000.0;
  return SQLITE_OK;
}

}  // namespace

void use_program_clock_in_sql() {
  static std::once_flag once;
  std::call_once(once, [] {
    sqlite3_vfs* platform = sqlite3_vfs_find(nullptr);
    if (!platform) throw Error("no SQLite file system is registered");
    // A copy keeps the platform's file methods and their private data; only the clock is ours.
    g_clocked = *platform;
    g_clocked.pNext = nullptr;
    g_clocked.zName = "plixa-clock";
    g_clocked.xCurrentTime = current_time;
    if (g_clocked.iVersion >= 2) g_clocked.xCurrentTimeInt64 = current_time_int64;
    if (sqlite3_vfs_register(&g_clocked, 1) != SQLITE_OK) throw Error("could not register the SQL clock");
  });
}

}  // namespace plixa
