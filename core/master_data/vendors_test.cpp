// Vendors through the dispatcher: codes, the lead-time field, partial updates, deactivation, lists, audit.
#include <SQLiteCpp/Statement.h>

#include "core/master_data/master_data_fixture.h"

namespace plixa::test {
namespace {

Json create_vendor_row(App& app, Json input) { return app.ok("create_vendor", {{"input", std::move(input)}}); }

// The column name is pasted into the SQL because an identifier cannot be bound, so pass only
// literal column names. The cast lets numbers and texts be compared as strings, and SQL NULL comes
// back as the word NULL. For an unknown id the expectation fails and getColumn then throws.
std::string vendor_column(App& app, const std::string& id, const std::string& col) {
  SQLite::Statement st(app.db(), "SELECT COALESCE(CAST(" + col + " AS TEXT), 'NULL') FROM vendors WHERE id = ?1");
  st.bind(1, id);
  EXPECT_TRUE(st.executeStep()) << "no vendor " << id;
  return st.getColumn(0).getString();
}

// Follows the code sequence through two good creations, one that fails at the audit write, and one
// more after it.
TEST(Vendors, CreateCodesAuditAndRollback) {
  App app;
  Json first = create_vendor_row(app, {{"name", "Steel Co"}});
  // Comparing the dumps checks the whole answer, so an extra field or a different key order would
  // fail too.
  EXPECT_EQ(first.dump(), Json({{"id", first["id"]}, {"vendor_code", "V-1001"}}).dump());
  for (const char* col : {"email", "phone", "address", "terms", "lead_time_days"})
    EXPECT_EQ(vendor_column(app, first["id"], col), "NULL") << col;
  EXPECT_EQ(audit_rows(app, "vendor", first["id"]).at(0).new_data,
            R"({"address":null,"email":null,"lead_time_days":null,"name":"Steel Co","phone":null,"terms":null,)"
            R"("vendor_code":"V-1001"})");

  // A lead time of 0 must stay 0 in the row and in the audit text, and not turn into the null of
  // an absent value.
  Json second = create_vendor_row(app, {{"name", "Bolt Co"}, {"lead_time_days", 0}, {"terms", "Net 45"}});
  EXPECT_EQ(second["vendor_code"], "V-1002");
  EXPECT_EQ(vendor_column(app, second["id"], "lead_time_days"), "0");
  EXPECT_EQ(vendor_column(app, second["id"], "name"), "Bolt Co");
  EXPECT_EQ(audit_rows(app, "vendor", second["id"]).at(0).new_data,
            R"({"address":null,"email":null,"lead_time_days":0,"name":"Bolt Co","phone":null,"terms":"Net 45",)"
            R"("vendor_code":"V-1002"})");

  // A failed audit write takes the vendor and its code back with it.
  break_audit_log(app);
  // The vendor row and the code V-1003 have been taken by the time the audit insert fails, so this
  // exercises the savepoint and not the input checks.
  EXPECT_EQ(app.err("create_vendor", {{"input", {{"name", "Lost"}}}}), "audit log unavailable");
  app.db().exec("DROP TRIGGER audit_down");
  // V-1003 again shows that the failed call left no gap in the codes. The three rows are Steel Co,
  // Bolt Co and Next.
  EXPECT_EQ(create_vendor_row(app, {{"name", "Next"}})["vendor_code"], "V-1003");
  EXPECT_EQ(count_sql(app, "SELECT COUNT(*) FROM vendors"), 3);
}

// Wrong types and values outside the 32-bit range are refused while the arguments are read. The
// value -2147483649 is one below the smallest i32, so it gets the range message and not the one
// about negative lead times.
TEST(Vendors, LeadTimeMustBeA32BitInteger) {
  App app;
  const std::string prefix = "invalid args `input` for command `create_vendor`: ";
  struct Case {
    Json value;
    std::string reason;
  } cases[] = {
      {7.5, "invalid type: floating point `7.5`, expected i32"},
      {"7", "invalid type: string \"7\", expected i32"},
      {3000000000LL, "invalid value: integer `3000000000`, expected i32"},
      {-2147483649LL, "invalid value: integer `-2147483649`, expected i32"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(app.err("create_vendor", {{"input", {{"name", "X"}, {"lead_time_days", c.value}}}}), prefix + c.reason);
  EXPECT_EQ(count_sql(app, "SELECT COUNT(*) FROM vendors"), 0);
  // The largest i32 is accepted, and the code is still V-1001 because the refused calls used up no
  // number.
  EXPECT_EQ(create_vendor_row(app, {{"name", "X"}, {"lead_time_days", 2147483647}})["vendor_code"], "V-1001");
}

TEST(Vendors, UpdateKeepsWhatIsNotSentAndDeactivationRepeats) {
  App app;
  std::string id = create_vendor_row(app, {{"name", "Steel Co"}, {"email", "s@x.com"}, {"lead_time_days", 10}})["id"];
  // Sets an old time because datetime('now') counts whole seconds: an update within the same
  // second as the creation would otherwise leave the same text and hide the refresh.
  app.db().exec("UPDATE vendors SET updated_at = '2000-01-01 00:00:00'");

  // Sending only the id is a valid update: it refreshes updated_at, keeps the fields and still
  // writes an audit row, whose six values are null because nothing was sent.
  EXPECT_TRUE(app.ok("update_vendor", {{"input", {{"id", id}}}}).is_null());
  EXPECT_NE(vendor_column(app, id, "updated_at"), "2000-01-01 00:00:00");
  EXPECT_EQ(vendor_column(app, id, "email"), "s@x.com");
  EXPECT_EQ(vendor_column(app, id, "lead_time_days"), "10");
  EXPECT_EQ(audit_rows(app, "vendor", id).back().new_data,
            R"({"address":null,"email":null,"lead_time_days":null,"name":null,"phone":null,"terms":null})");

  // An explicit null for the e-mail acts like an absent field, so the stored address stays while
  // the lead time and phone change.
  app.ok("update_vendor", {{"input", {{"id", id}, {"lead_time_days", 14}, {"email", nullptr}, {"phone", "9"}}}});
  EXPECT_EQ(vendor_column(app, id, "lead_time_days"), "14");
  EXPECT_EQ(vendor_column(app, id, "email"), "s@x.com");
  EXPECT_EQ(vendor_column(app, id, "phone"), "9");
  EXPECT_EQ(vendor_column(app, id, "vendor_code"), "V-1001");

  EXPECT_EQ(app.err("update_vendor", {{"input", {{"id", "nope"}}}}), "Vendor not found");
  EXPECT_EQ(app.err("delete_vendor", {{"id", "nope"}}), "Vendor not found");
  // The failed calls must leave no audit row behind for the id they did not find.
  EXPECT_TRUE(audit_rows(app, "vendor", "nope").empty());

  app.ok("delete_vendor", {{"id", id}});
  app.ok("delete_vendor", {{"id", id}});
  EXPECT_EQ(vendor_column(app, id, "is_active"), "0");
  auto rows = audit_rows(app, "vendor", id);
  // One creation, two updates and two deactivations make five rows. The second deactivation is
  // audited like the first, although the vendor was already inactive.
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[3].action, "delete");
  EXPECT_EQ(rows[4].action, "delete");
  EXPECT_EQ(rows[4].new_data, "NULL");
}

// The search covers name and code, and the list order is by bytes: capitals sort before small
// letters, so Crates comes before bolts.
TEST(Vendors, ListMatchesNameAndCodeOnly) {
  App app;
  create_vendor_row(app, {{"name", "ABC Metals"}, {"email", "zeta@abc.com"}});  // V-1001
  create_vendor_row(app, {{"name", "bolts"}});                                  // V-1002
  std::string gone = create_vendor_row(app, {{"name", "Crates"}})["id"];        // V-1003
  app.ok("delete_vendor", {{"id", gone}});

  auto names = [&](const Json& args) {
    std::vector<std::string> out;
    for (const auto& v : app.ok("list_vendors", args)) out.push_back(v["name"]);
    return out;
  };
  using Names = std::vector<std::string>;
  EXPECT_EQ(names(Json::object()), (Names{"ABC Metals", "bolts"}));
  EXPECT_EQ(names({{"includeInactive", true}}), (Names{"ABC Metals", "Crates", "bolts"}));
  EXPECT_EQ(names({{"search", "abc"}}), (Names{"ABC Metals"}));
  // The digits occur only in the code V-1002, so this match comes from the code and not from the
  // name.
  EXPECT_EQ(names({{"search", "1002"}}), (Names{"bolts"}));
  EXPECT_EQ(names({{"search", "zeta"}}), (Names{}));  // the e-mail is not searched
  // The percent sign is a LIKE wildcard and matches every active vendor, just as the empty search
  // does; the inactive one stays out in both.
  EXPECT_EQ(names({{"search", "%"}}), (Names{"ABC Metals", "bolts"}));
  EXPECT_EQ(names({{"search", ""}}), (Names{"ABC Metals", "bolts"}));

  Json all = app.ok("list_vendors", {{"includeInactive", true}});
  // Index 1 is Crates in the byte order above. Empty fields appear as null keys and are not
  // dropped, and the address is not part of a list item.
  EXPECT_EQ(all[1].dump(), Json({{"id", gone},
                                 {"vendor_code", "V-1003"},
                                 {"name", "Crates"},
                                 {"email", nullptr},
                                 {"phone", nullptr},
                                 {"terms", nullptr},
                                 {"is_active", false}})
                               .dump());
}

// A new vendor's texts are bound in place, as a new customer's are, and its audit text is the whole record as
// the JSON library writes it: both keep the caller's texts exactly, escapes and non-ASCII text included.
TEST(Vendors, ANewVendorKeepsItsTextsAsSentInItsRowAndItsAuditText) {
  // The inputs cover quotes, a backslash, a tab, a line break, non-ASCII letters, the largest lead
  // time and 0, each of which could be changed by escaping or by a wrong null test.
  App app;
  const Json inputs[] = {
      {{"name", "Plain"}},
      {{"name", "Quote \"Q\" and back\\slash"}, {"email", "a@b.test"}, {"lead_time_days", 2147483647}},
      {{"name", "Tab\there"}, {"address", "Line 1\nLine 2"}, {"terms", "Net 30 \u00e9\u4e2d"}, {"phone", "555"}},
      {{"name", "Zero"}, {"lead_time_days", 0}},
  };
  for (const Json& input : inputs) {
    Json created = create_vendor_row(app, input);
    const std::string id = created["id"];
    // Rebuilds the expected audit record with its keys in alphabetical order, since the comparison
    // below is on the exact text. Keys that were not sent are added as null.
    Json whole = Json::object();
    for (const char* key : {"address", "email", "lead_time_days", "name", "phone", "terms"}) {
      whole[key] = input.contains(key) ? input[key] : Json(nullptr);
      const Json& sent = whole[key];
      // Strings are compared by their raw content because dump would add quotes and escapes;
      // numbers are compared by their digits.
      EXPECT_EQ(vendor_column(app, id, key), sent.is_null()     ? "NULL"
                                             : sent.is_string() ? sent.get<std::string>()
                                                                : sent.dump())
          << key << " of " << input.dump();
    }
    // The code is known only from the answer, and it goes in last because vendor_code sorts after
    // the other keys.
    whole["vendor_code"] = created["vendor_code"];
    EXPECT_EQ(vendor_column(app, id, "vendor_code"), created["vendor_code"]);
    EXPECT_EQ(audit_rows(app, "vendor", id).at(0).new_data, dump_json(whole)) << input.dump();
  }
}

// Checks the role and the session before any vendor work, then the user written to the audit row.
TEST(Vendors, SessionGateRefusesAndAuditsTheUser) {
  App app;
  std::string readonly = session_with_role(app, "readonly");
  std::string manager = session_with_role(app, "manager");
  EXPECT_EQ(app.err("create_vendor", {{"input", {{"name", "X"}}}, {"sessionId", readonly}}),
            "Insufficient permissions: user required, you have readonly");
  // No vendor x exists, so getting the session error and not "Vendor not found" shows that the
  // session is checked first.
  EXPECT_EQ(app.err("delete_vendor", {{"id", "x"}, {"sessionId", "stale"}}), "Session expired or invalid");
  EXPECT_EQ(count_sql(app, "SELECT COUNT(*) FROM vendors"), 0);

  std::string id = app.ok("create_vendor", {{"input", {{"name", "X"}}}, {"sessionId", manager}})["id"];
  // The audit row holds the id of the user behind the session, not the session id that was sent.
  std::string manager_id = app.ok("validate_session", {{"sessionId", manager}})["user_id"];
  EXPECT_EQ(audit_rows(app, "vendor", id).at(0).user_id, manager_id);
}

}  // namespace
}  // namespace plixa::test
