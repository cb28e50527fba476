#include "app/app_state.h"

#include <SQLiteCpp/Exception.h>

#include <system_error>
#include <utility>

#include "core/platform/log.h"
#include "core/platform/savepoint.h"
#include "core/util/bounds.h"
#include "core/util/error.h"

namespace plixa {

namespace {
// The database lock this thread last let go of while an exception was escaping through it, until the catcher
// of that exception settles it (or the thread takes the lock again, so the failure was caught and handled).
thread_local Guarded<Database>* t_unwound_db = nullptr;

// A write command that has read a value out of bounds holds the database inside a transaction that is rolled
// back when the lock goes (core/util/bounds.h): its own checks still answer, and nothing it writes stays. The
// lock is not re-entrant, so a thread holds at most one of these.
thread_local std::optional<SavepointGuard> t_undone;
thread_local BoundsWatch* t_watching = nullptr;
}  // namespace

DbLock::DbLock(AppState& state)
    : state_(state), lock_(state.db->mutex), failures_at_entry_(std::uncaught_exceptions()) {
  t_unwound_db = nullptr;
  if (state.db->poisoned) throw Error(kPoisonedLock);
  if (BoundsWatch* watch = bounds_watch()) {
    if (watch->refusal()) {
      t_undone.emplace(conn());
    } else {
      t_watching = watch;
      watch->holding_database = true;
    }
  }
}

DbLock::~DbLock() {
  t_undone.reset();
  if (t_watching) std::exchange(t_watching, nullptr)->holding_database = false;
  if (std::uncaught_exceptions() > failures_at_entry_) t_unwound_db = state_.db.get();
}

void settle_lock_failure(const std::exception_ptr& failure) {
  Guarded<Database>* cell = std::exchange(t_unwound_db, nullptr);
  if (!cell || !failure) return;
  try {
    std::rethrow_exception(failure);
  } catch (const Error&) {
  } catch (const SQLite::Exception&) {
  } catch (const std::system_error&) {
    // The system's refusals (a full disk, a missing file) are answers, as the database's are, not faults.
  } catch (const std::exception& e) {
    cell->poisoned = true;
    LOG_ERROR("[APP] a task failed inside the database lock, which stays broken: {}", e.what());
  } catch (...) {
    cell->poisoned = true;
    LOG_ERROR("[APP] a task failed inside the database lock, which stays broken");
  }
}

AppConfig read_config(AppState& state) {
  std::lock_guard lock(state.config->mutex);
  if (state.config->poisoned) throw Error(kPoisonedLock);
  return state.config->value;
}

}  // namespace plixa
