// Tax rates through the dispatcher: the range rule, partial updates, deactivation, order and the argument texts.
#include <gtest/gtest.h>

#include "core/access/users_fixture.h"
#include "tests/support/query_rows.h"

namespace plixa::test {

namespace {
// Goes through the create command, so the rate passes the same checks as a user's would, and
// returns the new id for later calls.
std::string create_rate(App& app, const std::string& name, double rate) {
  return app.ok("create_tax_rate", {{"input", {{"name", name}, {"rate", rate}}}})["id"].get<std::string>();
}

// Ends each name with a semicolon, so one string comparison checks both which rates are listed and
// their order. An empty list gives an empty string.
std::string names(const Json& list) {
  std::string out;
  for (const Json& r : list) out += r["name"].get<std::string>() + ";";
  return out;
}
}  // namespace

TEST(TaxRates, CreateStoresTheRecordAndListsItInDeclaredKeyOrder) {
  App app;
  // The unknown field "extra" is ignored rather than refused.
  Json created = app.ok("create_tax_rate", {{"input", {{"name", "Ohio"}, {"rate", 0.0875}, {"extra", 1}}}});
  ASSERT_EQ(created.size(), 1u);
  std::string id = created["id"].get<std::string>();
  // A UUID in text form has 32 hex digits and 4 hyphens.
  EXPECT_EQ(id.size(), 36u);

  Json list = app.ok("list_tax_rates");
  ASSERT_EQ(list.size(), 1u);
  // Keys are collected in iteration order and compared as a vector, so a reordered record fails as
  // well as a missing key.
  std::vector<std::string> keys;
  for (auto it = list[0].begin(); it != list[0].end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "rate", "description", "is_active", "created_at"}));
  EXPECT_EQ(list[0]["id"], id);
  EXPECT_EQ(list[0]["rate"], 0.0875);
  EXPECT_TRUE(list[0]["description"].is_null());
  EXPECT_EQ(list[0]["is_active"], true);
  EXPECT_EQ(list[0]["created_at"].get<std::string>().size(), 19u);  // YYYY-MM-DD HH:MM:SS
}

TEST(TaxRates, RateMustBeAFractionOnCreateAndUpdate) {
  App app;
  std::string id = create_rate(app, "base", 0.05);
  const std::string long_text = "Tax rate must be between 0 and 1 (e.g. 0.0875 for 8.75%)";
  const std::string short_text = "Tax rate must be between 0 and 1";
  // Both ends of the range are allowed, and whole numbers are accepted as rates. The accepted
  // cases come first: the base rate goes from 0.05 to 0, 1 and 0.5, so a refused update that still
  // wrote would show up in the final query.
  struct Case {
    Json rate;
    bool ok;
  } cases[] = {{0, true}, {1, true}, {0.5, true}, {1.0001, false}, {-0.01, false}};
  for (const auto& c : cases) {
    Reply created = app.call("create_tax_rate", {{"input", {{"name", "x"}, {"rate", c.rate}}}});
    EXPECT_EQ(created.ok, c.ok) << c.rate;
    if (!c.ok) {
      EXPECT_EQ(created.error, long_text) << c.rate;
    }
    // Each case updates the same base rate, while the create above adds a new row when it is
    // accepted. That makes 1 + 3 = 4 rows at the end.
    Reply updated = app.call("update_tax_rate", {{"input", {{"id", id}, {"rate", c.rate}}}});
    EXPECT_EQ(updated.ok, c.ok) << c.rate;
    if (!c.ok) {
      EXPECT_EQ(updated.error, short_text) << c.rate;
    }
  }
  // The refused values wrote nothing: three rates made, the last accepted rate stored.
  EXPECT_EQ(query_rows(app.db(), "SELECT COUNT(*), MAX(CASE WHEN id = '" + id + "' THEN rate END) FROM tax_rates"),
            "4|0.5|\n");
}

TEST(TaxRates, UpdateChangesOnlyWhatIsSent) {
  App app;
  std::string id =
      app.ok("create_tax_rate", {{"input", {{"name", "County"}, {"rate", 0.07}, {"description", "c+s"}}}})["id"]
          .get<std::string>();
  // Queries afresh on each call. It has no WHERE clause, so the test must keep to a single rate.
  auto row = [&] { return query_rows(app.db(), "SELECT name, rate, description, is_active FROM tax_rates"); };

  EXPECT_TRUE(app.ok("update_tax_rate", {{"input", {{"id", id}, {"rate", 0.08}}}}).is_null());
  EXPECT_EQ(row(), "County|0.08|c+s|1|\n");
  app.ok("update_tax_rate", {{"input", {{"id", id}, {"description", nullptr}, {"name", nullptr}}}});
  EXPECT_EQ(row(), "County|0.08|c+s|1|\n");  // null keeps the stored value
  // An empty string and false are values, not null, so both replace what is stored.
  app.ok("update_tax_rate", {{"input", {{"id", id}, {"description", ""}, {"is_active", false}}}});
  EXPECT_EQ(row(), "County|0.08||0|\n");
  app.ok("update_tax_rate", {{"input", {{"id", id}, {"is_active", true}, {"name", "State"}}}});
  EXPECT_EQ(row(), "State|0.08||1|\n");

  // The name is valid here, so the error can come only from the unknown id.
  EXPECT_EQ(app.err("update_tax_rate", {{"input", {{"id", "nope"}, {"name", "x"}}}}), "Tax rate not found");
}

