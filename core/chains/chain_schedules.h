// Chain schedules: a chain run again and again at a fixed interval. The back end keeps the schedules, decides
// when one is due and fires it; the page plays the chain and reports the outcome back.
#pragma once
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/util/clock.h"

namespace plixa {

// One row of `chain_schedules`, as it travels to and from the page.
struct ChainSchedule {
  std::string id;
  std::string chain_id;
  std::string chain_source;  // "local" or "shared"
  std::string cron_expr;     // an interval text, "every_5m"
  bool enabled = true;
  std::optional<std::string> last_run_at;  // the latest firing's time, which also names that firing
  std::optional<std::string> last_run_status;
  std::optional<std::string> next_run_at;  // an earliest time for the next firing; cleared by every firing
  std::string created_at;
  std::optional<std::string> created_by;
};

// The period of an interval text ("every_30s", " every_+2h ", "every_1d") in seconds, or none when the text is
// not one: "every_" then digits (one leading "+" allowed) then s, m, h or d, at least 30 seconds in all.
std::optional<int64_t> parse_schedule_interval(const std::string& text);

// A stored time: RFC 3339 (its offset applied), else SQLite's "YYYY-MM-DD HH:MM:SS" taken as UTC; none otherwise.
std::optional<TimePoint> parse_schedule_time(const std::string& text);

// Whether a schedule with this period is due at `at`: a set `next_run_at` alone decides; without it a schedule
// never fired is due, and one fired is due once whole seconds since `last_run_at` reach the period. A time
// that cannot be read is never due.
bool is_schedule_due(TimePoint at, int64_t period_seconds, const std::optional<std::string>& last_run_at,
                     const std::optional<std::string>& next_run_at);

// The checks of a save, before anything is stored: the interval, then the target.
void check_chain_schedule(const ChainSchedule& schedule);
// A run's outcome must be "completed", "failed", "deferred", "needs_operator" or "skipped" (the page did not run
// it: the user skipped it while it waited, or switched the schedule off before it started).
void check_scheduled_run_status(const std::string& status);

// Every schedule, newest `created_at` first.
std::vector<ChainSchedule> list_chain_schedules(SQLite::Database& db);
// Inserts the schedule; an existing id keeps its run fields and creation and takes the rest.
void save_chain_schedule(SQLite::Database& db, const ChainSchedule& schedule);
void delete_chain_schedule(SQLite::Database& db, const std::string& id);
void toggle_chain_schedule(SQLite::Database& db, const std::string& id, bool enabled);
// Claims the firing `dispatched_at` of an enabled schedule that is "fired"; false when there is none to claim.
bool begin_scheduled_run(SQLite::Database& db, const std::string& id, const std::string& dispatched_at);
// Records the outcome of the claimed firing; "deferred" also clears `last_run_at` so the schedule fires again at
// the next check. False when that firing is not running.
bool finish_scheduled_run(SQLite::Database& db, const std::string& id, const std::string& dispatched_at,
                          const std::string& status);

// After the database was replaced by a restore: each schedule's next firing is one whole period after `at`, so
// data brought back from a backup do not set off at once the runs they had been due for. A schedule whose
// interval cannot be read is left as it is (the scheduler skips it).
void restart_schedule_clocks(SQLite::Database& db, TimePoint at);

// ---- what the scheduler task does with them

// At start: runs the previous process left "running" become "interrupted" and their schedules are disabled.
void recover_interrupted_runs(SQLite::Database& db);

// A run the page claimed longer ago than this without reporting back has been lost (a page closed mid-run).
inline constexpr std::chrono::hours kScheduledRunTimeout{1};

// Runs claimed before `at` minus the time-out and never finished become "failed", so the schedule fires
// again; each is logged. Returns how many.
int time_out_lost_runs(SQLite::Database& db, TimePoint at);

struct DueSchedule {
  std::string id;
  std::string chain_id;
  std::string chain_source;
};

// The enabled schedules not running that are due now (each judged at the clock's current time), in the
// order read. An interval text that is not one is logged and skipped on every pass.
std::vector<DueSchedule> due_chain_schedules(SQLite::Database& db);

// Marks one firing; false when the schedule was disabled or deleted since it was read.
bool mark_schedule_fired(SQLite::Database& db, const std::string& id, const std::string& fired_at);
// The firing could not be announced.
void mark_schedule_dispatch_failed(SQLite::Database& db, const std::string& id, const std::string& fired_at);

}  // namespace plixa
