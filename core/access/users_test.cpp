// Users: creating the first and later users, roles, listing, password verifiers.
#include <gtest/gtest.h>

#include "core/access/users_fixture.h"
#include "core/platform/log.h"
#include "core/util/ids.h"

namespace plixa::test {

namespace {
// Leaves out the two optional fields, e-mail and display name.
Json user_input(const std::string& name, const std::string& role, const std::string& password = "pw") {
  return {{"username", name}, {"password", password}, {"role", role}};
}

// Reads the column itself, since neither the user list nor the login reply shows a verifier.
std::string stored_verifier(App& app, const std::string& username) {
  SQLite::Statement st(app.db(), "SELECT password_hash FROM users WHERE username = ?1");
  st.bind(1, username);
  EXPECT_TRUE(st.executeStep()) << username;
  return st.getColumn(0).getString();
}

// Writes the text as given, past hash_password, so tests can plant verifiers that the create
// command would not produce.
void set_verifier(App& app, const std::string& username, const std::string& verifier) {
  SQLite::Statement st(app.db(), "UPDATE users SET password_hash = ?1 WHERE username = ?2");
  st.bind(1, verifier);
  st.bind(2, username);
  st.exec();
}
}  // namespace

TEST(Users, OnlyTheFirstUserMayBeCreatedWithoutAnAdminSession) {
  App app;
  // The table is empty, so no session is needed here.
  Json id = app.ok("create_user_with_password", {{"input", user_input("root", "admin", "root-pw")}});
  ASSERT_TRUE(id.is_string());
  EXPECT_EQ(id.get<std::string>().size(), 36u);

  // After the first user: no session, a non-admin session and a dead session are all refused.
  EXPECT_EQ(app.err("create_user_with_password", {{"input", user_input("eve", "admin")}}),
            "Insufficient permissions: admin required, you have anonymous");
  // An empty session id is treated like a missing one, so the refusal again says "anonymous".
  EXPECT_EQ(app.err("create_user_with_password", {{"input", user_input("eve", "admin")}, {"sessionId", ""}}),
            "Insufficient permissions: admin required, you have anonymous");
  std::string admin = app.ok("authenticate_user", {{"username", "root"}, {"password", "root-pw"}})["session_id"];
  // An admin session may add users. The manager made here then shows that a live session of a
  // lower role is not enough.
  app.ok("create_user_with_password", {{"input", user_input("mgr", "manager")}, {"sessionId", admin}});
  std::string mgr = app.ok("authenticate_user", {{"username", "mgr"}, {"password", "pw"}})["session_id"];
  EXPECT_EQ(app.err("create_user_with_password", {{"input", user_input("eve", "admin")}, {"sessionId", mgr}}),
            "Insufficient permissions: admin required, you have manager");
  // A session id that matches nothing fails as a session, before any role is compared.
  EXPECT_EQ(app.err("create_user_with_password", {{"input", user_input("eve", "admin")}, {"sessionId", "nope"}}),
            "Session expired or invalid");
  // Only root and mgr exist: none of the four attempts to add eve left a row.
  EXPECT_EQ(count_rows(app, "users"), 2);
}

TEST(Users, ASessionSentWithTheFirstUserIsStillChecked) {
  App app;
  // The table is empty, so leaving the session out would have worked. Sending one takes the gated
  // path, where "x" matches no session.
  EXPECT_EQ(app.err("create_user_with_password", {{"input", user_input("root", "admin")}, {"sessionId", "x"}}),
            "Session expired or invalid");
  EXPECT_EQ(count_rows(app, "users"), 0);
}

TEST(Users, TheFirstUserIsAnAdministratorWhateverRoleWasAsked) {
  // Each role gets a new App, because only the first user of an empty table has the role
  // overridden. The empty text stands for a role outside the known four.
  for (const char* asked : {"readonly", "user", "manager", ""}) {
    App app;
    app.ok("create_user_with_password", {{"input", user_input("first", asked, "first-pw")}});
    std::string session = app.ok("authenticate_user", {{"username", "first"}, {"password", "first-pw"}})["session_id"];
    // User administration stays possible: the first user can add the next one.
    app.ok("create_user_with_password", {{"input", user_input("next", "readonly")}, {"sessionId", session}});
    SQLite::Statement st(app.db(), "SELECT username, role FROM users ORDER BY username");
    std::vector<std::pair<std::string, std::string>> roles;
    while (st.executeStep()) roles.emplace_back(st.getColumn(0).getString(), st.getColumn(1).getString());
    // "first" sorts before "next". The second user keeps the role that was asked for, so the
    // override ends with the first one.
    EXPECT_EQ(roles, (std::vector<std::pair<std::string, std::string>>{{"first", "admin"}, {"next", "readonly"}}))
        << asked;
  }
}

TEST(Users, RolesOutsideTheFourKnownOnesAreStoredAsUser) {
  App app;
  Users users(app);
  struct Case {
    const char* given;
    const char* stored;
  };
  // Roles match exactly, so "Admin" is unknown and becomes "user", while "admin" stays.
  const Case cases[] = {{"Admin", "user"},        {"superuser", "user"},  {"", "user"},
                        {"readonly", "readonly"}, {"manager", "manager"}, {"admin", "admin"}};
  for (const auto& c : cases) {
    // The prefix gives each case its own name and keeps the name from being blank when the role is
    // empty.
    std::string id = users.add(std::string("r-") + c.given, c.given);
    SQLite::Statement st(app.db(), "SELECT role FROM users WHERE id = ?1");
    st.bind(1, id);
    ASSERT_TRUE(st.executeStep());
    EXPECT_EQ(st.getColumn(0).getString(), c.stored) << c.given;
  }
}

TEST(Users, ListShowsEveryUserInByteOrderWithTheDeclaredFields) {
  App app;
  Users users(app);
  // Sent without the fixture's add, which passes on neither an e-mail nor a display name.
  app.ok("create_user_with_password", {{"input",
                                        {{"username", "amy"},
                                         {"password", "pw"},
                                         {"role", "user"},
                                         {"email", "amy@example.com"},
                                         {"display_name", "Amy"}}},
                                       {"sessionId", users.admin_session()}});
  users.add("Zed", "readonly");
  app.db().exec("UPDATE users SET is_active = 0 WHERE username = 'Zed'");

  Json list = app.ok("list_users");
  ASSERT_EQ(list.size(), 3u);
  // In byte order 'Z' is 90 and 'a' is 97, so "Zed" comes before "amy"; an order that ignored case
  // would put it last.
  EXPECT_EQ(list[0]["username"], "Zed");  // capitals sort before small letters
  EXPECT_EQ(list[1]["username"], "amy");
  EXPECT_EQ(list[2]["username"], "root");

  std::vector<std::string> keys;
  for (auto it = list[1].begin(); it != list[1].end(); ++it) keys.push_back(it.key());
  // The display name and the verifier are not among the listed fields.
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "username", "email", "role", "is_active", "created_at"}));
  EXPECT_EQ(list[1]["email"], "amy@example.com");
  EXPECT_TRUE(list[0]["email"].is_null());
  // A disabled user is still listed, with is_active as a JSON boolean rather than the stored
  // number.
  EXPECT_EQ(list[0]["is_active"], false);
  EXPECT_EQ(list[1]["is_active"], true);
  EXPECT_EQ(list[0]["role"], "readonly");

  // The list does not carry the display name, so the table is read. Without the optional fields
  // the display name is empty text and the e-mail is NULL.
  SQLite::Statement st(app.db(), "SELECT display_name, email IS NULL FROM users WHERE username = 'Zed'");
  ASSERT_TRUE(st.executeStep());
  EXPECT_EQ(st.getColumn(0).getString(), "");
  EXPECT_EQ(st.getColumn(1).getInt(), 1);
}

