#include "app/ipc/dispatcher.h"

#include <thread>

#include "core/log.h"

namespace plixa {

namespace {
std::vector<void (*)(CommandTable&)>& registrations() {
  static std::vector<void (*)(CommandTable&)> all;
  return all;
}
}  // namespace

CommandRegistration::CommandRegistration(void (*fn)(CommandTable&)) { registrations().push_back(fn); }

void CommandTable::add(std::string name, Handler handler, CommandOptions options) {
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
    // A session id sent with any command is checked, with the command's access need.
    if (state && spec.access != Access::Open) {
      if (auto sid = a.session_id()) {
        DbLock lock(*state);
        require_session_user(lock.conn(), sid, spec.access);
      }
    }
    r.value = spec.handler(spec.uses_state ? state : nullptr, a);
    r.ok = true;
  } catch (const SQLite::Exception& e) {
    r.error = e.what();
  } catch (const std::exception& e) {
    r.error = e.what();
  }
  return r;
}
}  // namespace

Reply dispatch(const std::string& name, const Json& args, AppState* state) {
  const CommandSpec* spec = command_table().find(name);
  if (!spec) return Reply{false, nullptr, fmt::format("Command {} not found", name)};
  return run(*spec, args, state);
}

void dispatch_with_callback(const std::string& name, const Json& args, std::shared_ptr<AppState> state,
                            std::function<void(Reply)> done) {
  const CommandSpec* spec = command_table().find(name);
  if (!spec) {
    done(Reply{false, nullptr, fmt::format("Command {} not found", name)});
    return;
  }
  if (spec->mode == Mode::Sync) {
    done(run(*spec, args, state.get()));
    return;
  }
  std::thread([spec, args, state, done = std::move(done)] { done(run(*spec, args, state.get())); }).detach();
}

}  // namespace plixa
