// Every subsystem's handler file registers its commands here, one line each.
#include "app/ipc/dispatcher.h"

namespace plixa {

void register_all_commands(CommandTable& table) {
  (void)table;
}

}  // namespace plixa
