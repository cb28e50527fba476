/*
 * Keeps the program's one table of commands and runs a command by name. Registration functions are
 * collected in a list during static initialisation; the first use of the table calls them, checks
 * records and handlers against each other, and keeps the result unchanged from then on. The
 * dispatch functions look the name up and pass the entry to run(), which checks state and session,
 * calls the handler and turns an exception into an error reply. A registration that arrives after
 * the table is built has no effect.
 */
#include "app/ipc/dispatcher.h"

#include "app/ipc/worker_pool.h"
#include "core/platform/database.h"
#include "core/platform/log.h"
#include "core/util/bounds.h"

#include <fmt/ranges.h>
#include <stdexcept>

namespace plixa {

namespace {
// A function-local static, built on first use: the registration objects in other source files may
// be constructed before this file's own globals, and would otherwise push into a vector that does
// not exist yet.
std::vector<void (*)(CommandTable&)>& registrations() {
  static std::vector<void (*)(CommandTable&)> all;
  return all;
}
}  // namespace

CommandRegistration::CommandRegistration(void (*fn)(CommandTable&)) { registrations().push_back(fn); }

namespace {
void attach(std::map<std::string, CommandSpec, std::less<>>& entries, std::string_view name, CommandSpec spec) {
  spec.record = find_command_record(name);
  if (!spec.record) throw std::logic_error(fmt::format("handler for `{}`, which has no command record", name));
  // emplace leaves an existing entry alone and returns false, so a duplicate stops the build of
  // the table instead of silently replacing the first handler.
  if (!entries.emplace(std::string(name), std::move(spec)).second)
    throw std::logic_error(fmt::format("a second handler for `{}`", name));
}
}  // namespace

void CommandTable::on(std::string_view name, Handler handler, std::source_location where) {
  attach(entries_, name, CommandSpec{nullptr, std::move(handler), nullptr, where.file_name()});
}

void CommandTable::on_text(std::string_view name, TextHandler handler, std::source_location where) {
  attach(entries_, name, CommandSpec{nullptr, nullptr, std::move(handler), where.file_name()});
}

// The pointer stays good for as long as the table does, since map nodes do not move;
// dispatch_with_callback relies on this when it hands the entry to a worker.
const CommandSpec* CommandTable::find(const std::string& name) const {
  auto it = entries_.find(name);
  return it == entries_.end() ? nullptr : &it->second;
}

std::vector<std::string> CommandTable::names() const {
  std::vector<std::string> out;
  for (const auto& [k, v] : entries_) out.push_back(k);
  return out;
}

std::vector<std::string_view> CommandTable::unhandled() const {
  std::vector<std::string_view> out;
  for (const CommandRecord& r : command_records())
    if (entries_.find(r.name) == entries_.end()) out.push_back(r.name);
  return out;
}

// Initialisation of a local static is thread-safe, so concurrent first callers wait for one build.
// If the build throws, the static stays uninitialised and the next call tries again.
const CommandTable& command_table() {
  static const CommandTable table = [] {
    CommandTable t;
    // The order of the functions depends on static initialisation across source files and is not
    // fixed. It does not matter here, because entries are sorted by name and duplicates are
    // refused.
    for (auto fn : registrations()) fn(t);
    if (auto missing = t.unhandled(); !missing.empty())
      throw std::logic_error(fmt::format("command records without a handler: {}", fmt::join(missing, ", ")));
    return t;
  }();
  return table;
}

namespace {
Reply run(const CommandSpec& spec, const Json& args, AppState* state, const ReplyText::Reader* reader = nullptr) {
  const CommandRecord& command = *spec.record;
  Reply r;
  if (command.uses_state && !state) {
    r.error = fmt::format(
        "state not managed for field `state` on command `{}`. You must call `.manage()` before using this command",
        command.name);
    return r;
  }
  // Set up before the arguments are wrapped and kept outside the try block, so it covers the
  // session check and the handler and can still be asked for a refusal afterwards.
  std::optional<BoundsWatch> bounds;
  if (is_held_to_bounds(command)) bounds.emplace(takes_calendar_dates(command));
  try {
    Args a(std::string(command.name), args);
    // A session id sent with any command is checked, with the command's access need.
    if (checks_the_session(command)) {
      // A session id of the wrong kind is left to the handler, which reports it in its argument order.
      const Json& sid = args.is_object() && args.contains("sessionId") ? args["sessionId"] : Json();
      // The session is checked here alone: handlers take the user it let in from `Args::caller`, and the
      // records they read take its name for their "by" fields.
      if (sid.is_string()) {
        // The lock ends with this block, before the handler runs and takes its own. If the check
        // throws, the handler is not called; if it returns no user, the handler runs without a
        // caller set.
        DbLock lock(*state);
        if (auto user = require_session(lock.conn(), sid.get<std::string>(), command.access))
          a.set_caller(user->user_id, user->username);
      }
    }
    if (spec.text_handler) {
      ReplyText out(reader);  // a failure part way leaves none of it in the reply
      spec.text_handler(command.uses_state ? state : nullptr, a, out);
      r.text = std::move(out.text);
    } else
      r.value = spec.handler(command.uses_state ? state : nullptr, a);
    r.ok = true;
    // A refusal turns a finished command into a failure: the whole reply is replaced, so neither
    // value nor text goes out beside the error.
    if (bounds && bounds->refusal()) r = Reply{false, nullptr, *bounds->refusal()};
  } catch (const SQLite::Exception& e) {
    // This clause has to stand before the std::exception one: SQLite::Exception derives from
    // std::runtime_error, and the general clause would take it first and bypass
    // database_error_text.
    settle_lock_failure(std::current_exception());
    r.error = database_error_text(e);
  } catch (const std::exception& e) {
    settle_lock_failure(std::current_exception());
    r.error = e.what();
  } catch (...) {
    settle_lock_failure(std::current_exception());
    r.error = fmt::format("Command {} failed", command.name);
  }
  return r;
}
}  // namespace

// Empty text marks a reply that carries `value`, since JSON text has at least one character; even
// an empty list from a text handler is `[]`.
std::string value_text(const Reply& r) { return r.text.empty() ? dump_json(r.value) : r.text; }

// The text is spliced in unparsed, so it must already be one complete JSON value: `[]` becomes
// {"ok":[]}.
std::string answer_text(const Reply& r) {
  if (!r.ok) return dump_json(Json{{"error", r.error}});
  std::string out = "{\"ok\":";
  if (r.text.empty())
    out += dump_json(r.value);
  else
    out += r.text;
  out += '}';
  return out;
}

Reply dispatch(const std::string& name, const Json& args, AppState* state) {
  const CommandSpec* spec = command_table().find(name);
  if (!spec) return Reply{false, nullptr, fmt::format("Command {} not found", name)};
  return run(*spec, args, state);
}

Reply dispatch_in_pieces(const std::string& name, const Json& args, AppState* state, const ReplyText::Reader& reader) {
  const CommandSpec* spec = command_table().find(name);
  if (!spec) return Reply{false, nullptr, fmt::format("Command {} not found", name)};
  return run(*spec, args, state, &reader);
}

// An unknown name and a command that stays on the window thread call `done` before this function
// returns; otherwise `done` runs on a worker thread, possibly after the return.
void dispatch_with_callback(const std::string& name, const Json& args, std::shared_ptr<AppState> state,
                            std::function<void(Reply)> done) {
  const CommandSpec* spec = command_table().find(name);
  if (!spec) {
    done(Reply{false, nullptr, fmt::format("Command {} not found", name)});
    return;
  }
  if (!leaves_the_window_thread(*spec->record)) {
    done(run(*spec, args, state.get()));
    return;
  }
  // The closure copies `args` and shares ownership of the state, because the caller's references
  // may be gone by the time a worker starts.
  command_workers().post([spec, args, state, done = std::move(done)] { done(run(*spec, args, state.get())); });
}

}  // namespace plixa
