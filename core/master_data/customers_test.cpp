// Customers through the dispatcher on a real database: numbering, partial updates, deactivation, lists,
// audit rows and the session gate.
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>

#include <cstdio>

#include "core/master_data/master_data_fixture.h"

namespace plixa::test {
namespace {

// Any extra keys, such as sessionId, stay beside "input" at the top level of the arguments.
Json create_customer_row(App& app, Json input, Json extra = Json::object()) {
  extra["input"] = std::move(input);
  return app.ok("create_customer", extra);
}

// The column name is joined into the SQL because identifiers cannot be bound, so pass only fixed
// names. The cast turns every value into text: a real 100 reads "100.0", and a null reads "NULL",
// which keeps it apart from an empty string.
std::string customer_column(App& app, const std::string& id, const std::string& col) {
  SQLite::Statement st(app.db(), "SELECT COALESCE(CAST(" + col + " AS TEXT), 'NULL') FROM customers WHERE id = ?1");
  st.bind(1, id);
  EXPECT_TRUE(st.executeStep()) << "no customer " << id;
  return st.getColumn(0).getString();
}

// Customers refer to tax rates by foreign key, so a test that sets a default rate must insert that
// rate first.
void add_tax_rate(App& app, const std::string& id) {
  SQLite::Statement st(app.db(), "INSERT INTO tax_rates (id, name, rate) VALUES (?1, 'State', 0.07)");
  st.bind(1, id);
  st.exec();
}

TEST(Customers, CreateNumbersConsecutivelyAndAFailedCreateLeavesNothing) {
  App app;
  Json first = create_customer_row(app, {{"name", "Acme"}});
  EXPECT_EQ(first["customer_number"], "C-1001");
  // A UUID in text form is 32 hex digits and 4 hyphens.
  EXPECT_EQ(first["id"].get<std::string>().size(), 36u);
  // In sorted order "customer_number" would come first, so this pins the reply to its written
  // order.
  EXPECT_EQ(first.begin().key(), "id");

  // A tax rate that does not exist: the database refuses the row, and the number goes back.
  EXPECT_EQ(app.err("create_customer", {{"input", {{"name", "Bad"}, {"default_tax_rate_id", "no-such-rate"}}}}),
            "FOREIGN KEY constraint failed");
  // The refused "Bad" row had taken C-1002 inside the savepoint; the rollback returned it, so
  // "Beta" gets it rather than C-1003.
  EXPECT_EQ(create_customer_row(app, {{"name", "Beta"}})["customer_number"], "C-1002");
  EXPECT_EQ(count_sql(app, "SELECT COUNT(*) FROM customers"), 2);
  // One audit row for each stored customer, none for the refused one.
  EXPECT_EQ(count_sql(app, "SELECT COUNT(*) FROM audit_log WHERE entity_type = 'customer'"), 2);
}

// The audit row is written after the customer row, so a failing audit insert shows whether each
// command really undoes a change it has already made.
TEST(Customers, AFailedAuditWriteUndoesTheChange) {
  App app;
  Json c = create_customer_row(app, {{"name", "Acme"}, {"phone", "111"}});
  break_audit_log(app);
  EXPECT_EQ(app.err("create_customer", {{"input", {{"name", "Beta"}}}}), "audit log unavailable");
  EXPECT_EQ(app.err("update_customer", {{"input", {{"id", c["id"]}, {"phone", "222"}}}}), "audit log unavailable");
  EXPECT_EQ(app.err("delete_customer", {{"id", c["id"]}}), "audit log unavailable");
  EXPECT_EQ(count_sql(app, "SELECT COUNT(*) FROM customers"), 1);
  EXPECT_EQ(customer_column(app, c["id"], "phone"), "111");
  EXPECT_EQ(customer_column(app, c["id"], "is_active"), "1");
  // Autocommit is on only when no transaction or savepoint is open, so this proves that the three
  // failures left none behind.
  EXPECT_TRUE(app.db().getHandle() && sqlite3_get_autocommit(app.db().getHandle()));

  app.db().exec("DROP TRIGGER audit_down");
  // Still C-1002: the create that failed on its audit row gave its number back too.
  EXPECT_EQ(create_customer_row(app, {{"name", "Beta"}})["customer_number"], "C-1002");
}

TEST(Customers, CreateStoresTheInputAndAuditsItInKeyOrder) {
  App app;
  Json bare = create_customer_row(app, {{"name", "Bare"}});
  for (const char* col : {"email", "phone", "address", "terms", "credit_limit", "default_tax_rate_id"})
    EXPECT_EQ(customer_column(app, bare["id"], col), "NULL") << col;
  EXPECT_EQ(customer_column(app, bare["id"], "name"), "Bare");
  EXPECT_EQ(customer_column(app, bare["id"], "is_active"), "1");
  // The insert does not name this column, so the value comes from the table's default.
  EXPECT_EQ(customer_column(app, bare["id"], "credit_balance"), "0.0");

  // Keys in any order, an integer credit limit, a key the record does not know.
  Json full = create_customer_row(app, {{"terms", "Net 30"},
                                        {"credit_limit", 25000},
                                        {"name", "Acme"},
                                        {"email", "a@x.com"},
                                        {"address", "1 Main St"},
                                        {"phone", "555"},
                                        {"colour", "blue"}});
  auto rows = audit_rows(app, "customer", full["id"]);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].action, "create");
  // No session was passed, so the audit row carries no user.
  EXPECT_EQ(rows[0].user_id, "");
  // The integer 25000 is audited as 25000.0 because the field is a double, and the unknown
  // "colour" key is dropped. The keys are alphabetical although the input's were not.
  EXPECT_EQ(rows[0].new_data,
            R"({"address":"1 Main St","credit_limit":25000.0,"customer_number":"C-1002","email":"a@x.com",)"
            R"("name":"Acme","phone":"555","terms":"Net 30"})");
}

