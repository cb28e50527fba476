/*
 * Reads interval and time texts, decides which schedules are due, and moves each row of
 * chain_schedules through the states of a run. A firing passes from mark_schedule_fired ('fired')
 * to begin_scheduled_run ('running') to finish_scheduled_run (an outcome), and the text in
 * last_run_at identifies it throughout. Claiming and finishing put the expected state in the WHERE
 * clause and return whether a row changed, so a stale or repeated report has no effect. A claimed
 * row stays out of due_chain_schedules until it is finished, timed out by time_out_lost_runs or
 * closed by recover_interrupted_runs at start.
 */
#include "core/chains/chain_schedules.h"

#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include <charconv>
#include <limits>
#include <utility>

#include "core/platform/bind.h"
#include "core/platform/log.h"
#include "core/util/error.h"
#include "core/util/utf8.h"

namespace plixa {

namespace {

constexpr const char* kIntervalMessage =
    "Use every_Ns, every_Nm, every_Nh, or every_Nd with an interval of at least 30 seconds";

// ---- reading times

bool digits(std::string_view s, size_t at, size_t n, int& out) {
  if (at + n > s.size()) return false;
  out = 0;
  for (size_t i = at; i < at + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    out = out * 10 + (s[i] - '0');
  }
  return true;
}

// "YYYY-MM-DD?HH:MM:SS" at the start of `s`, with `sep` one of the separators allowed; the instant as if UTC.
std::optional<TimePoint> read_date_time(std::string_view s, std::string_view seps) {
  int y, mo, d, h, mi, sec;
  // The first digits call checks its own range and the size test comes before s[4], so a short
  // text is never indexed past its end. Characters after the nineteenth are ignored;
  // parse_schedule_time checks the length for that reason.
  if (!digits(s, 0, 4, y) || s.size() < 19 || s[4] != '-' || !digits(s, 5, 2, mo) || s[7] != '-' ||
      !digits(s, 8, 2, d) || seps.find(s[10]) == std::string_view::npos || !digits(s, 11, 2, h) || s[13] != ':' ||
      !digits(s, 14, 2, mi) || s[16] != ':' || !digits(s, 17, 2, sec))
    return std::nullopt;
  using namespace std::chrono;
  year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
  // ok() refuses a day its month does not have, such as 2030-02-30. A seconds value of 60 is
  // refused as well.
  if (!ymd.ok() || h > 23 || mi > 59 || sec > 59) return std::nullopt;
  return TimePoint(sys_days(ymd)) + hours(h) + minutes(mi) + seconds(sec);
}

std::optional<TimePoint> read_rfc3339(std::string_view s) {
  try {
    return parse_rfc3339(s);
  } catch (const Error&) {
    return std::nullopt;
  }
}

ChainSchedule read_schedule(SQLite::Statement& q) {
  return ChainSchedule{q.getColumn(0).getString(), q.getColumn(1).getString(),     q.getColumn(2).getString(),
                       q.getColumn(3).getString(), q.getColumn(4).getInt64() != 0, opt_column(q.getColumn(5)),
                       opt_column(q.getColumn(6)), opt_column(q.getColumn(7)),     q.getColumn(8).getString(),
                       opt_column(q.getColumn(9))};
}

}  // namespace

std::optional<int64_t> parse_schedule_interval(const std::string& text) {
  const std::string t = trim_unicode_space(text);
  constexpr std::string_view kPrefix = "every_";
  if (t.size() <= kPrefix.size() || t.compare(0, kPrefix.size(), kPrefix) != 0) return std::nullopt;
  uint64_t factor = 0;
  switch (t.back()) {
    case 's':
      factor = 1;
      break;
    case 'm':
      factor = 60;
      break;
    case 'h':
      factor = 3600;
      break;
    case 'd':
      factor = 86400;
      break;
    default:
      return std::nullopt;
  }
  std::string_view count(t.data() + kPrefix.size(), t.size() - kPrefix.size() - 1);
  // from_chars accepts no plus sign, so one is removed here. A second one, as in every_++5m, then
  // fails the digit test below.
  if (!count.empty() && count.front() == '+') count.remove_prefix(1);
  if (count.empty()) return std::nullopt;
  for (char c : count)
    if (c < '0' || c > '9') return std::nullopt;
  uint64_t n = 0;
  auto [end, ec] = std::from_chars(count.data(), count.data() + count.size(), n);
  if (ec != std::errc() || end != count.data() + count.size() || n == 0) return std::nullopt;
  // Dividing first shows whether n * factor would wrap. A product that fits uint64_t can still be
  // too large for the result: 153722867280912931 minutes make 9223372036854775860 seconds, 53
  // above the int64_t maximum, and the next test refuses them.
  if (n > std::numeric_limits<uint64_t>::max() / factor) return std::nullopt;
  const uint64_t period = n * factor;
  if (period > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) || period < 30) return std::nullopt;
  return static_cast<int64_t>(period);
}

