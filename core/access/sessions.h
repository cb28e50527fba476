// Sessions and the session gate.
#pragma once
#include <SQLiteCpp/Database.h>

#include <optional>
#include <string>

namespace plixa {

struct SessionUser {
  std::string user_id;
  std::string username;
  std::string role;  // "admin", "manager", "user" or "readonly"
};

// The reply of a successful login. `session_id` is the raw id: only its SHA-256 digest is stored.
struct LoginResult {
  std::string user_id;
  std::string username;  // as the caller sent it
  std::string role;
  std::optional<std::string> display_name;
  std::string session_id;
};

// What a command needs of its caller.
// Open: the command reads its own session argument (login, validate, logout); the dispatcher does not gate it.
enum class Access { Open, Read, Write, Admin };

// The live session for a raw session id, or none (unknown, expired or revoked).
std::optional<SessionUser> lookup_session(SQLite::Database& db, const std::string& session_id);

// The one gate: no session id (or an empty one) → none, the local user; otherwise the session's user, or
// Error("Session expired or invalid") / Error("Insufficient permissions: {required} required, you have {role}").
std::optional<SessionUser> require_session(SQLite::Database& db, const std::optional<std::string>& session_id,
                                           Access needed = Access::Write);

// The same gate as a user id: no session id → "anonymous"; otherwise the session's user id, or
// Error("Session expired or invalid") / Error("Insufficient permissions: {required} required, you have {role}").
std::string require_session_user(SQLite::Database& db, const std::optional<std::string>& session_id,
                                 Access needed = Access::Write);

// The user id to put in audit rows: none for "anonymous".
std::optional<std::string> audit_user(const std::string& gate_result);

// "Insufficient permissions: {required} required, you have {role}".
std::string insufficient_permissions(const std::string& required, const std::string& role);

// Checks the user name and password and opens a 24-hour session. Errors: "Invalid username or password";
// "Account is disabled" (only after a correct password). An older unsalted verifier is replaced on success.
LoginResult authenticate_user(SQLite::Database& db, const std::string& username, const std::string& password);

// Revokes the session with this raw id; an unknown id changes nothing.
void revoke_session(SQLite::Database& db, const std::string& session_id);

}  // namespace plixa
