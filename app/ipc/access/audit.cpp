// The audit log.
#include <limits>

#include "app/ipc/dispatcher.h"
#include "app/ipc/handler_kit.h"
#include "core/access/audit.h"

namespace plixa {
namespace {

Json to_json(const AuditEntry& e) {
  return Json{{"id", e.id},
              {"user_id", opt_json(e.user_id)},
              {"action", e.action},
              {"entity_type", e.entity_type},
              {"entity_id", e.entity_id},
              {"old_data", opt_json(e.old_data)},
              {"new_data", opt_json(e.new_data)},
              {"created_at", e.created_at}};
}

void register_audit(CommandTable& t) {
  t.on("list_audit_log", [](AppState* state, const Args& a) -> Json {
    AuditFilter f;
    f.entity_type = a.opt_text("entityType");
    f.entity_id = a.opt_text("entityId");
    f.action = a.opt_text("action");
    // Missing or null gives 100. The range is all of int64_t, so this line refuses only values
    // that aren't whole numbers or don't fit the type.
    f.limit = a.opt_whole("limit", "i64", std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max())
                  .value_or(100);
    // Taken after the arguments are read, so a bad argument fails without holding the database.
    DbLock db(*state);
    return json_array(list_audit_log(db.conn(), f), to_json);
  });
}

// Hands register_audit over during static initialisation; nothing else here calls it.
const CommandRegistration register_audit_registered(register_audit);

}  // namespace
}  // namespace plixa