std::optional<TimePoint> parse_schedule_time(const std::string& text) {
  if (auto t = read_rfc3339(text)) return t;
  if (text.size() == 19) return read_date_time(text, " ");
  return std::nullopt;
}

bool is_schedule_due(TimePoint at, int64_t period_seconds, const std::optional<std::string>& last_run_at,
                     const std::optional<std::string>& next_run_at) {
  if (next_run_at) {
    auto next = parse_schedule_time(*next_run_at);
    // An unreadable next_run_at gives false without falling back to the period, even for a
    // schedule that has never fired.
    return next && at >= *next;
  }
  if (!last_run_at) return true;
  auto last = parse_schedule_time(*last_run_at);
  if (!last) return false;
  // The cast drops the fraction, so 59.9 seconds count as 59 and miss a period of 60. A last run
  // in the future gives a zero or negative count, which is below any accepted period.
  return std::chrono::duration_cast<std::chrono::seconds>(at - *last).count() >= period_seconds;
}

void check_chain_schedule(const ChainSchedule& s) {
  if (!parse_schedule_interval(s.cron_expr)) throw Error(kIntervalMessage);
  if ((s.chain_source != "local" && s.chain_source != "shared") || trim_unicode_space(s.chain_id).empty())
    throw Error("Schedule requires a local or shared workflow");
}

void check_scheduled_run_status(const std::string& status) {
  if (status != "completed" && status != "failed" && status != "deferred" && status != "needs_operator" &&
      status != "skipped")
    throw Error("Invalid scheduled run result");
}

std::vector<ChainSchedule> list_chain_schedules(SQLite::Database& db) {
  SQLite::Statement q(db,
                      "SELECT id, chain_id, chain_source, cron_expr, enabled, last_run_at, last_run_status, "
                      "next_run_at, created_at, created_by FROM chain_schedules ORDER BY created_at DESC");
  std::vector<ChainSchedule> out;
  while (q.executeStep()) {
    // SQLite can hold another type than the column declares, and getInt64 would convert it
    // silently. One such row fails the whole list.
    if (q.getColumn(4).getType() != SQLITE_INTEGER) {
      static constexpr const char* kTypes[] = {"", "Integer", "Real", "Text", "Blob", "Null"};
      throw Error(fmt::format("Invalid column type {} at index: 4, name: enabled", kTypes[q.getColumn(4).getType()]));
    }
    out.push_back(read_schedule(q));
  }
  return out;
}

// The conflict clause leaves out the run fields and the creation fields, so a page that saves an
// old copy cannot overwrite the state of a run in progress. The values bound for them count only
// when the row is new.
void save_chain_schedule(SQLite::Database& db, const ChainSchedule& s) {
  check_chain_schedule(s);
  SQLite::Statement q(db,
                      "INSERT INTO chain_schedules (id, chain_id, chain_source, cron_expr, enabled, last_run_at, "
                      "last_run_status, next_run_at, created_at, created_by) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, "
                      "?8, ?9, ?10) ON CONFLICT(id) DO UPDATE SET chain_id = excluded.chain_id, chain_source = "
                      "excluded.chain_source, cron_expr = excluded.cron_expr, enabled = excluded.enabled, "
                      "next_run_at = excluded.next_run_at");
  q.bind(1, s.id);
  q.bind(2, s.chain_id);
  q.bind(3, s.chain_source);
  q.bind(4, s.cron_expr);
  q.bind(5, s.enabled ? 1 : 0);
  bind_opt(q, 6, s.last_run_at);
  bind_opt(q, 7, s.last_run_status);
  bind_opt(q, 8, s.next_run_at);
  q.bind(9, s.created_at);
  bind_opt(q, 10, s.created_by);
  q.exec();
  LOG_INFO("[ChainSchedule] saved id={} cron='{}' enabled={}", s.id, s.cron_expr, s.enabled);
}

