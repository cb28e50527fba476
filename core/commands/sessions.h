// Sessions and the session gate.
#pragma once
#include <SQLiteCpp/Database.h>

#include <optional>
#include <string>

namespace plixa {

struct SessionUser {
  std::string user_id;
  std::string username;
  std::string role;  // "admin", "user" or "readonly"
};

// What a command needs of its caller.
// Open: the command reads its own session argument (login, validate, logout); the dispatcher does not gate it.
enum class Access { Open, Read, Write, Admin };

// The live session for a raw session id, or none (unknown, expired or revoked).
std::optional<SessionUser> lookup_session(SQLite::Database& db, const std::string& session_id);

// The one gate: no session id → "anonymous"; otherwise the session's user id, or
// Error("Session expired or invalid") / Error("Insufficient permissions: {required} required, you have {role}").
std::string require_session_user(SQLite::Database& db, const std::optional<std::string>& session_id,
                                 Access needed = Access::Write);

// The user id to put in audit rows: none for "anonymous".
std::optional<std::string> audit_user(const std::string& gate_result);

}  // namespace plixa