TEST(Customers, UpdateChangesOnlyWhatItIsGiven) {
  App app;
  add_tax_rate(app, "tax-1");
  Json c = create_customer_row(app, {{"name", "Acme"},
                                     {"email", "a@x.com"},
                                     {"terms", "Net 30"},
                                     {"credit_limit", 100},
                                     {"default_tax_rate_id", "tax-1"}});
  std::string id = c["id"];
  // The timestamp has whole seconds, so an update within the same second as the create would look
  // unchanged. An old date makes the later comparison reliable.
  app.db().exec("UPDATE customers SET updated_at = '2000-01-01 00:00:00'");

  // Sends one new value and one explicit null; for the e-mail, null must act like a field that was
  // not sent.
  EXPECT_TRUE(app.ok("update_customer", {{"input", {{"id", id}, {"phone", "555"}, {"email", nullptr}}}}).is_null());
  EXPECT_EQ(customer_column(app, id, "phone"), "555");
  EXPECT_EQ(customer_column(app, id, "email"), "a@x.com");
  EXPECT_EQ(customer_column(app, id, "terms"), "Net 30");
  EXPECT_EQ(customer_column(app, id, "credit_limit"), "100.0");
  EXPECT_EQ(customer_column(app, id, "default_tax_rate_id"), "tax-1");  // not sent: kept
  EXPECT_NE(customer_column(app, id, "updated_at"), "2000-01-01 00:00:00");
  // The audit row shows only the phone: untouched fields are null here although the customer keeps
  // its values.
  EXPECT_EQ(audit_rows(app, "customer", id).back().new_data,
            R"({"address":null,"credit_limit":null,"default_tax_rate_id":null,"email":null,"name":null,)"
            R"("phone":"555","terms":null})");

  // The default tax rate is cleared only when sent as null.
  app.ok("update_customer", {{"input", {{"id", id}, {"default_tax_rate_id", nullptr}}}});
  EXPECT_EQ(customer_column(app, id, "default_tax_rate_id"), "NULL");
  app.ok("update_customer", {{"input", {{"id", id}, {"default_tax_rate_id", "tax-1"}, {"credit_limit", 2.5}}}});
  EXPECT_EQ(customer_column(app, id, "default_tax_rate_id"), "tax-1");
  EXPECT_EQ(audit_rows(app, "customer", id).back().new_data,
            R"({"address":null,"credit_limit":2.5,"default_tax_rate_id":"tax-1","email":null,"name":null,)"
            R"("phone":null,"terms":null})");
}