void delete_chain_schedule(SQLite::Database& db, const std::string& id) {
  SQLite::Statement q(db, "DELETE FROM chain_schedules WHERE id = ?1");
  q.bind(1, id);
  q.exec();
  LOG_INFO("[ChainSchedule] deleted id={}", id);
}

void toggle_chain_schedule(SQLite::Database& db, const std::string& id, bool enabled) {
  SQLite::Statement q(db, "UPDATE chain_schedules SET enabled = ?2 WHERE id = ?1");
  q.bind(1, id);
  q.bind(2, enabled ? 1 : 0);
  q.exec();
}

// Test and change are one statement, so when a firing is claimed twice only the first call changes
// a row. The time is compared as text: the caller must return the stored string itself, not the
// same instant written differently.
bool begin_scheduled_run(SQLite::Database& db, const std::string& id, const std::string& dispatched_at) {
  SQLite::Statement q(db,
                      "UPDATE chain_schedules SET last_run_status = 'running' WHERE id = ?1 AND last_run_at = ?2 "
                      "AND last_run_status = 'fired' AND enabled = 1");
  q.bind(1, id);
  q.bind(2, dispatched_at);
  return q.exec() == 1;
}

bool finish_scheduled_run(SQLite::Database& db, const std::string& id, const std::string& dispatched_at,
                          const std::string& status) {
  check_scheduled_run_status(status);
  // The enabled flag is not tested, so a run whose schedule was switched off meanwhile can still
  // report. With last_run_at and next_run_at both null after 'deferred', is_schedule_due answers
  // true at once.
  SQLite::Statement q(db,
                      "UPDATE chain_schedules SET last_run_status = ?3, last_run_at = CASE WHEN ?3 = 'deferred' "
                      "THEN NULL ELSE last_run_at END WHERE id = ?1 AND last_run_at = ?2 AND last_run_status = "
                      "'running'");
  q.bind(1, id);
  q.bind(2, dispatched_at);
  q.bind(3, status);
  return q.exec() == 1;
}

void recover_interrupted_runs(SQLite::Database& db) {
  // This goes by status alone, whatever the age of the run. Called while the page plays a chain,
  // it would cut off a live run, whose finish would no longer find 'running'.
  db.exec("UPDATE chain_schedules SET last_run_status = 'interrupted', enabled = 0 WHERE last_run_status = 'running'");
}

int time_out_lost_runs(SQLite::Database& db, TimePoint at) {
  std::vector<std::pair<std::string, std::string>> lost;
  {
    SQLite::Statement q(db, "SELECT id, last_run_at FROM chain_schedules WHERE last_run_status = 'running'");
    while (q.executeStep()) {
      if (q.getColumn(1).isNull()) continue;
      std::string fired = q.getColumn(1).getString();
      auto t = parse_schedule_time(fired);
      // The age counts from the firing, because a claim stores no time of its own. Exactly one
      // hour is still within the limit.
      if (t && at - *t > kScheduledRunTimeout) lost.emplace_back(q.getColumn(0).getString(), std::move(fired));
    }
  }
  int count = 0;
  for (const auto& [id, fired] : lost) {
    // The condition repeats what was read above, so a run that has reported back since then keeps
    // its outcome and is not counted.
    SQLite::Statement q(db,
                        "UPDATE chain_schedules SET last_run_status = 'failed' WHERE id = ?1 AND last_run_at = ?2 "
                        "AND last_run_status = 'running'");
    q.bind(1, id);
    q.bind(2, fired);
    if (q.exec() == 1) {
      ++count;
      LOG_WARN("[ChainScheduler] run of schedule {} fired at {} never reported back; marked failed", id, fired);
    }
  }
  return count;
}

