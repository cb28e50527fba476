/*
 * Builds handlers that read their arguments first and take the database lock only for the
 * operation itself. The key and event names are captured as bare pointers, so they must outlive
 * the handler, as string literals do.
 */
#include "app/ipc/handler_kit.h"

#include <cmath>

#include "app/webhooks.h"

namespace plixa {

Json number_or_null(double value) { return std::isfinite(value) ? Json(value) : Json(nullptr); }

Handler by_id_as_caller(const char* id_key,
                        void (*operation)(SQLite::Database&, const std::string&, const std::optional<std::string>&)) {
  return [id_key, operation](AppState* state, const Args& a) -> Json {
    const std::string id = a.text(id_key);
    const std::optional<std::string> user = a.caller();
    DbLock db(*state);
    operation(db.conn(), id, user);
    return nullptr;
  };
}

Handler announced_by_id(const char* id_key, void (*operation)(SQLite::Database&, const std::string&),
                        const char* event_key, const char* entity_type) {
  return [id_key, operation, event_key, entity_type](AppState* state, const Args& a) -> Json {
    const std::string id = a.text(id_key);
    {
      DbLock db(*state);
      operation(db.conn(), id);
    }
    // Reached only when the operation returned normally; if it throws, no event goes out.
    dispatch_webhook_event(state->db, event_key, entity_type, id, Json{{"id", id}});
    return nullptr;
  };
}

}  // namespace plixa
