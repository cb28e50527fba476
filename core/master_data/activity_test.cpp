// Customer and vendor detail with their contacts, and the activity figures over a fixture of documents with
// voids, drafts, cancelled orders, payments and reversed payments.
#include <SQLiteCpp/Statement.h>

#include "core/access/users_fixture.h"
#include "core/master_data/master_data_fixture.h"
#include "tests/support/query_rows.h"

namespace plixa::test {
namespace {

// Gives each test its own app under a clock pinned to noon on 15 June 2030, so "this year" is 2030
// and "last year" is 2029 whenever the tests run. Customers, vendors and contacts are made through
// commands, while documents are inserted with SQL so that their dates, statuses and balances can
// be chosen freely.
class Activity : public ::testing::Test {
 protected:
  Activity() : clock(std::chrono::sys_days{std::chrono::year{2030} / 6 / 15} + std::chrono::hours(12)) {}

  std::string customer(const std::string& name) {
    return app.ok("create_customer", {{"input", {{"name", name}}}})["id"];
  }
  std::string vendor(const std::string& name) { return app.ok("create_vendor", {{"input", {{"name", name}}}})["id"]; }
  void contact(Json input) { app.ok("create_contact", {{"input", std::move(input)}}); }
  // Replaces each "{id}" (4 characters) with the given id and runs the result, which may hold
  // several statements. The loop searches from the start until no placeholder is left, so the id
  // must not contain "{id}" itself. Quotes around the id belong in the SQL text.
  void exec(std::string sql, const std::string& id) {
    for (size_t at; (at = sql.find("{id}")) != std::string::npos;) sql.replace(at, 4, id);
    app.db().exec(sql);
  }

