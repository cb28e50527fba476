// Placeholder bodies until users, sessions, audit and receipts land; replaced by their own files.
#include "core/commands/audit.h"
#include "core/commands/receipts.h"
#include "core/commands/sessions.h"
#include "core/db/savepoint.h"
#include "core/util/error.h"
#include "core/util/ids.h"

namespace plixa {

void record_audit(SQLite::Database& db, const std::string& action, const std::string& entity_type,
                  const std::string& entity_id, const std::optional<std::string>& new_data,
                  const std::optional<std::string>& user_id) {}

Json with_request_key(SQLite::Database& db, const std::optional<std::string>& request_key, const std::string& scope,
                      const std::string& payload, const std::function<Json()>& operation) {
  // The commit follows the operation, so an exception from it leaves the savepoint uncommitted.
  SavepointGuard sp(db);
  Json result = operation();
  sp.commit();
  return result;
}

std::optional<SessionUser> lookup_session(SQLite::Database&, const std::string&) { return std::nullopt; }

std::string require_session_user(SQLite::Database& db, const std::optional<std::string>& session_id, Access) {
  // A missing id passes as "anonymous", while an id that is given, even an empty one, is refused.
  if (!session_id) return "anonymous";
  throw Error("Session expired or invalid");
}

std::optional<std::string> audit_user(const std::string& gate_result) {
  // "anonymous" is a reserved gate result: it becomes no user here, so a real user id must not
  // have that value. Other results pass through unchanged.
  if (gate_result == "anonymous") return std::nullopt;
  return gate_result;
}

}  // namespace plixa
