// The shapes many handlers share: one operation on the record an id argument names, run under the database lock;
// rows answered as a JSON array; a figure that may not be finite. A handler file builds its handlers from these
// where its command is nothing more than that shape, and writes its own lambda where it is.
#pragma once
#include <SQLiteCpp/Database.h>

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "app/ipc/dispatcher.h"

namespace plixa {

// The rows as a JSON array, each written by `write` (the row type's own to_json).
template <typename Row>
Json json_array(const std::vector<Row>& rows, std::type_identity_t<Json (*)(const Row&)> write) {
  Json out = Json::array();
  for (const Row& row : rows) out.push_back(write(row));
  return out;
}

// A figure as JSON: null when it is not a finite number.
Json number_or_null(double value);

// Reads the text argument `id_key`, then runs `operation` on it under the database lock. Answers null for an
// operation that returns nothing, else what it returns.
template <typename Result>
Handler by_id(const char* id_key, Result (*operation)(SQLite::Database&, const std::string&)) {
  return [id_key, operation](AppState* state, const Args& a) -> Json {
    const std::string id = a.text(id_key);
    DbLock db(*state);
    if constexpr (std::is_void_v<Result>) {
      operation(db.conn(), id);
      return nullptr;
    } else {
      return operation(db.conn(), id);
    }
  };
}

// The same, answering what `operation` returns as `write` puts it, still under the lock.
template <typename Result>
Handler by_id(const char* id_key, Result (*operation)(SQLite::Database&, const std::string&),
              std::type_identity_t<Json (*)(const Result&)> write) {
  return [id_key, operation, write](AppState* state, const Args& a) -> Json {
    const std::string id = a.text(id_key);
    DbLock db(*state);
    return write(operation(db.conn(), id));
  };
}

// The same for an operation that returns rows: a JSON array of them, each as `write` puts it.
template <typename Row>
Handler rows_by_id(const char* id_key, std::vector<Row> (*operation)(SQLite::Database&, const std::string&),
                   std::type_identity_t<Json (*)(const Row&)> write) {
  return [id_key, operation, write](AppState* state, const Args& a) -> Json {
    const std::string id = a.text(id_key);
    DbLock db(*state);
    return json_array(operation(db.conn(), id), write);
  };
}

// Reads the text argument `id_key` and the optional session id, then runs `operation` with the signed-in
// caller's id (for its audit row) under the database lock; answers null.
Handler by_id_as_caller(const char* id_key,
                        void (*operation)(SQLite::Database&, const std::string&, const std::optional<std::string>&));

// A status change of the record `id_key` names: `operation` under the database lock, then, once the lock is
// released, the event `event_key` announced to the webhooks for that `entity_type` with {"id": id}; answers null.
Handler announced_by_id(const char* id_key, void (*operation)(SQLite::Database&, const std::string&),
                        const char* event_key, const char* entity_type);

// Adds a routing operation, a BOM's or a work order's: the `input` record `struct_name` read as the owner's id under
// `owner_field`, then the operation's name, work center, estimated hours, labor rate and sort order, in that order;
// answers the new operation's id.
template <typename Operation>
Handler adding_routing_operation(const char* struct_name, const char* owner_field,
                                 std::string (*add)(SQLite::Database&, const Operation&)) {
  return [struct_name, owner_field, add](AppState* state, const Args& a) -> Json {
    const Operation input = a.record("input", struct_name, [owner_field](RecordReader& r) {
      return Operation{r.text(owner_field),        r.text("operation_name"),
                       r.opt_text("work_center"),  r.opt_number("estimated_hours"),
                       r.opt_number("labor_rate"), r.opt_whole("sort_order")};
    });
    DbLock db(*state);
    return add(db.conn(), input);
  };
}

}  // namespace plixa
