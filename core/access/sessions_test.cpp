// Logins, sessions, logout and the session gate with its roles.
#include <gtest/gtest.h>

#include "core/access/sessions.h"
#include "core/access/users_fixture.h"
#include "core/util/ids.h"

namespace plixa::test {

namespace {
// Expects the digest as it is stored, so callers pass sha256_hex of the raw id. The column name is
// joined into the text because an SQL parameter cannot stand for a column.
std::string session_column(App& app, const std::string& column, const std::string& stored_id) {
  SQLite::Statement st(app.db(), "SELECT " + column + " FROM sessions WHERE id = ?1");  // fixed column names
  st.bind(1, stored_id);
  EXPECT_TRUE(st.executeStep()) << stored_id;
  return st.getColumn(0).getString();
}
}  // namespace

TEST(Sessions, LoginOpensADayLongSessionStoredAsADigest) {
  App app;
  Users users(app);
  users.add("Kim", "manager");
  // Users::add sends no display name, so the column is filled directly.
  app.db().exec("UPDATE users SET display_name = 'Kim K' WHERE username = 'Kim'");
  // Pinned after the users were set up, one hour past the base time, so the logins below happen at
  // exactly 01:00:00.
  PinnedClock clock(fixed_time(3600));

  Json r = app.ok("authenticate_user", {{"username", "Kim"}, {"password", "pw"}});
  std::vector<std::string> keys;
  for (auto it = r.begin(); it != r.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"user_id", "username", "role", "display_name", "session_id"}));
  EXPECT_EQ(r["username"], "Kim");
  EXPECT_EQ(r["role"], "manager");
  EXPECT_EQ(r["display_name"], "Kim K");

  std::string raw = r["session_id"];
  // The text form of a UUID: 32 hex digits and 4 hyphens.
  EXPECT_EQ(raw.size(), 36u);
  // Searching for the raw id must find nothing, while the lookups by digest below must find the
  // row.
  SQLite::Statement direct(app.db(), "SELECT COUNT(*) FROM sessions WHERE id = ?1");
  direct.bind(1, raw);
  direct.executeStep();
  EXPECT_EQ(direct.getColumn(0).getInt(), 0) << "the raw session id must not be stored";
  EXPECT_EQ(session_column(app, "user_id", sha256_hex(raw)), r["user_id"].get<std::string>());
  EXPECT_EQ(session_column(app, "issued_at", sha256_hex(raw)), "2030-01-01 01:00:00");
  EXPECT_EQ(session_column(app, "expires_at", sha256_hex(raw)), "2030-01-02 01:00:00");

  SQLite::Statement last(app.db(), "SELECT last_login_at FROM users WHERE username = 'Kim'");
  ASSERT_TRUE(last.executeStep());
  EXPECT_EQ(last.getColumn(0).getString(), "2030-01-01 01:00:00");

  // An empty display name comes back as an empty text, not null.
  Json root = app.ok("authenticate_user", {{"username", "root"}, {"password", "root-pw"}});
  // root was created without a display name, which is stored as empty text. The login gives null
  // only for a NULL column.
  EXPECT_EQ(root["display_name"], "");
}