TEST(TaxRates, DeleteOnlyDeactivates) {
  App app;
  std::string id = create_rate(app, "Gone", 0.06);
  // Both rates are 0.06, so the name decides their order when both are listed.
  create_rate(app, "Kept", 0.06);
  EXPECT_TRUE(app.ok("delete_tax_rate", {{"id", id}}).is_null());
  EXPECT_EQ(names(app.ok("list_tax_rates")), "Kept;");
  // A null includeInactive acts as if it were left out.
  EXPECT_EQ(names(app.ok("list_tax_rates", {{"includeInactive", nullptr}})), "Kept;");
  Json all = app.ok("list_tax_rates", {{"includeInactive", true}});
  ASSERT_EQ(names(all), "Gone;Kept;");
  EXPECT_EQ(all[0]["is_active"], false);

  EXPECT_TRUE(app.ok("delete_tax_rate", {{"id", id}}).is_null());  // already inactive: still found
  EXPECT_EQ(app.err("delete_tax_rate", {{"id", "nope"}}), "Tax rate not found");
}

TEST(TaxRates, ListedByRateThenNameInByteOrder) {
  App app;
  // Created out of order on purpose. At 0.05 the byte order puts "Alpha" before "alpha" because
  // 'A' (65) is below 'a' (97), then comes "beta"; "zeta" is last through its higher rate, not its
  // name.
  create_rate(app, "zeta", 0.0875);
  create_rate(app, "beta", 0.05);
  create_rate(app, "Alpha", 0.05);
  create_rate(app, "alpha", 0.05);
  EXPECT_EQ(names(app.ok("list_tax_rates")), "Alpha;alpha;beta;zeta;");
}

TEST(TaxRates, ArgumentsAreCheckedBeforeAnythingRuns) {
  App app;
  // Covers a missing field, a numeric string that is not converted, an integer that does not pass
  // for a boolean, and a missing top-level key. The id "x" in the boolean case does not exist, yet
  // the type error is what comes back, so arguments are decoded before the row is looked up.
  struct Case {
    const char* command;
    Json args;
    std::string message;
  } cases[] = {
      {"create_tax_rate",
       {{"input", {{"name", "x"}}}},
       "invalid args `input` for command `create_tax_rate`: missing field `rate`"},
      {"create_tax_rate",
       {{"input", {{"name", "x"}, {"rate", "0.1"}}}},
       "invalid args `input` for command `create_tax_rate`: invalid type: string \"0.1\", expected f64"},
      {"update_tax_rate",
       {{"input", {{"rate", 0.1}}}},
       "invalid args `input` for command `update_tax_rate`: missing field `id`"},
      {"update_tax_rate",
       {{"input", {{"id", "x"}, {"is_active", 1}}}},
       "invalid args `input` for command `update_tax_rate`: invalid type: integer `1`, expected a boolean"},
      {"delete_tax_rate", Json::object(),
       "invalid args `id` for command `delete_tax_rate`: command delete_tax_rate missing required key id"},
  };
  // The arguments are printed on failure because two commands appear twice in the table.
  for (const auto& c : cases) EXPECT_EQ(app.err(c.command, c.args), c.message) << c.args.dump();
  EXPECT_EQ(query_rows(app.db(), "SELECT COUNT(*) FROM tax_rates"), "0|\n");
}

TEST(TaxRates, ReadOnlyUsersMayListButNotChange) {
  App app;
  Users users(app);
  std::string readonly = users.session_for("readonly");
  EXPECT_TRUE(app.ok("list_tax_rates", {{"sessionId", readonly}}).is_array());
  // The arguments are valid, so the refusal can come only from the session's role.
  EXPECT_EQ(app.err("create_tax_rate", {{"input", {{"name", "x"}, {"rate", 0.1}}}, {"sessionId", readonly}}),
            "Insufficient permissions: user required, you have readonly");
  // The same input succeeds with a user session. The single row counted below is this one, which
  // shows that the refused call inserted nothing.
  EXPECT_TRUE(
      app.ok("create_tax_rate", {{"input", {{"name", "x"}, {"rate", 0.1}}}, {"sessionId", users.session_for("user")}})
          .is_object());
  EXPECT_EQ(query_rows(app.db(), "SELECT COUNT(*) FROM tax_rates"), "1|\n");
}

}  // namespace plixa::test