std::vector<DueSchedule> due_chain_schedules(SQLite::Database& db) {
  // NULL needs its own test: in SQL, NULL != 'running' is not true, and schedules that never fired
  // would drop out. Rows still 'fired' are let through, so a firing nobody claims is followed by
  // another once the period has passed.
  SQLite::Statement q(db,
                      "SELECT id, chain_id, chain_source, cron_expr, last_run_at, next_run_at FROM chain_schedules "
                      "WHERE enabled = 1 AND (last_run_status IS NULL OR last_run_status != 'running')");
  std::vector<DueSchedule> due;
  while (true) {
    try {
      if (!q.executeStep()) break;
    } catch (const SQLite::Exception&) {
      break;  // what was read so far is still decided
    }
    auto text = [&](int i) -> std::optional<std::string> {
      auto c = q.getColumn(i);
      if (c.getType() != SQLITE_TEXT) return std::nullopt;
      return c.getString();
    };
    auto id = text(0), chain_id = text(1), source = text(2), cron = text(3);
    // Types are checked by hand so that one malformed row is passed over while the others can
    // still fire; list_chain_schedules throws for a bad switch instead.
    const bool last_ok = q.getColumn(4).isNull() || q.getColumn(4).getType() == SQLITE_TEXT;
    const bool next_ok = q.getColumn(5).isNull() || q.getColumn(5).getType() == SQLITE_TEXT;
    if (!id || !chain_id || !source || !cron || !last_ok || !next_ok) continue;
    auto period = parse_schedule_interval(*cron);
    if (!period) {
      LOG_WARN("[ChainScheduler] unrecognized schedule '{}' on id={}", *cron, *id);
      continue;
    }
    if (is_schedule_due(now(), *period, opt_column(q.getColumn(4)), opt_column(q.getColumn(5))))
      due.push_back(DueSchedule{*id, *chain_id, *source});
  }
  return due;
}

void restart_schedule_clocks(SQLite::Database& db, TimePoint at) {
  // The new times are collected before any update, so the table is not changed under the open
  // query. Disabled schedules get a new time too.
  std::vector<std::pair<std::string, std::string>> next;
  {
    SQLite::Statement q(db, "SELECT id, cron_expr FROM chain_schedules");
    while (q.executeStep()) {
      if (q.getColumn(0).getType() != SQLITE_TEXT || q.getColumn(1).getType() != SQLITE_TEXT) continue;
      auto period = parse_schedule_interval(q.getColumn(1).getString());
      if (period) next.emplace_back(q.getColumn(0).getString(), rfc3339_exact(at + std::chrono::seconds(*period)));
    }
  }
  SQLite::Statement set(db, "UPDATE chain_schedules SET next_run_at = ?2 WHERE id = ?1");
  for (const auto& [id, when] : next) {
    set.bind(1, id);
    set.bind(2, when);
    set.exec();
    // SQLite refuses new bindings on a statement that has been stepped and not reset.
    set.reset();
  }
}

bool mark_schedule_fired(SQLite::Database& db, const std::string& id, const std::string& fired_at) {
  // Clearing next_run_at hands the decision back to the period since last_run_at, so a set start
  // time is used for one firing only.
  SQLite::Statement q(db,
                      "UPDATE chain_schedules SET last_run_at = ?2, last_run_status = 'fired', next_run_at = NULL "
                      "WHERE id = ?1 AND enabled = 1");
  q.bind(1, id);
  q.bind(2, fired_at);
  return q.exec() == 1;
}

void mark_schedule_dispatch_failed(SQLite::Database& db, const std::string& id, const std::string& fired_at) {
  // last_run_at is kept, so the next attempt comes a period later and not at the next pass.
  // Matching it leaves a newer firing untouched.
  SQLite::Statement q(db,
                      "UPDATE chain_schedules SET last_run_status = 'dispatch_failed' WHERE id = ?1 AND "
                      "last_run_at = ?2");
  q.bind(1, id);
  q.bind(2, fired_at);
  q.exec();
}

}  // namespace plixa