TEST(Customers, UnknownIdsAndRepeatedDeactivation) {
  App app;
  EXPECT_EQ(app.err("update_customer", {{"input", {{"id", "nope"}, {"name", "X"}}}}), "Customer not found");
  EXPECT_EQ(app.err("delete_customer", {{"id", "nope"}}), "Customer not found");
  // An unknown id throws before the audit write, so the log is still empty.
  EXPECT_EQ(count_sql(app, "SELECT COUNT(*) FROM audit_log"), 0);

  std::string id = create_customer_row(app, {{"name", "Acme"}})["id"];
  EXPECT_TRUE(app.ok("delete_customer", {{"id", id}}).is_null());
  EXPECT_TRUE(app.ok("delete_customer", {{"id", id}}).is_null());
  EXPECT_EQ(customer_column(app, id, "is_active"), "0");
  auto rows = audit_rows(app, "customer", id);
  // One "create" and two "delete" rows, since the second deactivation is audited like the first.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].action, "delete");
  // A deactivation passes no data to the audit record, so the column stays null.
  EXPECT_EQ(rows[1].new_data, "NULL");
  EXPECT_EQ(rows[2].action, "delete");

  // An inactive customer can still be edited.
  app.ok("update_customer", {{"input", {{"id", id}, {"name", "Acme Ltd"}}}});
  EXPECT_EQ(customer_column(app, id, "name"), "Acme Ltd");
}

std::vector<std::string> listed_names(const Json& list) {
  std::vector<std::string> out;
  for (const auto& c : list) out.push_back(c["name"]);
  return out;
}

// Numbers follow creation order: bravo C-1001, Alpha C-1002, Charlie C-1003 and Delta_1 C-1004.
// Only Charlie is inactive, so it appears just where includeInactive is true.
TEST(Customers, ListFiltersAndOrder) {
  App app;
  create_customer_row(app, {{"name", "bravo"}, {"email", "sales@bravo.io"}});
  create_customer_row(app, {{"name", "Alpha"}, {"phone", "c-10 only in phone"}, {"terms", "zulu"}});
  std::string gone = create_customer_row(app, {{"name", "Charlie"}})["id"];
  create_customer_row(app, {{"name", "Delta_1"}});
  app.ok("delete_customer", {{"id", gone}});

  using Names = std::vector<std::string>;
  // Each case pairs the command's arguments with the names expected in order. LIKE ignores ASCII
  // case, so "c-10" matches every C-10xx number, while ORDER BY compares bytes and puts "bravo"
  // after the capitals.
  struct Case {
    Json args;
    Names names;
  } cases[] = {
      {Json::object(), {"Alpha", "Delta_1", "bravo"}},  // bytes: capitals first
      {{{"search", nullptr}, {"includeInactive", nullptr}}, {"Alpha", "Delta_1", "bravo"}},
      {{{"search", ""}}, {"Alpha", "Delta_1", "bravo"}},
      {{{"includeInactive", true}}, {"Alpha", "Charlie", "Delta_1", "bravo"}},
      {{{"includeInactive", false}}, {"Alpha", "Delta_1", "bravo"}},
      {{{"search", "c-10"}}, {"Alpha", "Delta_1", "bravo"}},  // every number, whatever the case
      {{{"search", "C-1002"}}, {"Alpha"}},
      {{{"search", "BRAVO.IO"}}, {"bravo"}},  // e-mail
      {{{"search", "zulu"}}, {}},             // terms are not searched
      {{{"search", "only in phone"}}, {}},    // nor is the phone
      {{{"search", "%"}}, {"Alpha", "Delta_1", "bravo"}},
      {{{"search", "_"}}, {"Alpha", "Delta_1", "bravo"}},  // a LIKE wildcard, not a literal
      {{{"search", "'; DROP TABLE customers; --"}}, {}},
      {{{"search", "charlie"}, {"includeInactive", true}}, {"Charlie"}},
  };
  for (const auto& c : cases) EXPECT_EQ(listed_names(app.ok("list_customers", c.args)), c.names) << c.args.dump();

  Json all = app.ok("list_customers", {{"includeInactive", true}});
  // Comparing the dumped text checks the order of the keys as well as their values.
  EXPECT_EQ(all[0].dump(), Json({{"id", all[0]["id"]},
                                 {"customer_number", "C-1002"},
                                 {"name", "Alpha"},
                                 {"email", nullptr},
                                 {"phone", "c-10 only in phone"},
                                 {"terms", "zulu"},
                                 {"is_active", true}})
                               .dump());
  // Charlie is second by name, and its row reports that it is inactive.
  EXPECT_EQ(all[1]["is_active"], false);
}

