// Background tasks of the process. The mobile server and the chain scheduler register here when built.
#include "app/startup.h"

namespace plixa {

void start_background_tasks(const std::shared_ptr<AppState>&) {}
void stop_background_tasks() {}

}  // namespace plixa