TEST(Sessions, FailedLoginsSayAsLittleAsPossible) {
  App app;
  Users users(app);
  users.add("gone", "user", "right");
  // Disabled directly in the table; the password stays valid, so the last two cases can tell a
  // wrong guess from a right one.
  app.db().exec("UPDATE users SET is_active = 0 WHERE username = 'gone'");
  struct Case {
    const char* username;
    const char* password;
    const char* message;
  };
  const Case cases[] = {
      {"nobody", "pw", "Invalid username or password"},
      {"root", "wrong", "Invalid username or password"},
      {"Root", "root-pw", "Invalid username or password"},   // user names match exactly
      {"root", "root-pw ", "Invalid username or password"},  // passwords are not trimmed
      {"gone", "wrong", "Invalid username or password"},     // a disabled account is not revealed by a guess
      {"gone", "right", "Account is disabled"},
  };
  // The fixture has already logged root in, so the table is not empty and the count is compared
  // with this starting value.
  long long before = count_rows(app, "sessions");
  for (const auto& c : cases)
    EXPECT_EQ(app.err("authenticate_user", {{"username", c.username}, {"password", c.password}}), c.message)
        << c.username << " / " << c.password;
  EXPECT_EQ(count_rows(app, "sessions"), before);
  // A missing password is reported as an argument error that names the key, not as a failed login.
  EXPECT_EQ(app.err("authenticate_user", {{"username", "root"}}),
            "invalid args `password` for command `authenticate_user`: command authenticate_user missing required key "
            "password");
}

TEST(Sessions, ValidateAnswersTheUserOfALiveSessionOrNull) {
  App app;
  PinnedClock clock(fixed_time());
  Users users(app);
  // The first session made by this fixture, so its user is named "u-readonly-1".
  std::string s = users.session_for("readonly");

  Json v = app.ok("validate_session", {{"sessionId", s}});
  std::vector<std::string> keys;
  for (auto it = v.begin(); it != v.end(); ++it) keys.push_back(it.key());
  // The reply holds just these three fields, in this order; the session id is not sent back.
  EXPECT_EQ(keys, (std::vector<std::string>{"user_id", "username", "role"}));
  EXPECT_EQ(v["role"], "readonly");
  EXPECT_EQ(v["username"], "u-readonly-1");

  // Here a dead session is answered with null, where the gate would give an error.
  EXPECT_TRUE(app.ok("validate_session", {{"sessionId", "unknown"}}).is_null());
  // The digest would be hashed once more on lookup, and that second digest matches no row.
  EXPECT_TRUE(app.ok("validate_session", {{"sessionId", sha256_hex(s)}}).is_null()) << "the digest is no session id";

  // The session was opened at second 0 and expires at 86400. At 86399 the expiry still lies ahead;
  // at 86400 it equals the current time and the strict comparison fails.
  clock.set(fixed_time(24 * 3600 - 1));
  EXPECT_FALSE(app.ok("validate_session", {{"sessionId", s}}).is_null());
  clock.set(fixed_time(24 * 3600));  // dead at the second its expiry is reached
  EXPECT_TRUE(app.ok("validate_session", {{"sessionId", s}}).is_null());
}

TEST(Sessions, LogoutRevokesTheSessionInTheBackEnd) {
  App app;
  Users users(app);
  // Two logins of one user give two separate rows, so ending the first must leave the second
  // alone.
  std::string s = users.login("root", "root-pw");
  std::string other = users.login("root", "root-pw");
  EXPECT_TRUE(app.ok("logout", {{"sessionId", s}}).is_null());
  EXPECT_TRUE(app.ok("validate_session", {{"sessionId", s}}).is_null());
  // The same revoked id that validate_session answers with null is an error for a command behind
  // the gate.
  EXPECT_EQ(app.err("list_users", {{"sessionId", s}}), "Session expired or invalid");
  EXPECT_FALSE(app.ok("validate_session", {{"sessionId", other}}).is_null()) << "other sessions stay live";
  // Logging out an unknown id updates no row and still succeeds.
  EXPECT_TRUE(app.ok("logout", {{"sessionId", "unknown"}}).is_null());
}

