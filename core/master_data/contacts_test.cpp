// Contacts of customers and vendors: the one-primary rule, the checks in their order, deletion, the gate and
// the audit rows.
#include "core/master_data/contacts.h"

#include <SQLiteCpp/Statement.h>

#include "core/master_data/master_data_fixture.h"

namespace plixa::test {
namespace {

// One customer and one vendor in a fresh app. The app must stay the first member: members are
// initialised in declaration order, and the two ids are made by calling it.
struct Fixture {
  App app;
  std::string customer = app.ok("create_customer", {{"input", {{"name", "Acme"}}}})["id"];
  std::string vendor = app.ok("create_vendor", {{"input", {{"name", "Steel"}}}})["id"];

  // Goes through the create_contact command, so argument parsing is exercised too, and returns the
  // new contact's id.
  std::string add(Json input) { return app.ok("create_contact", {{"input", std::move(input)}}); }
  // Looks across all owners at once and sorts by name, so one comparison shows both who gained the
  // flag and who kept it.
  std::vector<std::string> primaries() {
    SQLite::Statement st(app.db(), "SELECT first_name FROM contacts WHERE is_primary = 1 ORDER BY first_name");
    std::vector<std::string> out;
    while (st.executeStep()) out.push_back(st.getColumn(0).getString());
    return out;
  }
};

using Names = std::vector<std::string>;

TEST(Contacts, OnePrimaryPerOwner) {
  Fixture f;
  f.add({{"customer_id", f.customer}, {"first_name", "Ann"}});  // first contact, primary absent: not primary
  EXPECT_EQ(f.primaries(), Names{});
  f.add({{"customer_id", f.customer}, {"first_name", "Bob"}, {"is_primary", true}});
  f.add({{"vendor_id", f.vendor}, {"first_name", "Vic"}, {"is_primary", true}});
  EXPECT_EQ(f.primaries(), (Names{"Bob", "Vic"}));  // the vendor's primary leaves the customer's alone
  // Bob loses the flag because he shares the customer with Cat; Vic keeps his because his
  // customer_id is null and no vendor was given.
  f.add({{"customer_id", f.customer}, {"first_name", "Cat"}, {"is_primary", true}});
  EXPECT_EQ(f.primaries(), (Names{"Cat", "Vic"}));

  // Both owners: the database refuses it, and the clearing of the customer's primary is undone.
  std::string both = f.app.err(
      "create_contact",
      {{"input", {{"customer_id", f.customer}, {"vendor_id", f.vendor}, {"first_name", "Dan"}, {"is_primary", true}}}});
  // Only the fixed part of SQLite's message is looked for, so the constraint's own wording may
  // change.
  EXPECT_NE(both.find("CHECK constraint failed"), std::string::npos) << both;
  // With both owners bound, the clearing had matched Cat and Vic alike before the insert failed,
  // so both names here depend on the rollback.
  EXPECT_EQ(f.primaries(), (Names{"Cat", "Vic"}));
}

TEST(Contacts, ChecksAndTheirOrder) {
  Fixture f;
  // The rows move from the name check to the owner check, then to the database's foreign keys, and
  // end with input that fails while it is parsed. An empty vendor_id is a value, not null, so it
  // passes the owner check and is stopped only by the foreign key.
  struct Case {
    Json input;
    std::string error;
  } cases[] = {
      {{{"first_name", "   "}}, "Contact first name is required"},  // before the owner check
      {{{"first_name", "Ann"}}, "Contact must belong to a customer or vendor"},
      {{{"first_name", "Ann"}, {"customer_id", nullptr}, {"vendor_id", nullptr}},
       "Contact must belong to a customer or vendor"},
      {{{"first_name", "Ann"}, {"customer_id", "no-such-customer"}}, "FOREIGN KEY constraint failed"},
      {{{"first_name", "Ann"}, {"vendor_id", ""}}, "FOREIGN KEY constraint failed"},
      {{{"customer_id", f.customer}}, "invalid args `input` for command `create_contact`: missing field `first_name`"},
      {{{"customer_id", f.customer}, {"first_name", "Ann"}, {"is_primary", 1}},
       "invalid args `input` for command `create_contact`: invalid type: integer `1`, expected a boolean"},
  };
  for (const auto& c : cases) EXPECT_EQ(f.app.err("create_contact", {{"input", c.input}}), c.error) << c.input.dump();
  // Here the whole input is a text instead of an object, so the message names the struct rather
  // than a field.
  EXPECT_EQ(f.app.err("create_contact", {{"input", "Ann"}}),
            "invalid args `input` for command `create_contact`: invalid type: string \"Ann\", expected struct "
            "CreateContact");
  // No refused case may leave a row behind, including those that failed at the insert itself.
  EXPECT_EQ(count_sql(f.app, "SELECT COUNT(*) FROM contacts"), 0);

  // Blank space around the name and an empty title are kept as sent, while the last name that was
  // not sent becomes NULL. The table is read directly to tell empty text from NULL.
  std::string id = f.add({{"customer_id", f.customer}, {"first_name", "  Ann  "}, {"title", ""}});
  SQLite::Statement st(f.app.db(), "SELECT first_name, title, last_name IS NULL FROM contacts WHERE id = ?1");
  st.bind(1, id);
  ASSERT_TRUE(st.executeStep());
  EXPECT_EQ(st.getColumn(0).getString(), "  Ann  ");
  EXPECT_EQ(st.getColumn(1).getString(), "");
  EXPECT_EQ(st.getColumn(2).getInt(), 1);
}

TEST(Contacts, ListOrderPrimaryFirstThenByFirstName) {
  Fixture f;
  f.add({{"customer_id", f.customer}, {"first_name", "alice"}});
  f.add({{"customer_id", f.customer}, {"first_name", "bob"}, {"is_primary", true}});
  f.add({{"customer_id", f.customer}, {"first_name", "Alice"}, {"email", "a@x.com"}});
  f.add({{"vendor_id", f.vendor}, {"first_name", "Vic"}});

  std::vector<Contact> list = load_contacts(f.app.db(), f.customer, std::nullopt);
  Names names;
  for (const auto& c : list) names.push_back(c.first_name);
  // Bob comes first by the flag alone. The others follow in byte order, where capitals precede
  // small letters: "A" is 65 and "a" is 97, so "Alice" comes before "alice" although she was added
  // later.
  EXPECT_EQ(names, (Names{"bob", "Alice", "alice"}));
  EXPECT_TRUE(list[0].is_primary);
  EXPECT_EQ(list[1].email, "a@x.com");
  // Only Vic belongs to the vendor; the customer's three contacts must not leak into this list.
  EXPECT_EQ(load_contacts(f.app.db(), std::nullopt, f.vendor).size(), 1u);
  EXPECT_TRUE(load_contacts(f.app.db(), std::nullopt, std::nullopt).empty());
}

TEST(Contacts, DeleteAndAudit) {
  Fixture f;
  std::string id = f.add({{"customer_id", f.customer}, {"first_name", "Ann"}, {"is_primary", true}});
  EXPECT_TRUE(f.app.ok("delete_contact", {{"id", id}}).is_null());
  EXPECT_EQ(f.app.err("delete_contact", {{"id", id}}), "Contact not found");

  auto rows = audit_rows(f.app, "contact", id);
  // One creation and one deletion: the second delete threw before its audit call, so it added no
  // row.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].action, "create");
  // The whole text is compared, so absent fields must appear as explicit nulls and the keys in
  // alphabetical order.
  EXPECT_EQ(rows[0].new_data, R"({"customer_id":")" + f.customer +
                                  R"(","email":null,"first_name":"Ann","is_primary":true,"last_name":null,)"
                                  R"("phone":null,"title":null,"vendor_id":null})");
  EXPECT_EQ(rows[1].action, "delete");
  // The deletion passes no data, which audit_rows shows as the text "NULL".
  EXPECT_EQ(rows[1].new_data, "NULL");

