// Background tasks of the process: the mobile server; the chain scheduler registers here when built.
#include "app/mobile_server.h"
#include "app/startup.h"

namespace plixa {

void start_background_tasks(const std::shared_ptr<AppState>& state) { start_program_mobile_server(state); }
void stop_background_tasks() { stop_program_mobile_server(); }

}  // namespace plixa
