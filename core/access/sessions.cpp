/*
 * Opens, checks and ends login sessions, and decides from the user's role whether a caller may go
 * on. A login checks the password against the users table and inserts a session row under the
 * digest of a new id. The caller gets the raw id, so each later lookup or revocation has to hash
 * it first. The gate functions build on that lookup, add the role check and reduce the result to a
 * user id for audit rows. Nothing is cached: a revoked session, a disabled user or a changed role
 * counts from the next check on.
 */
#include "core/access/sessions.h"

#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>

#include "core/access/users.h"
#include "core/platform/log.h"
#include "core/platform/savepoint.h"
#include "core/util/clock.h"
#include "core/util/error.h"
#include "core/util/ids.h"

namespace plixa {

namespace {

// Shared by the unknown name and the wrong password, so the reply does not tell which names exist.
constexpr const char* kInvalidLogin = "Invalid username or password";
constexpr auto kSessionLifetime = std::chrono::hours(24);

// Session ids are kept only as their digest, so a copy of the database holds no usable session.
std::string stored_session_id(const std::string& raw) { return sha256_hex(raw); }

// A verifier of no one's password: an unknown user name costs the same work as a wrong password.
const std::string& decoy_verifier() {
  // Built on the first unknown name and then reused for the life of the process.
  static const std::string v = hash_password(random_hex(16));
  return v;
}

// The comparison is exact: "readonly" and a differently cased "Admin" both fail it.
bool may_write(const std::string& role) { return role == "user" || role == "manager" || role == "admin"; }

}  // namespace

std::string insufficient_permissions(const std::string& required, const std::string& role) {
  return fmt::format("Insufficient permissions: {} required, you have {}", required, role);
}

std::optional<SessionUser> lookup_session(SQLite::Database& db, const std::string& session_id) {
  // The times are compared as text, which works because the zero-padded, year-first form sorts in
  // time order. The comparison is strict, so a session is already dead in the second named by
  // expires_at.
  SQLite::Statement st(db,
                       "SELECT u.id, u.username, u.role FROM sessions s JOIN users u ON u.id = s.user_id "
                       "WHERE s.id = ?1 AND s.revoked = 0 AND s.expires_at > ?2 AND u.is_active = 1");
  st.bind(1, stored_session_id(session_id));
  st.bind(2, now_sqlite_utc());
  if (!st.executeStep()) return std::nullopt;
  return SessionUser{st.getColumn(0).getString(), st.getColumn(1).getString(), st.getColumn(2).getString()};
}

std::optional<SessionUser> require_session(SQLite::Database& db, const std::optional<std::string>& session_id,
                                           Access needed) {
  // This returns before `needed` is looked at. A caller that must refuse a missing session has to
  // test for it itself, as create_user_with_password does.
  if (!session_id || session_id->empty()) return std::nullopt;
  auto user = lookup_session(db, *session_id);
  if (!user) throw Error("Session expired or invalid");
  // Access::Read has no test here, so any live session passes it whatever its role.
  if (needed == Access::Write && !may_write(user->role)) throw Error(insufficient_permissions("user", user->role));
  if (needed == Access::Admin && user->role != "admin") throw Error(insufficient_permissions("admin", user->role));
  return user;
}

std::string require_session_user(SQLite::Database& db, const std::optional<std::string>& session_id, Access needed) {
  auto user = require_session(db, session_id, needed);
  // audit_user compares against this same text, so the two must change together.
  return user ? user->user_id : "anonymous";
}

std::optional<std::string> audit_user(const std::string& gate_result) {
  if (gate_result == "anonymous") return std::nullopt;
  return gate_result;
}

LoginResult authenticate_user(SQLite::Database& db, const std::string& username, const std::string& password) {
  std::string user_id, stored, role;
  std::optional<std::string> display_name;
  bool found = false, active = true;
  try {
    SQLite::Statement st(db, "SELECT id, password_hash, role, display_name, is_active FROM users WHERE username = ?1");
    st.bind(1, username);
    if (st.executeStep()) {
      user_id = st.getColumn(0).getString();
      stored = st.getColumn(1).getString();
      role = st.getColumn(2).getString();
      if (!st.getColumn(3).isNull()) display_name = st.getColumn(3).getString();
      active = st.getColumn(4).getInt64() != 0;
      // Set last, so an exception while reading a column leaves the name counted as not found.
      found = true;
    }
  } catch (const std::exception& e) {
    // A database error ends in the same reply as an unknown name; its cause goes only to the log.
    LOG_WARN("[CMD] Login lookup failed: {}", e.what());
  }
  if (!found) {
    // The result is ignored: the call is made for the time it takes.
    verify_password(password, decoy_verifier());
    throw Error(kInvalidLogin);
  }
  if (!verify_password(password, stored)) throw Error(kInvalidLogin);
  if (!active) throw Error("Account is disabled");

  // The new verifier, the login time and the session row are kept together. If the insert below
  // throws, the guard goes out of scope uncommitted and the updates are undone.
  SavepointGuard sp(db);
  if (password_needs_rehash(stored)) {
    // A failed upgrade does not stop the login, because the old verifier still matches and the
    // next login tries again.
    try {
      SQLite::Statement up(db, "UPDATE users SET password_hash = ?1 WHERE id = ?2");
      up.bind(1, hash_password(password));
      up.bind(2, user_id);
      up.exec();
    } catch (const std::exception& e) {
      LOG_WARN("[CMD] Could not upgrade the password verifier of user {}: {}", user_id, e.what());
    }
  }
  try {
    SQLite::Statement up(db, "UPDATE users SET last_login_at = ?1 WHERE id = ?2");
    up.bind(1, now_sqlite_utc());
    up.bind(2, user_id);
    up.exec();
  } catch (const std::exception& e) {
    LOG_WARN("[CMD] Could not record the login time of user {}: {}", user_id, e.what());
  }

  std::string session_id = new_uuid_v4();
  // One clock reading serves both columns, so they lie exactly 24 hours apart: 2030-01-01 01:00:00
  // gives 2030-01-02 01:00:00.
  TimePoint t = now();
  SQLite::Statement ins(db, "INSERT INTO sessions (id, user_id, issued_at, expires_at) VALUES (?1, ?2, ?3, ?4)");
  ins.bind(1, stored_session_id(session_id));
  ins.bind(2, user_id);
  ins.bind(3, format_utc(t, "%Y-%m-%d %H:%M:%S"));
  ins.bind(4, format_utc(t + kSessionLifetime, "%Y-%m-%d %H:%M:%S"));
  // Unlike the two updates above, a failure here reaches the caller, since a login without a
  // stored session would be useless.
  ins.exec();
  sp.commit();
  return LoginResult{user_id, username, role, display_name, session_id};
}

void revoke_session(SQLite::Database& db, const std::string& session_id) {
  // The row is marked, not deleted, and lookup_session skips marked rows.
  SQLite::Statement st(db, "UPDATE sessions SET revoked = 1 WHERE id = ?1");
  st.bind(1, stored_session_id(session_id));
  st.exec();
}

}  // namespace plixa
