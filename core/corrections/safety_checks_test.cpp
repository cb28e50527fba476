// The checks before deactivating a customer, vendor or part, and the restores, through the dispatcher on a
// real database. Documents of subsystems not built yet are written straight into their tables.
#include <sqlite3.h>

#include "core/master_data/master_data_fixture.h"

namespace plixa::test {
namespace {

// Goes through the command, so the id is the one from its reply.
std::string new_customer(App& app, const std::string& name) {
  return app.ok("create_customer", {{"input", {{"name", name}}}})["id"];
}

std::string new_vendor(App& app, const std::string& name) {
  return app.ok("create_vendor", {{"input", {{"name", name}}}})["id"];
}

// Written straight into the table with an id and a number; the other columns take their defaults.
// The values are spliced into the SQL, so they must not contain a quote.
void add_part(App& app, const std::string& id, const std::string& number) {
  app.db().exec("INSERT INTO parts (id, part_number) VALUES ('" + id + "', '" + number + "')");
}

// Checks the shape of the reply on each call: two keys, "warnings" ahead of "blocking". Sorted
// keys would put "blocking" first, so this also pins the order in which the reply is written.
Json warnings(App& app, const std::string& command, const std::string& id) {
  Json r = app.ok(command, {{"id", id}});
  EXPECT_EQ(r.size(), 2u);
  EXPECT_EQ(r.begin().key(), "warnings");
  EXPECT_EQ(r["blocking"], false);
  return r["warnings"];
}

TEST(SafetyChecks, CustomerCountsOpenOrdersThenUnpaidInvoices) {
  App app;
  std::string c = new_customer(app, "Acme");
  std::string other = new_customer(app, "Other");
  EXPECT_EQ(warnings(app, "check_customer_safety", c), Json::array());

  // Both lambdas draw on this counter, so no number repeats: the orders become so1 to so6 and the
  // invoices in7 to in10.
  int n = 0;
  auto order = [&](const std::string& customer, const std::string& status) {
    const int k = ++n;
    app.db().exec("INSERT INTO sales_orders (id, order_number, customer_id, status) VALUES ('so" + std::to_string(k) +
                  "', 'SO-" + std::to_string(k) + "', '" + customer + "', '" + status + "')");
  };
  auto invoice = [&](const std::string& status, double balance) {
    const int k = ++n;
    app.db().exec("INSERT INTO invoices (id, invoice_number, customer_id, status, total, balance_due) VALUES ('in" +
                  std::to_string(k) + "', 'INV-" + std::to_string(k) + "', '" + c + "', '" + status + "', 100, " +
                  std::to_string(balance) + ")");
  };
  // Draft counts as open; the three finished states and other customers' orders do not.
  for (const char* s : {"draft", "open", "cancelled", "closed", "shipped"}) order(c, s);
  // Without the customer filter this order would raise the expected 2 (draft and open) to 3.
  order(other, "open");
  // Sent with nothing due, paid and void are settled; a draft with a balance is unpaid.
  invoice("sent", 0);
  // Paid and void carry a balance of 50, so only their status can exclude them, just as only the
  // zero balance excludes the sent invoice.
  invoice("paid", 50);
  invoice("void", 50);
  invoice("draft", 25);
  EXPECT_EQ(warnings(app, "check_customer_safety", c), Json::array({"2 open sales order(s) exist for this customer.",
                                                                    "1 unpaid invoice(s) exist for this customer."}));

  // The check reads what depends on the record whatever its state, and the delete does not consult it.
  app.ok("delete_customer", {{"id", c}});
  // Two sentences again also show that the delete left the customer's orders and invoices in
  // place.
  EXPECT_EQ(warnings(app, "check_customer_safety", c).size(), 2u);
}

TEST(SafetyChecks, VendorCountsOpenPurchaseOrdersThenUnpaidBills) {
  App app;
  std::string v = new_vendor(app, "Steel Co");
  int n = 0;
  auto po = [&](const std::string& status) {
    const int k = ++n;
    app.db().exec("INSERT INTO native_purchase_orders (id, po_number, vendor_id, status) VALUES ('po" +
                  std::to_string(k) + "', 'PO-" + std::to_string(k) + "', '" + v + "', '" + status + "')");
  };
  auto bill = [&](const std::string& status, double balance) {
    const int k = ++n;
    app.db().exec("INSERT INTO vendor_bills (id, bill_number, vendor_id, status, amount, balance_due) VALUES ('vb" +
                  std::to_string(k) + "', 'VB-" + std::to_string(k) + "', '" + v + "', '" + status + "', 80, " +
                  std::to_string(balance) + ")");
  };
  // Each of these five rows misses the count for one reason: the orders and the first two bills by
  // status, the last bill by its zero balance. The expected list is empty because a zero count
  // adds no sentence.
  po("received");
  po("cancelled");
  bill("paid", 10);
  bill("void", 10);
  bill("open", 0);
  EXPECT_EQ(warnings(app, "check_vendor_safety", v), Json::array());

  // The settled rows above stay in the tables, so the counts of 2 and 1 come from these three rows
  // alone.
  po("draft");
  po("sent");
  bill("open", 80);
  EXPECT_EQ(warnings(app, "check_vendor_safety", v), Json::array({"2 open purchase order(s) exist for this vendor.",
                                                                  "1 unpaid vendor bill(s) exist for this vendor."}));
}

TEST(SafetyChecks, PartCountsWorkOrdersBomLinesAndOpenPurchaseOrderLines) {
  App app;
  add_part(app, "p-out", "ASSY-1");
  add_part(app, "p-bolt", "BOLT-1");
  std::string v = new_vendor(app, "Steel Co");
  app.db().exec(R"sql(
    INSERT INTO boms (id, bom_number, output_part_id) VALUES ('b1', 'BOM-1', 'p-out'), ('b2', 'BOM-2', 'p-out');
    -- Two lines on one BOM count twice.
    INSERT INTO bom_lines (id, bom_id, component_part_id) VALUES
      ('l1', 'b1', 'p-bolt'), ('l2', 'b1', 'p-bolt'), ('l3', 'b2', 'p-bolt');
    -- The bolt is only a component of these work orders: they do not count for it.
    INSERT INTO work_orders (id, wo_number, bom_id, output_part_id, status) VALUES
      ('w1', 'WO-1', 'b1', 'p-out', 'in_progress'), ('w2', 'WO-2', 'b1', 'p-out', 'draft'),
      ('w3', 'WO-3', 'b1', 'p-out', 'complete'), ('w4', 'WO-4', 'b1', 'p-out', 'cancelled');
  )sql");
  // One order is open and one received, and each gets a line for the bolt below, so only the
  // order's status separates the two lines.
  app.db().exec(
      "INSERT INTO native_purchase_orders (id, po_number, vendor_id, status) VALUES "
      "('po1', 'PO-1', '" +
      v + "', 'sent'), ('po2', 'PO-2', '" + v + "', 'received')");
  app.db().exec(R"sql(
    INSERT INTO native_po_lines (id, po_id, part_id) VALUES ('pl1', 'po1', 'p-bolt'), ('pl2', 'po2', 'p-bolt');
  )sql");

  // 3 is l1 and l2 on b1 plus l3 on b2; 1 is pl1, as pl2 sits on the received order. The work
  // order count is zero and leaves no gap in the list.
  EXPECT_EQ(warnings(app, "check_part_safety", "p-bolt"),
            Json::array({"This part is referenced in 3 BOM(s).", "This part appears in 1 open PO line(s)."}));
  // w1 and w2 count, w3 and w4 are finished. The assembly is on no BOM line or order line, so a
  // single sentence remains.
  EXPECT_EQ(warnings(app, "check_part_safety", "p-out"), Json::array({"2 active work order(s) use this part."}));
}

TEST(SafetyChecks, AnUnknownIdHasNoWarningsAndAMissingIdIsAnArgumentError) {
  App app;
  for (const char* command : {"check_customer_safety", "check_vendor_safety", "check_part_safety"}) {
    EXPECT_EQ(warnings(app, command, "no-such-id"), Json::array()) << command;
    // The first literal is made a std::string because two C strings cannot be joined with +.
    EXPECT_EQ(app.err(command, Json::object()), std::string("invalid args `id` for command `") + command +
                                                    "`: command " + command + " missing required key id");
  }
}

TEST(SafetyChecks, AFailingCountEndsTheCheckWithItsMessage) {
  App app;
  // The purchase order count runs first and succeeds; only the second statement fails. The command
  // then answers with the error and not with a partial list.
  app.db().exec("DROP TABLE vendor_bills");
  EXPECT_EQ(app.err("check_vendor_safety", {{"id", "v"}}), "no such table: vendor_bills");
}

// The table name is spliced into SQL, since a table cannot be a bound parameter.
struct RestoreCase {
  const char* command;
  const char* table;
  const char* not_found;
};

TEST(Restores, BringBackADeactivatedRecordRefreshingOnlyItsTimeAndWithoutAnAuditRow) {
  App app;
  std::string c = new_customer(app, "Acme");
  std::string v = new_vendor(app, "Steel Co");
  add_part(app, "p1", "BOLT-1");
  app.ok("delete_customer", {{"id", c}});
  app.ok("delete_vendor", {{"id", v}});
  // The ids of the customer and vendor exist only at run time, so they are paired with the
  // literals of the case.
  const std::pair<RestoreCase, std::string> cases[] = {
      {{"restore_customer", "customers", "Customer not found"}, c},
      {{"restore_vendor", "vendors", "Vendor not found"}, v},
      {{"restore_part", "parts", "Part not found"}, "p1"},
  };
  for (const auto& [rc, id] : cases) {
    const std::string table = rc.table;
    // This is what deactivates the part, which no command deleted. The old time makes the refresh
    // visible without waiting, and times in this format compare correctly as text.
    app.db().exec("UPDATE " + table + " SET is_active = 0, updated_at = '2001-01-01 00:00:00' WHERE id = '" + id + "'");
    // Taken right before the restore, so audit rows from the creates and deletes above are already
    // in the number.
    int64_t audits = count_sql(app, "SELECT COUNT(*) FROM audit_log");
    EXPECT_TRUE(app.ok(rc.command, {{"id", id}}).is_null()) << rc.command;
    EXPECT_EQ(count_sql(app, "SELECT COUNT(*) FROM " + table + " WHERE id = '" + id +
                                 "' AND is_active = 1 AND updated_at > '2001-01-01 00:00:00'"),
              1)
        << rc.command;
    EXPECT_EQ(count_sql(app, "SELECT COUNT(*) FROM audit_log"), audits) << rc.command;
    // Restoring an active record succeeds as well.
    EXPECT_TRUE(app.ok(rc.command, {{"id", id}}).is_null()) << rc.command;

    // An unknown id is refused, unlike a record that is already active.
    EXPECT_EQ(app.err(rc.command, {{"id", "no-such-id"}}), rc.not_found);
    EXPECT_EQ(app.err(rc.command, Json::object()), std::string("invalid args `id` for command `") + rc.command +
                                                       "`: command " + rc.command + " missing required key id");
  }
  // Neither the restores nor the refusals may leave a transaction open on the connection.
  EXPECT_TRUE(sqlite3_get_autocommit(app.db().getHandle()));
  // The restored customer and vendor are listed again without the inactive filter.
  EXPECT_EQ(app.ok("list_customers", Json::object()).size(), 1u);
  EXPECT_EQ(app.ok("list_vendors", Json::object()).size(), 1u);
}

// The restores in the test above send no session and pass; here the session that is sent decides.
TEST(Restores, ASentSessionMustBeAllowedToChangeRecords) {
  App app;
  std::string c = new_customer(app, "Acme");
  app.ok("delete_customer", {{"id", c}});
  std::string readonly = session_with_role(app, "readonly");
  EXPECT_EQ(app.err("restore_customer", {{"id", c}, {"sessionId", readonly}}),
            "Insufficient permissions: user required, you have readonly");
  // The refusal came before the write: the table's only customer is still inactive.
  EXPECT_EQ(count_sql(app, "SELECT is_active FROM customers"), 0);
  // A readonly user may still look at the warnings.
  EXPECT_EQ(app.ok("check_customer_safety", {{"id", c}, {"sessionId", readonly}})["warnings"], Json::array());
  // An unknown session gets its own message, separate from the one for a role that is too low.
  EXPECT_EQ(app.err("restore_customer", {{"id", c}, {"sessionId", "forged"}}), "Session expired or invalid");
  EXPECT_TRUE(app.ok("restore_customer", {{"id", c}, {"sessionId", session_with_role(app, "user")}}).is_null());
}

}  // namespace
}  // namespace plixa::test