TEST(Customers, ListStopsAt500ByNameAndSkipsUnreadableRows) {
  App app;
  {
    // One transaction around the 600 inserts saves a commit for each row.
    SQLite::Transaction tx(app.db());
    SQLite::Statement st(app.db(), "INSERT INTO customers (id, customer_number, name) VALUES (?1, ?2, ?3)");
    for (int i = 0; i < 600; ++i) {
      char name[16];
      // Names run against insertion order: i = 0 gives N599 and i = 599 gives N000, so a list in
      // insertion order would fail. The zero padding makes text order equal number order.
      std::snprintf(name, sizeof name, "N%03d", 599 - i);
      st.bind(1, "id-" + std::to_string(i));
      st.bind(2, "C-" + std::to_string(5000 + i));
      st.bind(3, name);
      st.exec();
      // A statement that has run must be reset before it can be bound and run again.
      st.reset();
    }
    tx.commit();
  }
  Json list = app.ok("list_customers");
  ASSERT_EQ(list.size(), 500u);
  EXPECT_EQ(list[0]["name"], "N000");
  // The limit applies after sorting, so the 500 rows kept are N000 to N499.
  EXPECT_EQ(list[499]["name"], "N499");

  // Text that is not a number stays text in the flag column, and the row reader refuses it as a
  // flag.
  app.db().exec("UPDATE customers SET is_active = 'yes' WHERE name = 'N000'");
  // A blob is stored as a blob even in a text column, so the e-mail cannot be read as text.
  app.db().exec("UPDATE customers SET email = X'4142' WHERE name = 'N001'");
  // Inactive rows are included because the filter is_active = 1 would already drop the 'yes' row
  // in SQL, and the reader would never be tested on it.
  Json rest = app.ok("list_customers", {{"includeInactive", true}});
  EXPECT_EQ(rest[0]["name"], "N002");
}

// Tries each changing command with an unknown session and with a readonly one, then checks that
// the customer is untouched.
TEST(Customers, SessionGate) {
  App app;
  std::string id = create_customer_row(app, {{"name", "Acme"}}, {{"sessionId", ""}})["id"];  // empty: the local user
  std::string readonly = session_with_role(app, "readonly");
  std::string user = session_with_role(app, "user");

  struct Case {
    std::string command;
    Json args;
  } changes[] = {
      {"create_customer", {{"input", {{"name", "Other"}}}}},
      {"update_customer", {{"input", {{"id", id}, {"name", "Changed"}}}}},
      {"delete_customer", {{"id", id}}},
  };
  // Each case is copied, since the loop writes a sessionId into its arguments.
  for (auto c : changes) {
    c.args["sessionId"] = "not-a-session";
    EXPECT_EQ(app.err(c.command, c.args), "Session expired or invalid") << c.command;
    c.args["sessionId"] = readonly;
    EXPECT_EQ(app.err(c.command, c.args), "Insufficient permissions: user required, you have readonly") << c.command;
  }
  // Still one customer: neither refused create stored a row.
  EXPECT_EQ(count_sql(app, "SELECT COUNT(*) FROM customers"), 1);
  EXPECT_EQ(customer_column(app, id, "name"), "Acme");
  EXPECT_EQ(customer_column(app, id, "is_active"), "1");

  // A readonly user may still list; a user's change is audited under that user.
  EXPECT_EQ(app.ok("list_customers", {{"sessionId", readonly}}).size(), 1u);
  app.ok("update_customer", {{"input", {{"id", id}, {"name", "Changed"}}}, {"sessionId", user}});
  std::string user_id = app.ok("validate_session", {{"sessionId", user}})["user_id"];
  // The audit row must hold the id of the user behind the session, not the session id.
  EXPECT_EQ(audit_rows(app, "customer", id).back().user_id, user_id);
}

}  // namespace
}  // namespace plixa::test
