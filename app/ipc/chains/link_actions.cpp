// The one command through which a chain runs a business step: the step runs once per request key, inside one
// savepoint with its receipt, and a failed step leaves nothing behind and its key free.
#include "app/ipc/chains/link_executor.h"
#include "app/ipc/dispatcher.h"
#include "app/mobile_link.h"
#include "core/platform/mutation_receipts.h"

namespace plixa {
namespace {

// A chain step asks of a caller's session what the step's own command asks of it; a name outside the list is
// refused by the executor, after the session has been found live.
Access step_access(const std::string& command) {
  const CommandRecord* record = is_link_command(command) ? find_command_record(command) : nullptr;
  return record ? record->access : Access::Read;
}

void register_link_actions(CommandTable& t) {
  // The dispatcher does not gate it: the access needed is that of the step it runs.
  t.on("execute_link_action", [](AppState* state, const Args& a) -> Json {
    const std::string command = a.text("command");
    const Json& args = a.any("args");
    const std::string key = a.text("requestKey");
    const auto sid = a.session_id();
    DbLock db(*state);
    std::optional<std::string> user;
    if (sid) user = audit_user(require_session_user(db.conn(), sid, step_access(command)));
    // Members in ascending order at every level, so the same arguments sent in another order replay.
    const std::string payload = receipt_payload(with_sorted_keys(args));
    return with_request_key(db.conn(), RequestKey{key, "corvanti:" + command}, payload,
                            [&] { return execute_link_command(db.conn(), command, args, user); });
  });
}

const CommandRegistration register_link_actions_registered(register_link_actions);

}  // namespace
}  // namespace plixa