  // Members are built in declaration order and destroyed in reverse, so the clock is pinned before
  // the app starts and outlives it. Keep it above app.
  PinnedClock clock;
  App app;
};

TEST_F(Activity, CustomerDetailCarriesItsContactsPrimaryFirst) {
  std::string id = customer("Acme");
  // The limit is sent as an integer and expected back as 5000.0, since the comparison below is on
  // the dumped text.
  app.ok("update_customer", {{"input", {{"id", id}, {"email", "buy@acme.test"}, {"credit_limit", 5000}}}});
  // By first name Adam would lead, so a list sorted by name alone fails this test.
  contact({{"customer_id", id}, {"first_name", "Zoe"}, {"is_primary", true}});
  contact({{"customer_id", id}, {"first_name", "Adam"}, {"title", "Buyer"}});
  // Deleting only deactivates: the detail below is still found, with its contacts and is_active
  // false.
  app.ok("delete_customer", {{"id", id}});

  Json d = app.ok("get_customer_detail", {{"id", id}});
  std::string created = query_rows(app.db(), "SELECT created_at FROM customers");
  // query_rows ends a row with "|" and a newline; cutting these two characters leaves the bare
  // timestamp.
  created.resize(created.size() - 2);
  // Must stop the test on a wrong size, because the expected value below indexes both contacts.
  ASSERT_EQ(d["contacts"].size(), 2u);
  // Comparing dumped text checks key order as well as values. The contact ids are copied from the
  // reply itself, so this does not test them.
  EXPECT_EQ(d.dump(), Json({{"id", id},
                            {"customer_number", "C-1001"},
                            {"name", "Acme"},
                            {"email", "buy@acme.test"},
                            {"phone", nullptr},
                            {"address", nullptr},
                            {"terms", nullptr},
                            {"credit_limit", 5000.0},
                            {"credit_balance", 0.0},
                            {"is_active", false},
                            {"created_at", created},
                            {"contacts",
                             {{{"id", d["contacts"][0]["id"]},
                               {"first_name", "Zoe"},
                               {"last_name", nullptr},
                               {"email", nullptr},
                               {"phone", nullptr},
                               {"title", nullptr},
                               {"is_primary", true}},
                              {{"id", d["contacts"][1]["id"]},
                               {"first_name", "Adam"},
                               {"last_name", nullptr},
                               {"email", nullptr},
                               {"phone", nullptr},
                               {"title", "Buyer"},
                               {"is_primary", false}}}}})
                          .dump());
  EXPECT_EQ(app.err("get_customer_detail", {{"id", "nobody"}}), "Query returned no rows");
  EXPECT_EQ(app.err("get_customer_detail", {{"id", 7}}),
            "invalid args `id` for command `get_customer_detail`: invalid type: integer `7`, expected a string");
}

TEST_F(Activity, CustomerFiguresCoverEveryDocument) {
  std::string id = customer("Acme");
  // With no documents the sums are 0.0, but the last order date and the average are null, since
  // there is nothing to date or to average.
  EXPECT_EQ(app.ok("get_customer_activity", {{"customerId", id}}).dump(),
            R"({"total_revenue":0.0,"outstanding_ar":0.0,"open_order_count":0,"last_order_date":null,)"
            R"("ytd_sales":0.0,"last_year_sales":0.0,"avg_pay_days":null,"orders":[],"invoices":[]})");

  // Each row sits on an edge of some figure: i2 falls in the last second of 2029, i3 at the first
  // instant of 2030, i4 differs from i3 in the case of its status, and i5 is an old draft. The 250
  // bulk invoices date from 2027, so they add to the totals over all time but to neither yearly
  // figure. Payment p3 is reversed and would add a very long delay if it counted.
  exec(
      "INSERT INTO invoices (id, invoice_number, customer_id, status, total, balance_due, due_date, created_at) "
      "VALUES ('i1', 'INV-1', '{id}', 'sent', 100, 60, '2030-03-01', '2030-02-01 09:00:00'),"
      "       ('i2', 'INV-2', '{id}', 'paid', 50, 0, NULL, '2029-12-31 23:59:59'),"
      "       ('i3', 'INV-3', '{id}', 'void', 500, 500, NULL, '2030-01-01 00:00:00'),"
      "       ('i4', 'INV-4', '{id}', 'Void', 10, 10, NULL, '2030-03-01 00:00:00'),"
      "       ('i5', 'INV-5', '{id}', 'draft', 20, 20, NULL, '2028-06-01 00:00:00');"
      // 250 older open invoices: more than the 200 the list shows.
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 250) "
      "INSERT INTO invoices (id, invoice_number, customer_id, status, total, balance_due, created_at) "
      "SELECT 'old' || i, 'OLD-' || i, '{id}', 'sent', 1, 1, datetime('2027-01-01', '+' || i || ' minutes') FROM n;"
      "INSERT INTO sales_orders (id, order_number, customer_id, status, total, created_at) "
      "VALUES ('s1', 'SO-1', '{id}', 'open', 10, '2030-05-01T08:00:00Z'),"
      "       ('s2', 'SO-2', '{id}', 'cancelled', 1, '2030-04-01 00:00:00'),"
      "       ('s3', 'SO-3', '{id}', 'closed', 1, '2030-03-01 00:00:00'),"
      "       ('s4', 'SO-4', '{id}', 'shipped', 1, '2030-02-01 00:00:00'),"
      "       ('s5', 'SO-5', '{id}', 'draft', 1, '2030-01-01 00:00:00');"
      "INSERT INTO invoice_payments (id, invoice_id, amount, payment_date, reversed_at) "
      "VALUES ('p1', 'i1', 40, '2030-02-11', NULL), ('p2', 'i4', 10, '2030-03-04', NULL),"
      "       ('p3', 'i1', 60, '2031-01-01', '2030-06-01 00:00:00');",
      id);
  // Another customer's documents never count.
  std::string other = customer("Other");
  // The amounts of 999 are large enough to stand out in any sum that forgets to filter by
  // customer.
  exec(
      "INSERT INTO invoices (id, invoice_number, customer_id, status, total, balance_due) "
      "VALUES ('x1', 'X-1', '{id}', 'sent', 999, 999);"
      "INSERT INTO sales_orders (id, order_number, customer_id) VALUES ('xs', 'XS-1', '{id}')",
      other);