  // A failed audit write leaves the contact where it was.
  std::string kept = f.add({{"vendor_id", f.vendor}, {"first_name", "Vic"}});
  // Has to come after the contact to be kept is created, because creating one needs a working log.
  break_audit_log(f.app);
  EXPECT_EQ(f.app.err("delete_contact", {{"id", kept}}), "audit log unavailable");
  EXPECT_EQ(f.app.err("create_contact", {{"input", {{"vendor_id", f.vendor}, {"first_name", "W"}}}}),
            "audit log unavailable");
  // Ann was deleted earlier and "W" was rolled back, so the one contact left is Vic, whose
  // deletion was undone.
  EXPECT_EQ(count_sql(f.app, "SELECT COUNT(*) FROM contacts"), 1);
}

TEST(Contacts, SessionGate) {
  Fixture f;
  std::string id = f.add({{"customer_id", f.customer}, {"first_name", "Ann"}});
  std::string readonly = session_with_role(f.app, "readonly");
  const std::string refused = "Insufficient permissions: user required, you have readonly";
  EXPECT_EQ(f.app.err("create_contact",
                      {{"input", {{"customer_id", f.customer}, {"first_name", "Bo"}}}, {"sessionId", readonly}}),
            refused);
  EXPECT_EQ(f.app.err("delete_contact", {{"id", id}, {"sessionId", readonly}}), refused);
  EXPECT_EQ(f.app.err("delete_contact", {{"id", id}, {"sessionId", "stale"}}), "Session expired or invalid");
  // Still one after three refusals: "Bo" was not added and Ann was not removed.
  EXPECT_EQ(count_sql(f.app, "SELECT COUNT(*) FROM contacts"), 1);

  std::string admin = session_with_role(f.app, "admin");
  f.app.ok("delete_contact", {{"id", id}, {"sessionId", admin}});
  // The user id is asked for through the session, then compared with the newest audit row, which
  // is the deletion. This shows that the command passes the session's user on to the audit.
  std::string admin_id = f.app.ok("validate_session", {{"sessionId", admin}})["user_id"];
  EXPECT_EQ(audit_rows(f.app, "contact", id).back().user_id, admin_id);
}

}  // namespace
}  // namespace plixa::test
