// Background tasks of the process: the mobile server and the chain scheduler.
#include "app/chain_scheduler.h"
#include "app/mobile_server.h"
#include "app/startup.h"

namespace plixa {

void start_background_tasks(const std::shared_ptr<AppState>& state) {
  start_program_mobile_server(state);
  start_program_chain_scheduler(state);
}

void stop_background_tasks() {
  stop_program_chain_scheduler();
  stop_program_mobile_server();
}

}  // namespace plixa
