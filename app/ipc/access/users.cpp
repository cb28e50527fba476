// Users, logins and sessions.
#include "core/access/users.h"
#include "app/ipc/dispatcher.h"
#include "app/ipc/handler_kit.h"
#include "core/access/sessions.h"

namespace plixa {
namespace {

// Names each field that goes out, so a field added to UserSummary stays out of the reply until it
// is listed here.
Json to_json(const UserSummary& u) {
  return Json{{"id", u.id},     {"username", u.username},   {"email", opt_json(u.email)},
              {"role", u.role}, {"is_active", u.is_active}, {"created_at", u.created_at}};
}

Json to_json(const LoginResult& r) {
  return Json{{"user_id", r.user_id},
              {"username", r.username},
              {"role", r.role},
              {"display_name", opt_json(r.display_name)},
              {"session_id", r.session_id}};
}

void register_users(CommandTable& t) {
  // Reads its own session: the first user needs none, every later one an admin session.
  t.on("create_user_with_password", [](AppState* state, const Args& a) -> Json {
    auto input = a.record("input", "struct CreateUserInput", [](RecordReader& r) {
      // Braces evaluate their items from left to right, so with several bad fields the first in
      // this order is reported. The order must also match the members of CreateUserInput.
      return CreateUserInput{r.text("username"), r.opt_text("email"), r.text("password"), r.text("role"),
                             r.opt_text("display_name")};
    });
    auto session_id = a.session_id();
    // Locked once the input and the session are read, so malformed input is refused without the
    // database.
    DbLock db(*state);
    return create_user_with_password(db.conn(), input, session_id);
  });

  t.on("authenticate_user", [](AppState* state, const Args& a) -> Json {
    // Both are required; a missing one fails before the log-in is tried.
    auto username = a.text("username");
    auto password = a.text("password");
    DbLock db(*state);
    return to_json(authenticate_user(db.conn(), username, password));
  });

  t.on("validate_session", [](AppState* state, const Args& a) -> Json {
    auto session_id = a.text("sessionId");
    DbLock db(*state);
    auto user = lookup_session(db.conn(), session_id);
    // A session that isn't found is a normal answer, null, and not an error.
    if (!user) return nullptr;
    return Json{{"user_id", user->user_id}, {"username", user->username}, {"role", user->role}};
  });

  // Uses the same argument key as validate_session.
  t.on("logout", by_id("sessionId", revoke_session));

  t.on("list_users", [](AppState* state, const Args& a) -> Json {
    DbLock db(*state);
    return json_array(list_users(db.conn()), to_json);
  });
}

// Hands register_users over during static initialisation, as no other line here does.
const CommandRegistration register_users_registered(register_users);

}  // namespace
}  // namespace plixa
