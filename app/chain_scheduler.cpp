/*
 * Polls the database for due chain schedules on a background thread and announces them as events.
 * The thread recovers interrupted runs once, then alternates between a timed wait on its control
 * and a pass. A pass takes the database lock in short stretches and emits with it released. A
 * failed pass is settled against the lock and logged, and the loop goes on.
 */
#include "app/chain_scheduler.h"

#include <thread>

#include "app/events.h"
#include "core/chains/chain_schedules.h"
#include "core/platform/database.h"
#include "core/platform/log.h"
#include "core/util/error.h"

namespace plixa {

void SchedulerControl::stop() {
  {
    std::lock_guard lock(mutex);
    // Set under the mutex so the change cannot fall between the waiter's check of the flag and its
    // sleep, where the notification would be lost.
    stopping = true;
  }
  wake.notify_all();
}

namespace {

std::string failure_text(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const SQLite::Exception& e) {
    return database_error_text(e);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown failure";
  }
}

// False when the task must end: a broken lock (silently) or a recovery that failed (logged).
bool recover_at_start(AppState& state) {
  try {
    DbLock db(state);
    try {
      recover_interrupted_runs(db.conn());
    } catch (const SQLite::Exception& e) {
      LOG_WARN("[ChainScheduler] could not recover interrupted runs: {}", database_error_text(e));
      return false;
    }
    return true;
  } catch (const Error&) {
    return false;  // the lock is broken: no schedule fires until the program restarts
  } catch (...) {
    settle_lock_failure(std::current_exception());
    LOG_WARN("[ChainScheduler] could not recover interrupted runs: {}", failure_text(std::current_exception()));
    return false;
  }
}

}  // namespace

void run_scheduler_pass(AppState& state) {
  std::vector<DueSchedule> due;
  {
    DbLock db(state);
    time_out_lost_runs(db.conn(), now());
    due = due_chain_schedules(db.conn());
  }
  if (due.empty()) return;
  LOG_INFO("[ChainScheduler] firing {} schedule(s)", due.size());
  for (const DueSchedule& d : due) {
    const std::string fired_at = rfc3339_exact(now());
    {
      DbLock db(state);
      // Recorded before the event goes out; on false the schedule is skipped without one. The lock
      // ends with this block because DbLock is not re-entrant and the failure path below takes it
      // again.
      if (!mark_schedule_fired(db.conn(), d.id, fired_at)) continue;
    }
    try {
      emit_event(kScheduleFiredEvent, Json{{"dispatched_at", fired_at},
                                           {"schedule_id", d.id},
                                           {"chain_id", d.chain_id},
                                           {"chain_source", d.chain_source}});
    } catch (const std::exception& e) {
      LOG_WARN("[ChainScheduler] emit failed for schedule {}: {}", d.id, e.what());
      DbLock db(state);
      mark_schedule_dispatch_failed(db.conn(), d.id, fired_at);
    }
  }
}

void run_chain_scheduler(AppState& state, SchedulerControl& control) {
  LOG_INFO("[ChainScheduler] started");
  if (!recover_at_start(state)) return;
  auto next_tick = std::chrono::steady_clock::now();
  while (true) {
    {
      std::unique_lock lock(control.mutex);
      if (control.wake.wait_until(lock, next_tick, [&] { return control.stopping; })) return;
    }
    try {
      run_scheduler_pass(state);
    } catch (...) {
      settle_lock_failure(std::current_exception());
      LOG_WARN("[ChainScheduler] poll error: {}", failure_text(std::current_exception()));
    }
    // Counted from the previous tick, not from the end of the pass: with a 60 s period, a first
    // pass of 150 s is followed at once by the ticks due at 60 and 120, then by a wait until 180.
    next_tick += control.period;
  }
}

namespace {
std::mutex g_mutex;
std::shared_ptr<SchedulerControl> g_control;
std::thread g_thread;
}  // namespace

void start_program_chain_scheduler(const std::shared_ptr<AppState>& state) {
  // The old thread must be joined first: assigning to a std::thread that is still joinable
  // terminates the program.
  stop_program_chain_scheduler();
  auto control = std::make_shared<SchedulerControl>();
  std::lock_guard lock(g_mutex);
  g_control = control;
  g_thread = std::thread([state, control] { run_chain_scheduler(*state, *control); });
}

void stop_program_chain_scheduler() {
  std::shared_ptr<SchedulerControl> control;
  std::thread thread;
  {
    std::lock_guard lock(g_mutex);
    control = std::move(g_control);
    // Moved out so the join happens without g_mutex; a repeated stop finds both empty and does
    // nothing.
    thread = std::move(g_thread);
  }
  if (control) control->stop();
  if (thread.joinable()) thread.join();
}

}  // namespace plixa