TEST(Users, ListFailsWhenTheTableCannotBeRead) {
  App app;
  // The renamed table makes the query fail, and the error must come through instead of an empty
  // list.
  app.db().exec("ALTER TABLE users RENAME TO users_gone");
  EXPECT_EQ(app.err("list_users"), "no such table: users");
}

TEST(Users, BadInputIsRefusedAndWritesNothing) {
  App app;
  Users users(app);
  const std::string& s = users.admin_session();
  // The command does not look for the name beforehand: the insert runs into the UNIQUE constraint
  // and SQLite's own message reaches the caller.
  EXPECT_EQ(app.err("create_user_with_password", {{"input", user_input("root", "user")}, {"sessionId", s}}),
            "UNIQUE constraint failed: users.username");
  EXPECT_EQ(app.err("create_user_with_password", {{"input", user_input("", "user")}, {"sessionId", s}}),
            "User name must not be empty");
  EXPECT_EQ(app.err("create_user_with_password", {{"input", user_input("  ", "user")}, {"sessionId", s}}),
            "User name must not be empty");
  // U+00A0 is the no-break space, so the blank test must cover more than ASCII blanks.
  EXPECT_EQ(app.err("create_user_with_password", {{"input", user_input("\u00a0", "user")}, {"sessionId", s}}),
            "User name must not be empty");
  EXPECT_EQ(app.err("create_user_with_password", {{"input", user_input("bob", "user", "")}, {"sessionId", s}}),
            "Password must not be empty");
  // A password field left out is an argument error, worded differently from an empty password.
  EXPECT_EQ(
      app.err("create_user_with_password", {{"input", {{"username", "bob"}, {"role", "user"}}}, {"sessionId", s}}),
      "invalid args `input` for command `create_user_with_password`: missing field `password`");
  // No session is sent although root exists, yet the malformed input is what gets reported, not
  // the missing permission.
  EXPECT_EQ(app.err("create_user_with_password", {{"input", "bob"}}),
            "invalid args `input` for command `create_user_with_password`: invalid type: string \"bob\", expected "
            "struct CreateUserInput");
  // Only the fixture's root is left, so none of the refused calls inserted a row.
  EXPECT_EQ(count_rows(app, "users"), 1);
}