  Json a = app.ok("get_customer_activity", {{"customerId", id}});
  // Comes to 430. The draft i5 counts as revenue here although it is left out of the receivables
  // below, and only i3 is dropped.
  EXPECT_DOUBLE_EQ(a["total_revenue"].get<double>(), 100 + 50 + 10 + 20 + 250);  // "Void" is not "void"
  // What receivables carry: neither the void invoice, in any case, nor the draft, which was never sent.
  EXPECT_DOUBLE_EQ(a["outstanding_ar"].get<double>(), 60 + 250);
  // s2 (cancelled) and s3 (closed) are the two that do not count.
  EXPECT_EQ(a["open_order_count"], 3);  // open, shipped, draft
  // s1 is stamped "2030-05-01T08:00:00Z", and the part from the "T" on is cut off.
  EXPECT_EQ(a["last_order_date"], "2030-05-01");
  // i1 gives 100 and i4 gives 10. The 500 of i3 stays out because it is void, not because of its
  // date.
  EXPECT_DOUBLE_EQ(a["ytd_sales"].get<double>(), 110);                  // from midnight of January 1
  EXPECT_DOUBLE_EQ(a["last_year_sales"].get<double>(), 50);             // up to the last second of December 31
  // i1 was made on 1 February and paid on the 11th, which is 10 days; i4 was made on 1 March and
  // paid on the 4th, which is 3. The mean is 6.5.
  EXPECT_DOUBLE_EQ(a["avg_pay_days"].get<double>(), (10.0 + 3.0) / 2);  // whole days; the reversed payment left out
  // The list holds the cancelled and closed orders too, unlike the open count.
  ASSERT_EQ(a["orders"].size(), 5u);
  EXPECT_EQ(a["orders"][0].dump(),
            R"({"id":"s1","order_number":"SO-1","status":"open","total":10.0,"created_at":"2030-05-01T08:00:00Z"})");
  // The list stops at 200 while the sums above include all 250 bulk invoices, so the figures
  // cannot be added up from the list.
  ASSERT_EQ(a["invoices"].size(), 200u);
  EXPECT_EQ(a["invoices"][0].dump(),
            R"({"id":"i4","invoice_number":"INV-4","status":"Void","total":10.0,"balance_due":10.0,)"
            R"("due_date":null,"created_at":"2030-03-01 00:00:00"})");
  // i1 follows i4, as the newest invoice comes first.
  EXPECT_EQ(a["invoices"][1]["due_date"], "2030-03-01");

  // An order stamped by the database keeps its time: there is no "T" to cut at.
  exec("DELETE FROM sales_orders WHERE id = 's1'", id);
  // With s1 gone the newest order is s2, which is cancelled, so a cancelled order still sets this
  // date.
  EXPECT_EQ(app.ok("get_customer_activity", {{"customerId", id}})["last_order_date"], "2030-04-01 00:00:00");

