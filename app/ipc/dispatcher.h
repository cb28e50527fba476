// The one door from every face to the commands: exact-name lookup, then the handler.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/ipc/args.h"
#include "core/access/sessions.h"
#include "core/util/json.h"

namespace plixa {

enum class Mode { Sync, Async };

// A handler reads its arguments, does its work and returns its JSON result; an exception is its error text.
// `state` is null only for commands that take no application state.
using Handler = std::function<Json(AppState* state, const Args& args)>;

struct CommandSpec {
  std::string name;
  Mode mode = Mode::Sync;
  bool uses_state = true;
  Handler handler;
  // What a caller that sends a session id needs (the dispatcher checks it before the handler runs).
  Access access = Access::Write;
};

struct CommandOptions {
  Access access = Access::Write;
  Mode mode = Mode::Sync;
  bool uses_state = true;
};

class CommandTable {
 public:
  void add(std::string name, Handler handler, CommandOptions options = {});
  // Shorthands: a read-only command, an admin-only command.
  void read(std::string name, Handler handler) { add(std::move(name), std::move(handler), {Access::Read}); }
  void write(std::string name, Handler handler) { add(std::move(name), std::move(handler), {Access::Write}); }
  void admin(std::string name, Handler handler) { add(std::move(name), std::move(handler), {Access::Admin}); }
  void open(std::string name, Handler handler) { add(std::move(name), std::move(handler), {Access::Open}); }
  const CommandSpec* find(const std::string& name) const;
  std::vector<std::string> names() const;

 private:
  std::map<std::string, CommandSpec> entries_;
};

// The program's table, built once from every subsystem's registration.
const CommandTable& command_table();

// Each handler file registers its commands with one static object:
//   static const CommandRegistration reg([](CommandTable& t) { t.read("list_customers", ...); });
struct CommandRegistration {
  explicit CommandRegistration(void (*fn)(CommandTable&));
};

struct Reply {
  bool ok = false;
  Json value;         // on success
  std::string error;  // on failure: the message the page shows
};

// Runs a command to completion on the calling thread (asynchronous commands included).
Reply dispatch(const std::string& name, const Json& args, AppState* state);

// Runs a command and calls `done` with its reply: synchronous ones at once, asynchronous ones from a worker.
void dispatch_with_callback(const std::string& name, const Json& args, std::shared_ptr<AppState> state,
                            std::function<void(Reply)> done);

// A command-name test: does the table hold it?
bool is_known_command(const std::string& name);

}  // namespace plixa
