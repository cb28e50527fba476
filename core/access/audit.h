// The audit log: one row per create, update or delete of a customer, vendor or part.
#pragma once
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plixa {

// Inserts one audit row on the caller's connection, inside the caller's savepoint. Throws on a database error.
// `user_id` is the gate's user (none for the local, anonymous user).
void record_audit(SQLite::Database& db, const std::string& action, const std::string& entity_type,
                  const std::string& entity_id, const std::optional<std::string>& new_data,
                  const std::optional<std::string>& user_id = std::nullopt);

struct AuditEntry {
  std::string id;
  std::optional<std::string> user_id;
  std::string action;
  std::string entity_type;
  std::string entity_id;
  std::optional<std::string> old_data;
  std::optional<std::string> new_data;  // the stored JSON text, not parsed
  std::string created_at;
};

struct AuditFilter {
  std::optional<std::string> entity_type;
  std::optional<std::string> entity_id;
  std::optional<std::string> action;
  int64_t limit = 100;  // 0 gives nothing, a negative limit everything
};

// Audit rows newest first, filtered by exact matches. Throws on a database error.
std::vector<AuditEntry> list_audit_log(SQLite::Database& db, const AuditFilter& filter);

}  // namespace plixa