  // A failing figure fails the call instead of reading as nothing.
  app.db().exec("ALTER TABLE invoice_payments RENAME TO invoice_payments_gone");
  // The message is SQLite's own text, passed on unchanged.
  EXPECT_EQ(app.err("get_customer_activity", {{"customerId", id}}), "no such table: invoice_payments");
}

// Days to pay compare the payment's date with the invoice's day, never instants: paid the day it was made is 0
// days, and a payment dated before its invoice does not pull the average below 0.
TEST_F(Activity, AveragePayDaysAreWholeDaysAndNeverNegative) {
  std::string id = customer("Acme");
  // i1 is made at noon and its payment carries a date without a time. Measured between instants
  // that would be minus half a day; measured between days it is 0.
  exec(
      "INSERT INTO invoices (id, invoice_number, customer_id, status, total, balance_due, created_at) "
      "VALUES ('i1', 'INV-1', '{id}', 'paid', 10, 0, '2030-02-01 12:00:00'),"
      "       ('i2', 'INV-2', '{id}', 'paid', 10, 0, '2030-02-10 12:00:00');"
      "INSERT INTO invoice_payments (id, invoice_id, amount, payment_date) VALUES ('p1', 'i1', 10, '2030-02-01')",
      id);
  EXPECT_EQ(app.ok("get_customer_activity", {{"customerId", id}})["avg_pay_days"].dump(), "0.0");
  // This payment is dated 5 days before i2. Counted as it stands, the mean would be (0 - 5) / 2 =
  // -2.5.
  exec("INSERT INTO invoice_payments (id, invoice_id, amount, payment_date) VALUES ('p2', 'i2', 10, '2030-02-05')", id);
  EXPECT_EQ(app.ok("get_customer_activity", {{"customerId", id}})["avg_pay_days"].dump(), "0.0");
  // Three days after i2, so the mean is (0 + 0 + 3) / 3 = 1. Raising only the final mean to 0
  // would give 0 here, since (0 - 5 + 3) / 3 is negative, so each payment has to be raised to 0 on
  // its own. The amounts 10, 10 and 1 carry no weight.
  exec("INSERT INTO invoice_payments (id, invoice_id, amount, payment_date) VALUES ('p3', 'i2', 1, '2030-02-13')", id);
  EXPECT_EQ(app.ok("get_customer_activity", {{"customerId", id}})["avg_pay_days"].dump(), "1.0");
}

TEST_F(Activity, VendorDetailAndSpendLeaveDraftsAndCancelledOrdersOut) {
  std::string id = vendor("Steel Co");
  app.ok("update_vendor", {{"input", {{"id", id}, {"lead_time_days", 12}}}});
  Json d = app.ok("get_vendor_detail", {{"id", id}});
  std::string created = query_rows(app.db(), "SELECT created_at FROM vendors");
  // Drops the "|" and newline that query_rows puts after the value, as in the customer test.
  created.resize(created.size() - 2);
  EXPECT_EQ(d.dump(), Json({{"id", id},
                            {"vendor_code", "V-1001"},
                            {"name", "Steel Co"},
                            {"email", nullptr},
                            {"phone", nullptr},
                            {"address", nullptr},
                            {"terms", nullptr},
                            {"lead_time_days", 12},
                            {"is_active", true},
                            {"created_at", created},
                            {"contacts", Json::array()}})
                          .dump());
  contact({{"vendor_id", id}, {"first_name", "Ann"}, {"last_name", "Lee"}});
  // The vendor stays inactive from here on, so the figures below also show that activity is still
  // reported for a deactivated vendor.
  app.ok("delete_vendor", {{"id", id}});
  d = app.ok("get_vendor_detail", {{"id", id}});
  EXPECT_EQ(d["is_active"], false);
  EXPECT_EQ(d["contacts"][0]["last_name"], "Lee");
  EXPECT_EQ(app.err("get_vendor_detail", {{"id", "nobody"}}), "Query returned no rows");

  const std::string empty =
      R"({"ytd_spend":0.0,"last_year_spend":0.0,"total_po_count":0,"avg_lead_days":null,"last_po_date":null})";
  EXPECT_EQ(app.ok("get_vendor_activity", {{"vendorId", id}}).dump(), empty);
  // An unknown vendor gives empty figures, whereas the detail command above fails for the same id.
  EXPECT_EQ(app.ok("get_vendor_activity", {{"vendorId", "nobody"}}).dump(), empty);

  // Orders a to d are from 2030, e and f from 2029, and each year has a cancelled order whose
  // amount would show in the sum. The gap between created_at and updated_at matters for the lead
  // time: c has one of 8 days but is cancelled, and b and d have none.
  exec(
      "INSERT INTO native_purchase_orders (id, po_number, vendor_id, status, total, created_at, updated_at) VALUES "
      "('a', 'PO-1', '{id}', 'received', 100, '2030-01-01 00:00:00', '2030-01-02 12:00:00'),"
      "('b', 'PO-2', '{id}', 'sent', 40, '2030-06-01 10:00:00', '2030-06-01 10:00:00'),"
      "('c', 'PO-3', '{id}', 'cancelled', 500, '2030-03-01 00:00:00', '2030-03-09 00:00:00'),"
      "('d', 'PO-4', '{id}', 'draft', 70, '2030-04-01 00:00:00', '2030-04-01 00:00:00'),"
      "('e', 'PO-5', '{id}', 'received', 30, '2029-12-31 23:59:59', '2030-01-01 23:59:59'),"
      "('f', 'PO-6', '{id}', 'cancelled', 80, '2029-06-01 00:00:00', '2029-06-01 00:00:00');",
      id);
  std::string other = vendor("Other");
  exec(
      "INSERT INTO native_purchase_orders (id, po_number, vendor_id, status, total) VALUES "
      "('x', 'PO-9', '{id}', 'received', 999)",
      other);

  // Spend this year is a + b = 100 + 40, and last year it is e alone with 30. The count of 6 takes
  // in drafts and cancelled orders. Lead time averages the received orders in fractions of a day:
  // a took 1.5 days and e exactly 1, which gives 1.25. The last date is that of b and keeps its
  // time.
  EXPECT_EQ(app.ok("get_vendor_activity", {{"vendorId", id}}).dump(),
            R"({"ytd_spend":140.0,"last_year_spend":30.0,"total_po_count":6,"avg_lead_days":1.25,)"
            R"("last_po_date":"2030-06-01 10:00:00"})");

  app.db().exec("ALTER TABLE native_purchase_orders RENAME TO npo_gone");
  // As with customers, a query that cannot run fails the whole call; the empty figures above are
  // kept for vendors without orders.
  EXPECT_EQ(app.err("get_vendor_activity", {{"vendorId", id}}), "no such table: native_purchase_orders");
}

}  // namespace
}  // namespace plixa::test
