// The company profile and onboarding: defaults, partial updates, clearing, the gate and the audit rows.
#include <SQLiteCpp/Statement.h>

#include "core/master_data/master_data_fixture.h"

namespace plixa::test {
namespace {

// Read straight from the table, because get_company does not return this column.
std::string updated_at(App& app) {
  return app.db().execAndGet("SELECT updated_at FROM company WHERE id = 1").getString();
}
// datetime('now') counts whole seconds, so two updates in one test could carry the same stamp; a
// stamp far in the past makes any later update visible.
void age_company(App& app) { app.db().exec("UPDATE company SET updated_at = '2000-01-01 00:00:00' WHERE id = 1"); }

TEST(Company, NewDatabaseProfile) {
  App app;
  // Compared as whole text, so key order and the explicit nulls are pinned too, along with the row
  // a new database starts with.
  EXPECT_EQ(dump_json(app.ok("get_company")),
            R"({"name":"My Company","address":null,"phone":null,"email":null,"tax_id":null,)"
            R"("default_terms":"Net 30","default_currency":"USD","onboarding_complete":false})");
}

TEST(Company, UpdateChangesOnlyTheSentFields) {
  App app;
  app.ok("update_company", {{"input", {{"name", "Forge Works"}, {"address", "1 Mill Rd"}, {"tax_id", "12-345"}}}});
  Json before = app.ok("get_company");

  age_company(app);
  // Nothing is sent, so every CASE keeps its column, yet the row still matches and its stamp
  // moves.
  EXPECT_TRUE(app.ok("update_company", {{"input", Json::object()}}).is_null());
  EXPECT_NE(updated_at(app), "2000-01-01 00:00:00");
  EXPECT_EQ(app.ok("get_company"), before);

  // The key "unknown" is ignored rather than refused.
  app.ok("update_company", {{"input", {{"phone", "555"}, {"unknown", 1}}}});
  Json after = app.ok("get_company");
  EXPECT_EQ(after["phone"], "555");
  // The phone was null in the earlier snapshot, so putting null back lets one comparison cover all
  // the other fields.
  after["phone"] = nullptr;
  EXPECT_EQ(after, before);

  // An empty text is stored as it is.
  app.ok("update_company", {{"input", {{"address", ""}, {"default_terms", "Due on Receipt"}}}});
  EXPECT_EQ(app.ok("get_company")["address"], "");
  EXPECT_EQ(app.ok("get_company")["default_terms"], "Due on Receipt");
}

TEST(Company, ClearingAFieldClearsItOrSaysWhyNot) {
  App app;
  // All four nullable fields get a value first; otherwise the nulls checked below would prove
  // nothing.
  app.ok("update_company",
         {{"input", {{"address", "1 Mill Rd"}, {"phone", "555"}, {"email", "a@b.c"}, {"tax_id", "T"}}}});
  app.ok("update_company",
         {{"input", {{"address", nullptr}, {"phone", nullptr}, {"email", nullptr}, {"tax_id", nullptr}}}});
  Json p = app.ok("get_company");
  for (const char* key : {"address", "phone", "email", "tax_id"}) EXPECT_TRUE(p[key].is_null()) << key;

  struct Case {
    const char* key;
    std::string error;
  } required[] = {
      {"name", "Company name cannot be cleared"},
      {"default_terms", "Default payment terms cannot be cleared"},
      {"default_currency", "Default currency cannot be cleared"},
  };
  for (const auto& c : required) {
    // Refused as a whole: the phone sent beside it is not stored either.
    EXPECT_EQ(app.err("update_company", {{"input", {{c.key, nullptr}, {"phone", "999"}}}}), c.error) << c.key;
  }
  // The phone in p is null after the clearing, so a stored "999" from any of the three refused
  // calls would show here.
  EXPECT_EQ(app.ok("get_company"), p);
}

TEST(Company, OnboardingAndAudit) {
  App app;
  EXPECT_TRUE(app.ok("complete_onboarding").is_null());
  EXPECT_TRUE(app.ok("complete_onboarding").is_null());
  EXPECT_EQ(app.ok("get_company")["onboarding_complete"], true);

  app.ok("update_company", {{"input", {{"name", "Forge"}, {"phone", nullptr}}}});
  auto rows = audit_rows(app, "company", "1");
  // Two onboarding calls and one update make three rows, which shows that setting the flag again
  // is audited again. The update is at index 2, so the rows come oldest first.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].new_data, R"({"onboarding_complete":true})");
  EXPECT_EQ(rows[2].action, "update");
  EXPECT_EQ(rows[2].new_data, R"({"name":"Forge","phone":null})");

  // From here on audit writes fail, so this has to follow every step that needs a working log. The
  // UPDATE to "Lost" has already run when the audit fails, and the savepoint takes it back.
  break_audit_log(app);
  EXPECT_EQ(app.err("update_company", {{"input", {{"name", "Lost"}}}}), "audit log unavailable");
  EXPECT_EQ(app.ok("get_company")["name"], "Forge");
}

TEST(Company, SessionGate) {
  App app;
  std::string readonly = session_with_role(app, "readonly");
  const std::string refused = "Insufficient permissions: user required, you have readonly";
  EXPECT_EQ(app.err("update_company", {{"input", {{"name", "X"}}}, {"sessionId", readonly}}), refused);
  EXPECT_EQ(app.err("complete_onboarding", {{"sessionId", readonly}}), refused);
  EXPECT_EQ(app.err("complete_onboarding", {{"sessionId", "stale"}}), "Session expired or invalid");
  // Reading is open to the readonly role; only the two writing commands ask for more.
  EXPECT_EQ(app.ok("get_company", {{"sessionId", readonly}})["name"], "My Company");
  // Confirms that neither refused onboarding call set the flag before the session was checked.
  EXPECT_EQ(app.ok("get_company")["onboarding_complete"], false);
}

TEST(Company, MissingRow) {
  App app;
  app.db().exec("DELETE FROM company");
  EXPECT_EQ(app.err("get_company"), "Query returned no rows");
  EXPECT_TRUE(app.ok("update_company", {{"input", {{"name", "X"}}}}).is_null());
  EXPECT_TRUE(app.ok("complete_onboarding").is_null());
  // Both writers see zero changed rows and skip the audit, so their silent success leaves no trace
  // in the log.
  EXPECT_EQ(count_sql(app, "SELECT COUNT(*) FROM audit_log"), 0);
}

}  // namespace
}  // namespace plixa::test
