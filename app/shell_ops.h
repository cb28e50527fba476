// The shell's own built-in operations, as the page calls them: "plugin:<service>|<operation>".
// They are checked against the page's permission set before anything runs; the program's own commands
// (the dispatcher's table) never are.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "app/ipc/dispatcher.h"
#include "core/util/json.h"
#include "plixa_version.h"

namespace plixa {

struct Updater;  // app/updater.h

// Who the program is, fixed when it is built (kAppVersion: plixa_version.h).
inline constexpr const char* kProductName = "Quorvalinde";

// What a face can do on the platform's side. A face leaves out what it cannot do; the operation then
// answers that it is not available.
struct ShellHost {
  // Opens an address with the system's default program; throws Error with the reason on failure.
  std::function<void(const std::string& address)> open_address;
  // Ends this run and starts the program again; the call's reply is never seen.
  std::function<void()> restart;
  // The program's updater (app/updater.h); absent in a face that offers no updates.
  std::shared_ptr<Updater> updater;
};

// True for a name in the built-in form ("plugin:...").
bool is_shell_op(const std::string& name);

// True for the operations that wait on the network (the updater's): a face runs them off its main thread.
bool shell_op_waits_on_network(const std::string& name);

// The permission set: may the page call this built-in operation at all?
bool is_granted(const std::string& name);

// The open operation's rule: mailto:, tel:, http:// or https:// followed by a word character and more.
bool may_open_address(const std::string& address);

// Checks the permission set, then runs the operation. Texts on failure:
//   "{name} not allowed"              outside the permission set
//   "{name} is not available"         granted, but not provided by this face
//   "Not allowed to open path {path}" an address the open operation refuses
Reply run_shell_op(const std::string& name, const Json& args, const ShellHost& host);

}  // namespace plixa
