// The program's command table as data: every name the page may call, its owning subsystem, whether it runs on
// a worker and whether it takes the application state. The dispatcher takes mode and state use from here.
#pragma once
#include <span>
#include <string_view>

namespace plixa {

struct CommandName {
  std::string_view name;
  int subsystem;      // 1 to 14
  bool asynchronous;  // runs on a worker thread, not the window's thread
  bool uses_state;    // takes AppState
  // Synchronous by the interface, but waits on the network: the faces still run it on a worker, so a slow
  // endpoint holds neither the window's thread nor the commands behind it.
  bool waits_on_network = false;
};

// The 255 commands of the page's interface, grouped by subsystem.
std::span<const CommandName> command_names();

// Commands the program adds beyond that interface (revoking a session, asking the local language model, the
// reports' pipeline figures over the whole database).
std::span<const CommandName> extra_command_names();

// The entry of a name in either list, matched exactly; null for any other name.
const CommandName* find_command_name(std::string_view name);

// Whether a face runs the command on a worker: the asynchronous ones and those that wait on the network.
bool runs_on_worker(std::string_view name);

}  // namespace plixa