TEST(Users, NewPasswordsAreStoredSaltedAndSlow) {
  App app;
  Users users(app);
  // Two users share one password so that their verifiers can be compared.
  users.add("a", "user", "same password");
  users.add("b", "user", "same password");
  std::string va = stored_verifier(app, "a"), vb = stored_verifier(app, "b");
  EXPECT_EQ(va.rfind("$argon2id$", 0), 0u) << va;
  EXPECT_NE(va, vb);  // a fresh salt per password
  EXPECT_EQ(va.find("same password"), std::string::npos);
  // The new form must not be the plain SHA-256 digest that older rows hold.
  EXPECT_NE(va, sha256_hex("same password"));
}

TEST(Users, OlderUnsaltedVerifiersStillLogInAndAreReplaced) {
  App app;
  Users users(app);
  users.add("legacy", "user", "placeholder");
  // Replaces the verifier of "placeholder" with the old form, so from here on only "old secret"
  // can log in.
  set_verifier(app, "legacy", sha256_hex("old secret"));

  EXPECT_EQ(app.err("authenticate_user", {{"username", "legacy"}, {"password", "wrong"}}),
            "Invalid username or password");
  EXPECT_EQ(stored_verifier(app, "legacy"), sha256_hex("old secret"));  // a failed login changes nothing

  // The login matches the old digest, finds that it needs a rehash and stores an Argon2id verifier
  // in its place.
  app.ok("authenticate_user", {{"username", "legacy"}, {"password", "old secret"}});
  std::string upgraded = stored_verifier(app, "legacy");
  EXPECT_EQ(upgraded.rfind("$argon2id$", 0), 0u) << upgraded;
  app.ok("authenticate_user", {{"username", "legacy"}, {"password", "old secret"}});
  // Each hash has a new salt, so an equal text shows that the second login did not hash again.
  EXPECT_EQ(stored_verifier(app, "legacy"), upgraded);  // no new hash once it is current
  // The upgraded verifier was made from the password just typed and still tells a capital letter
  // apart.
  EXPECT_EQ(app.err("authenticate_user", {{"username", "legacy"}, {"password", "Old secret"}}),
            "Invalid username or password");
}

TEST(Users, VerifiersOfOtherShapesMatchNoPassword) {
  App app;
  Users users(app);
  users.add("odd", "user");
  // Each verifier below is tried with "pw", the password it was derived from or meant for, so a
  // refusal can come only from its shape.
  std::string upper = sha256_hex("pw");
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // In turn: the right digest in capitals, an empty text, the password itself, and the right
  // digest with a 65th character. Each is neither an older digest nor an Argon2id text, so
  // verify_password returns false.
  for (const std::string& verifier : {upper, std::string(), std::string("pw"), sha256_hex("pw") + "0"}) {
    set_verifier(app, "odd", verifier);
    EXPECT_EQ(app.err("authenticate_user", {{"username", "odd"}, {"password", "pw"}}), "Invalid username or password")
        << "verifier " << verifier;
  }
}

TEST(Users, NoPasswordOrVerifierReachesTheLog) {
  // Switched on before the App exists, so lines logged while it starts and while the users are
  // created are searched too.
  log::capture_for_tests(true);
  {
    App app;
    Users users(app);
    users.add("carol", "user", "hunter2-secret");
    users.add("dave", "user", "placeholder");
    // Gives dave an older verifier, so his login below also runs through the upgrade step.
    set_verifier(app, "dave", sha256_hex("legacy-secret"));
    users.login("carol", "hunter2-secret");
    users.login("dave", "legacy-secret");
    // The two failing logins cover a wrong password for a known name and the path for an unknown
    // name.
    app.err("authenticate_user", {{"username", "carol"}, {"password", "wrong-secret"}});
    app.err("authenticate_user", {{"username", "nobody"}, {"password", "other-secret"}});
    // Read after all the logins, so the text covers both the successful and the failed ones.
    std::string text = log::captured();
    // Besides the typed passwords, the list holds the old digest and carol's stored verifier,
    // since neither form may be logged.
    for (const std::string& secret :
         {std::string("hunter2-secret"), std::string("legacy-secret"), std::string("wrong-secret"),
          std::string("other-secret"), sha256_hex("legacy-secret"), stored_verifier(app, "carol")})
      EXPECT_EQ(text.find(secret), std::string::npos) << secret;
  }
  // Runs after the inner block has destroyed the App, so its shutdown is still captured and later
  // tests start with capture off.
  log::capture_for_tests(false);
}

}  // namespace plixa::test
