#include "app/ipc/dispatcher.h"

#include "app/ipc/command_names.h"
#include "app/ipc/worker_pool.h"
#include "core/platform/database.h"
#include "core/platform/log.h"

namespace plixa {

namespace {
std::vector<void (*)(CommandTable&)>& registrations() {
  static std::vector<void (*)(CommandTable&)> all;
  return all;
}
}  // namespace

CommandRegistration::CommandRegistration(void (*fn)(CommandTable&)) { registrations().push_back(fn); }

void CommandTable::add(std::string name, Handler handler, CommandOptions options) {
  // Where a command runs and whether it takes the state are the command table's, not each registrant's.
  if (const CommandName* known = find_command_name(name)) {
    options.mode = known->asynchronous ? Mode::Async : Mode::Sync;
    options.uses_state = known->uses_state;
  }
  std::string key = name;
  entries_[key] = CommandSpec{std::move(name), options.mode, options.uses_state, std::move(handler), options.access};
}

const CommandSpec* CommandTable::find(const std::string& name) const {
  auto it = entries_.find(name);
  return it == entries_.end() ? nullptr : &it->second;
}

std::vector<std::string> CommandTable::names() const {
  std::vector<std::string> out;
  for (const auto& [k, v] : entries_) out.push_back(k);
  return out;
}

const CommandTable& command_table() {
  static const CommandTable table = [] {
    CommandTable t;
    for (auto fn : registrations()) fn(t);
    return t;
  }();
  return table;
}

bool is_known_command(const std::string& name) { return command_table().find(name) != nullptr; }

namespace {
Reply run(const CommandSpec& spec, const Json& args, AppState* state) {
  Reply r;
  if (spec.uses_state && !state) {
    r.error = fmt::format(
        "state not managed for field `state` on command `{}`. You must call `.manage()` before using this command",
        spec.name);
    return r;
  }
  try {
    Args a(spec.name, args);
    // A session id sent with any command is checked, with the command's access need. Commands that take no
    // state never touch the database, so they have nothing to gate.
    if (spec.uses_state && spec.access != Access::Open) {
      // A session id of the wrong kind is left to the handler, which reports it in its argument order.
      const Json& sid = args.is_object() && args.contains("sessionId") ? args["sessionId"] : Json();
      // The session is checked here alone: handlers take the user it let in from `Args::caller`, and the
      // records they read take its name for their "by" fields.
      if (sid.is_string()) {
        DbLock lock(*state);
        if (auto user = require_session(lock.conn(), sid.get<std::string>(), spec.access))
          a.set_caller(user->user_id, user->username);
      }
    }
    r.value = spec.handler(spec.uses_state ? state : nullptr, a);
    r.ok = true;
  } catch (const SQLite::Exception& e) {
    settle_lock_failure(std::current_exception());
    r.error = database_error_text(e);
  } catch (const std::exception& e) {
    settle_lock_failure(std::current_exception());
    r.error = e.what();
  } catch (...) {
    settle_lock_failure(std::current_exception());
    r.error = fmt::format("Command {} failed", spec.name);
  }
  return r;
}
}  // namespace

Reply dispatch(const std::string& name, const Json& args, AppState* state) {
  const CommandSpec* spec = command_table().find(name);
  if (!spec) return Reply{false, nullptr, fmt::format("Command {} not found", name)};
  return run(*spec, args, state);
}

namespace {
// Synchronous commands whose work is copying a file of any size (an attachment, or a whole database for a
// restore or a reset): they too run on the pool, so the window's main thread is not held meanwhile.
bool copies_large_files(const std::string& name) {
  return name == "upload_attachment" || name == "upload_attachment_data" || name == "restore_database" ||
         name == "reset_business_data";
}
}  // namespace

void dispatch_with_callback(const std::string& name, const Json& args, std::shared_ptr<AppState> state,
                            std::function<void(Reply)> done) {
  const CommandSpec* spec = command_table().find(name);
  if (!spec) {
    done(Reply{false, nullptr, fmt::format("Command {} not found", name)});
    return;
  }
  if (spec->mode == Mode::Sync && !copies_large_files(name) && !runs_on_worker(name)) {
    done(run(*spec, args, state.get()));
    return;
  }
  command_workers().post([spec, args, state, done = std::move(done)] { done(run(*spec, args, state.get())); });
}

}  // namespace plixa
