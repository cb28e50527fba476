// The audit log: one row per create, update or delete of a customer, vendor or part.
#pragma once
#include <SQLiteCpp/Database.h>

#include <optional>
#include <string>

namespace plixa {

// Inserts one audit row on the caller's connection, inside the caller's savepoint. Throws on a database error.
// `user_id` is the gate's user (none for the local, anonymous user).
void record_audit(SQLite::Database& db, const std::string& action, const std::string& entity_type,
                  const std::string& entity_id, const std::optional<std::string>& new_data,
                  const std::optional<std::string>& user_id = std::nullopt);

}  // namespace plixa
