// Sample-data commands: the production-board sample, the full sample set and the trend history. Each holds the
// database for its whole run; the two that use the workflow read it under the database lock.
#include "core/system/sample_data.h"
#include "app/ipc/dispatcher.h"

namespace plixa {
namespace {

void register_seeds(CommandTable& t) {
  t.on("seed_sample_data", [](AppState* state, const Args&) -> Json {
    DbLock db(*state);
    const WorkflowConfig workflow = read_config(*state).workflow;
    return to_json(seed_sample_data(db.conn(), workflow));
  });
  t.on("seed_full_sample_data", [](AppState* state, const Args&) -> Json {
    DbLock db(*state);
    const WorkflowConfig workflow = read_config(*state).workflow;
    return to_json(seed_full_sample_data(db.conn(), workflow));
  });
  t.on("seed_trend_data", [](AppState* state, const Args&) -> Json {
    DbLock db(*state);
    return to_json(seed_trend_data(db.conn()));
  });
}

const CommandRegistration register_seeds_registered(register_seeds);

}  // namespace
}  // namespace plixa
