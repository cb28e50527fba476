#include "app/app_state.h"

#include "core/util/error.h"

namespace plixa {

DbLock::DbLock(AppState& state) : state_(state), lock_(state.db->mutex) {
  if (state.db->poisoned) throw Error(kPoisonedLock);
}

AppConfig read_config(AppState& state) {
  std::lock_guard lock(state.config->mutex);
  if (state.config->poisoned) throw Error(kPoisonedLock);
  return state.config->value;
}

}  // namespace plixa
