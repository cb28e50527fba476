// The audit log: writing rows and listing them with filters and limits.
#include <gtest/gtest.h>

#include "core/access/audit.h"
#include "core/access/sessions.h"
#include "core/access/users_fixture.h"
#include "core/platform/savepoint.h"

namespace plixa::test {

namespace {
// Rows one second apart, in the order given.
void write_rows(App& app, PinnedClock& clock, int& second,
                const std::vector<std::tuple<std::string, std::string, std::string>>& rows) {
  // The counter goes up before it is used, so the first row lands one second after the pinned
  // start and a second call would carry on where the first stopped.
  for (const auto& [action, type, id] : rows) {
    clock.set(fixed_time(++second));
    // A delete row is written without new data, and other actions carry an empty JSON object.
    record_audit(app.db(), action, type, id, action == "delete" ? std::nullopt : std::optional<std::string>("{}"));
  }
}

// Renders each row as "entity_id:action", such as "c1:update", and keeps the order of the reply,
// so one comparison checks both which rows matched and how they were sorted.
std::vector<std::string> ids_of(const Json& list) {
  std::vector<std::string> out;
  for (const auto& e : list) out.push_back(e["entity_id"].get<std::string>() + ":" + e["action"].get<std::string>());
  return out;
}
}  // namespace

TEST(Audit, ListIsNewestFirstAndCutAtAHundredByDefault) {
  App app;
  PinnedClock clock(fixed_time());
  // Rows p0 to p104 make 105, five more than the default limit, so p0 to p4 must fall off the end.
  for (int i = 0; i < 105; ++i) {
    clock.set(fixed_time(i / 2));  // two rows per second: the later one still comes first
    record_audit(app.db(), "create", "part", "p" + std::to_string(i), R"({"avg_cost":1.5,"category":"raw"})");
  }
  Json list = app.ok("list_audit_log");
  ASSERT_EQ(list.size(), 100u);
  EXPECT_EQ(list[0]["entity_id"], "p104");
  // p103 and p102 share second 51, so the time alone cannot put p103 first.
  EXPECT_EQ(list[1]["entity_id"], "p103");
  // Index 99 is 104 - 99 = 5. p5 and p4 share second 2, so the cut falls inside a pair with equal
  // times.
  EXPECT_EQ(list[99]["entity_id"], "p5");

  const Json& e = list[0];
  // The keys are compared as a sequence, so the order of the fields in the reply is part of the
  // check.
  std::vector<std::string> keys;
  for (auto it = e.begin(); it != e.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "user_id", "action", "entity_type", "entity_id", "old_data",
                                            "new_data", "created_at"}));
  EXPECT_EQ(e["id"].get<std::string>().size(), 36u);
  // No user was passed to record_audit, so the column is NULL and comes back as JSON null.
  EXPECT_TRUE(e["user_id"].is_null());
  EXPECT_TRUE(e["old_data"].is_null());
  EXPECT_EQ(e["new_data"], R"({"avg_cost":1.5,"category":"raw"})") << "new_data travels as its stored text";
  // The newest row has i = 104, and 104 / 2 = 52 seconds after the pinned start.
  EXPECT_EQ(e["created_at"], "2030-01-01 00:00:52");
}

TEST(Audit, FiltersMatchExactlyInAnyCombination) {
  App app;
  PinnedClock clock(fixed_time());
  int second = 0;
  // The six rows get seconds 1 to 6, so the expected lists below read this table from bottom to
  // top.
  write_rows(app, clock, second,
             {{"create", "customer", "c1"},
              {"update", "customer", "c1"},
              {"create", "vendor", "v1"},
              {"delete", "customer", "c1"},
              {"create", "customer", "c2"},
              {"update", "part", "c1"}});
  struct Case {
    Json args;
    std::vector<std::string> expected;
  };
  // A null filter counts as absent, and letter case matters. Quotes in a value are compared as
  // plain text. A limit of 0 gives no rows, while -1 gives all six.
  const Case cases[] = {
      {{{"entityType", "customer"}}, {"c2:create", "c1:delete", "c1:update", "c1:create"}},
      {{{"action", "create"}}, {"c2:create", "v1:create", "c1:create"}},
      {{{"entityId", "c1"}}, {"c1:update", "c1:delete", "c1:update", "c1:create"}},
      {{{"entityType", "customer"}, {"entityId", "c1"}, {"action", "update"}}, {"c1:update"}},
      {{{"action", "update"}, {"limit", 1}}, {"c1:update"}},
      {{{"entityType", "Customer"}}, {}},
      {{{"entityType", nullptr}, {"action", nullptr}, {"limit", nullptr}},
       {"c1:update", "c2:create", "c1:delete", "v1:create", "c1:update", "c1:create"}},
      {{{"entityId", "c1' OR '1'='1"}}, {}},
      {{{"limit", 0}}, {}},
      {{{"limit", -1}}, {"c1:update", "c2:create", "c1:delete", "v1:create", "c1:update", "c1:create"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ids_of(app.ok("list_audit_log", c.args)), c.expected) << c.args.dump();

  // The delete row holds no new data.
  Json del = app.ok("list_audit_log", {{"action", "delete"}});
  ASSERT_EQ(del.size(), 1u);
  EXPECT_TRUE(del[0]["new_data"].is_null());
}

// A fraction is not rounded and a numeric text is not parsed: both are refused with an error that
// names the argument.
TEST(Audit, LimitMustBeAWholeNumber) {
  App app;
  EXPECT_EQ(app.err("list_audit_log", {{"limit", 2.5}}),
            "invalid args `limit` for command `list_audit_log`: invalid type: floating point `2.5`, expected i64");
  EXPECT_EQ(app.err("list_audit_log", {{"limit", "10"}}),
            "invalid args `limit` for command `list_audit_log`: invalid type: string \"10\", expected i64");
}

TEST(Audit, RowsCarryTheGateUserAndGoWithARolledBackChange) {
  App app;
  Users users(app);
  std::string s = users.session_for("user");
  // The gate returns the id of the session's user, which audit_user passes on unchanged. Without a
  // session it returns "anonymous", which audit_user turns into no value, hence the NULL expected
  // for v8.
  std::string gate = require_session_user(app.db(), s, Access::Write);
  record_audit(app.db(), "update", "vendor", "v9", "{}", audit_user(gate));
  record_audit(app.db(), "update", "vendor", "v8", "{}", audit_user(require_session_user(app.db(), std::nullopt)));
  {
    // The guard leaves its scope without a commit, so the v7 row is undone and only v9 and v8
    // remain to be listed.
    SavepointGuard sp(app.db());
    record_audit(app.db(), "create", "vendor", "v7", "{}");
  }  // dropped: the change and its audit row go together

  Json list = app.ok("list_audit_log", {{"entityType", "vendor"}});
  ASSERT_EQ(list.size(), 2u);
  // Looking rows up by entity id keeps the checks independent of the order of the two rows.
  std::map<std::string, Json> by_id;
  for (const auto& e : list) by_id[e["entity_id"]] = e["user_id"];
  EXPECT_EQ(by_id["v9"], gate);
  EXPECT_TRUE(by_id["v8"].is_null()) << "the local user is written as NULL";
}

TEST(Audit, ListFailsWhenTheTableCannotBeRead) {
  App app;
  // With the table renamed the query itself fails, and the caller must get SQLite's message rather
  // than an empty list.
  app.db().exec("ALTER TABLE audit_log RENAME TO audit_gone");
  EXPECT_EQ(app.err("list_audit_log"), "no such table: audit_log");
}

}  // namespace plixa::test