TEST(Sessions, GateChecksTheRoleAgainstWhatTheCommandNeeds) {
  App app;
  Users users(app);
  struct Case {
    const char* role;
    const char* read;  // empty: passes
    const char* write;
    const char* admin;
  };
  // Each row lists what one role gets for reading, writing and administering. A refusal names the
  // lowest role that would do, so readonly is told "user" for a write and "admin" for
  // administration.
  const Case cases[] = {
      {"readonly", "", "Insufficient permissions: user required, you have readonly",
       "Insufficient permissions: admin required, you have readonly"},
      {"user", "", "", "Insufficient permissions: admin required, you have user"},
      {"manager", "", "", "Insufficient permissions: admin required, you have manager"},
      {"admin", "", "", ""},
  };
  for (const auto& c : cases) {
    std::string s = users.session_for(c.role);
    // Taken from another command, so the gate's answer is compared with an id it did not supply
    // itself.
    std::string user_id = app.ok("validate_session", {{"sessionId", s}})["user_id"];
    const std::pair<Access, const char*> needs[] = {
        {Access::Read, c.read}, {Access::Write, c.write}, {Access::Admin, c.admin}};
    for (const auto& [need, expected] : needs) {
      std::string got;
      try {
        // A pass with the right id becomes the empty text, so passes and refusals go through one
        // comparison. A pass with another id shows up as "wrong user id".
        got = require_session_user(app.db(), s, need) == user_id ? "" : "wrong user id";
      } catch (const std::exception& e) {
        got = e.what();
      }
      EXPECT_EQ(got, expected) << c.role << " access " << static_cast<int>(need);
    }
  }
  // Roles compare exactly: one written by other means than the command changes nothing and may only read.
  std::string s = users.session_for("user");
  // The loop used serial numbers 1 to 4, so this user is "u-user-5". The role is written directly
  // because the command would have stored "Admin" as "user". The open session picks it up at once,
  // since the role is read on every lookup.
  app.db().exec("UPDATE users SET role = 'Admin' WHERE username = 'u-user-5'");
  EXPECT_NO_THROW(require_session_user(app.db(), s, Access::Read));
  try {
    // Reaching the next line means nothing was thrown, which is itself a failure.
    require_session_user(app.db(), s, Access::Write);
    ADD_FAILURE() << "a role 'Admin' must not write";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Insufficient permissions: user required, you have Admin");
  }
}

TEST(Sessions, DispatcherGatesEveryCommandThatCarriesASession) {
  App app;
  PinnedClock clock(fixed_time());
  Users users(app);
  std::string readonly = users.session_for("readonly");
  std::string disabled = users.session_for("user");
  // The second session made by this fixture belongs to "u-user-2". The session row stays as it is;
  // only its user is switched off.
  app.db().exec("UPDATE users SET is_active = 0 WHERE username = 'u-user-2'");
  std::string expired = users.session_for("admin");
  std::string revoked = users.session_for("admin");
  app.ok("logout", {{"sessionId", revoked}});
  // The expiry is set to the pinned current time, which already counts as expired.
  app.db().exec("UPDATE sessions SET expires_at = '2030-01-01 00:00:00' WHERE id = '" + sha256_hex(expired) + "'");

  // No session or an empty one runs as the local user; a string of blanks is a session id.
  app.ok("list_users");
  app.ok("list_users", {{"sessionId", ""}});
  app.ok("list_users", {{"sessionId", nullptr}});
  app.ok("list_users", {{"sessionId", users.admin_session()}});
  // Only an empty text means no session, so the blanks are looked up like any other id and match
  // nothing.
  EXPECT_EQ(app.err("list_users", {{"sessionId", "   "}}), "Session expired or invalid");
  // Four different causes, an unknown id, a disabled user, a passed expiry and a logout, share one
  // message.
  for (const std::string& dead : {std::string("unknown"), disabled, expired, revoked})
    EXPECT_EQ(app.err("list_users", {{"sessionId", dead}}), "Session expired or invalid") << dead;
  // A live session with too low a role gets the permission message instead, although the same
  // command runs without any session.
  EXPECT_EQ(app.err("list_users", {{"sessionId", readonly}}),
            "Insufficient permissions: admin required, you have readonly");
  app.ok("list_audit_log", {{"sessionId", readonly}});  // readonly users may read
}

}  // namespace plixa::test
