// The dashboard figures and the five reports through the dispatcher, on small fixtures written straight into the
// tables they read. The clock stands at 03:00 UTC on June 15, 2030 in a zone five hours behind, where it is still
// June 14: what is overdue and how old a receivable is count from that local date.
#include <gtest/gtest.h>

#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "core/board/board_fixture.h"
#include "core/util/clock.h"
#include "core/util/json.h"
#include "core/util/money.h"

namespace plixa::test {
namespace {

class Reports : public ::testing::Test {
 protected:
  LocalZone zone_{"EST5"};
  PinnedClock clock_{utc("2030-06-15 03:00:00")};
  App app;

  void sql(const std::string& text) { app.db().exec(text); }
  std::string dump(const std::string& command, const Json& args = Json::object()) {
    return dump_json(app.ok(command, args));
  }

  void customers(int n) {
    for (int i = 1; i <= n; ++i)
      sql("INSERT INTO customers (id, customer_number, name) VALUES ('c" + std::to_string(i) + "', 'C-" +
          std::to_string(1000 + i) + "', 'Customer " + std::to_string(i) + "')");
  }
  // An invoice of customer c1 with a balance, a status and a due date ("NULL" for none).
  void invoice(const std::string& id, double balance, const std::string& status, const std::string& due) {
    sql("INSERT INTO invoices (id, invoice_number, customer_id, status, due_date, total, balance_due) VALUES ('" + id +
        "', 'INV-" + id + "', 'c1', '" + status + "', " + (due == "NULL" ? due : "'" + due + "'") + ", " +
        std::to_string(balance) + ", " + std::to_string(balance) + ")");
  }
  std::string due(int days_ago) { return add_days("2030-06-14", -days_ago); }
  // Sales orders of (id, customer, status, total, created_at) rows, numbered "SO-" and their id.
  void orders(const std::string& rows) {
    sql("INSERT INTO sales_orders (id, order_number, customer_id, status, total, created_at) SELECT column1, "
        "'SO-' || column1, column2, column3, column4, column5 FROM (VALUES " +
        rows + ")");
  }
};

TEST_F(Reports, AnEmptyDatabaseGivesZeroFiguresFiveEmptyBucketsAndEmptyLists) {
  EXPECT_EQ(dump("get_dashboard_kpis"),
            R"({"total_customers":0,"total_vendors":0,"total_parts":0,"inventory_value":0.0,"open_so_count":0,)"
            R"("open_so_value":0.0,"open_quote_count":0,"open_quote_value":0.0,"overdue_invoice_count":0,)"
            R"("overdue_invoice_value":0.0,"low_stock_alert_count":0,"open_po_count":0,"open_po_value":0.0,)"
            R"("active_wo_count":0})");
  EXPECT_EQ(dump("get_ar_aging"),
            R"([{"bucket":"Current","count":0,"total":0.0},{"bucket":"1-30 days","count":0,"total":0.0},)"
            R"({"bucket":"31-60 days","count":0,"total":0.0},{"bucket":"61-90 days","count":0,"total":0.0},)"
            R"({"bucket":"90+ days","count":0,"total":0.0}])");
  EXPECT_EQ(dump("get_sales_summary"), R"({"total_orders":0,"total_revenue":0.0,"top_customers":[]})");
  EXPECT_EQ(dump("get_inventory_valuation"), "[]");
  EXPECT_EQ(dump("get_low_stock_parts"), "[]");
}

TEST_F(Reports, DashboardFiguresCountWhatIsActiveOpenAndOverdue) {
  customers(3);
  sql(R"sql(
UPDATE customers SET is_active = 0 WHERE id = 'c3';
INSERT INTO vendors (id, vendor_code, name) VALUES ('v1', 'V-1', 'Supply'), ('v2', 'V-2', 'Gone');
UPDATE vendors SET is_active = 0 WHERE id = 'v2';
-- Stock: 10 x 2.5 below its reorder point; a negative quantity lowers the value; equal to the reorder point and
-- a reorder point of 0 are not low; an inactive part counts nowhere.
INSERT INTO parts (id, part_number, qoh, avg_cost, reorder_point, is_active) VALUES
  ('p1', 'P-1', 10, 2.5, 20, 1), ('p2', 'P-2', -2, 3, 0, 1), ('p3', 'P-3', 5, 1, 5, 1), ('p4', 'P-4', 100, 1, 500, 0);
INSERT INTO sales_orders (id, order_number, customer_id, status, total) VALUES
  ('s1', 'SO-1', 'c1', 'confirmed', 100), ('s2', 'SO-2', 'c1', 'draft', 10), ('s3', 'SO-3', 'c1', 'CLOSED', 1000),
  ('s4', 'SO-4', 'c1', 'Cancelled', 2000);
INSERT INTO quotes (id, quote_number, customer_id, status, total) VALUES
  ('q1', 'Q-1', 'c1', 'draft', 5), ('q2', 'Q-2', 'c1', 'Draft', 50), ('q3', 'Q-3', 'c1', 'sent', 7),
  ('q4', 'Q-4', 'c1', 'accepted', 70);
INSERT INTO native_purchase_orders (id, po_number, vendor_id, status, total) VALUES
  ('n1', 'PO-1', 'v1', 'draft', 10), ('n2', 'PO-2', 'v1', 'sent', 20), ('n3', 'PO-3', 'v1', 'received', 40),
  ('n4', 'PO-4', 'v1', 'cancelled', 80);
INSERT INTO boms (id, bom_number, output_part_id) VALUES ('b1', 'BOM-1', 'p1');
INSERT INTO work_orders (id, wo_number, bom_id, output_part_id, status) VALUES
  ('w1', 'WO-1', 'b1', 'p1', 'draft'), ('w2', 'WO-2', 'b1', 'p1', 'in_progress'), ('w3', 'WO-3', 'b1', 'p1', 'complete');
)sql");
  invoice("i1", 100, "sent", due(1));    // yesterday, local: overdue
  invoice("i2", 200, "sent", due(0));    // today locally (yesterday in UTC): not yet
  invoice("i3", 400, "sent", "NULL");    // no due date: never overdue
  invoice("i4", 0, "paid", due(100));    // nothing owed
  invoice("i5", 800, "Void", due(100));  // void and credit, in any case, are not owed
  invoice("i6", 1600, "CREDIT", due(100));
  invoice("i7", 3200, "draft", due(44));  // not sent: nothing owed yet

  EXPECT_EQ(dump("get_dashboard_kpis"),
            R"({"total_customers":2,"total_vendors":1,"total_parts":3,"inventory_value":24.0,"open_so_count":2,)"
            R"("open_so_value":110.0,"open_quote_count":2,"open_quote_value":12.0,"overdue_invoice_count":1,)"
            R"("overdue_invoice_value":100.0,"low_stock_alert_count":1,"open_po_count":2,"open_po_value":30.0,)"
            R"("active_wo_count":2})");
}

TEST_F(Reports, AFigureThatCannotBeReadFailsTheWholeCall) {
  // Every figure, the purchase orders' and work orders' too: a zero would pass for a real count.
  for (const char* table : {"work_orders", "native_purchase_orders", "quotes"}) {
    App fresh;
    fresh.db().exec("PRAGMA foreign_keys = OFF");
    fresh.db().exec(std::string("DROP TABLE ") + table);
    EXPECT_EQ(fresh.err("get_dashboard_kpis"), std::string("no such table: ") + table);
  }
}

TEST_F(Reports, ArAgingPutsEachInvoiceInTheBucketOfItsLocalDaysPastDue) {
  customers(1);
  int n = 0;
  auto add = [&](double amount, const std::string& status, const std::string& due_date) {
    invoice("a" + std::to_string(++n), amount, status, due_date);
  };
  add(1, "sent", due(-10));
  add(2, "sent", due(0));  // due today where the user is, though UTC is a day on
  add(4, "sent", "NULL");  // owed without a due date: current, so the buckets hold the whole receivable
  add(8, "sent", due(1));
  add(16, "draft", due(30));  // never sent: no receivable
  add(32, "sent", due(31));
  add(64, "sent", due(60));
  add(128, "sent", due(61));
  add(256, "sent", due(90));
  add(512, "sent", due(91));
  add(1024, "sent", due(400));
  add(2000, "PAID", due(45));  // marked paid but still owing: the receivables account carries it
  // Not owed: void or credit in any case, or nothing left to pay.
  add(4000, "void", due(45));
  add(8000, "Credit", due(45));
  add(0, "sent", due(45));

  std::string got;
  for (const Json& b : app.ok("get_ar_aging"))
    got += b["bucket"].get<std::string>() + ": " + std::to_string(b["count"].get<int64_t>()) + " " +
           format_number(b["total"].get<double>()) + "\n";
  EXPECT_EQ(got,
            "Current: 3 7\n"
            "1-30 days: 1 8\n"
            "31-60 days: 3 2096\n"
            "61-90 days: 2 384\n"
            "90+ days: 2 1536\n");
}

TEST_F(Reports, SalesSummaryTakesInBothBoundDaysAndLeavesCancelledOrdersOut) {
  customers(2);
  sql(R"sql(
INSERT INTO sales_orders (id, order_number, customer_id, status, total, created_at) VALUES
  ('o1', 'SO-1', 'c1', 'confirmed', 100, '2030-03-01 00:00:00'),
  ('o2', 'SO-2', 'c1', 'draft', 200, '2030-03-31 23:59:59'),
  ('o3', 'SO-3', 'c1', 'cancelled', 400, '2030-03-15 10:00:00'),
  ('o4', 'SO-4', 'c2', 'closed', 800, '2030-02-28 23:59:59'),
  ('o5', 'SO-5', 'c2', 'confirmed', 1600, '2030-04-01 00:00:00');
)sql");
  struct Case {
    Json args;
    const char* summary;
  };
  const Case cases[] = {
      {Json::object(), R"({"total_orders":4,"total_revenue":2700.0,"top_customers":[)"
                       R"({"customer_name":"Customer 2","order_count":2,"total_revenue":2400.0},)"
                       R"({"customer_name":"Customer 1","order_count":2,"total_revenue":300.0}]})"},
      {{{"fromDate", "2030-03-01"}, {"toDate", "2030-03-31"}},
       R"({"total_orders":2,"total_revenue":300.0,"top_customers":[)"
       R"({"customer_name":"Customer 1","order_count":2,"total_revenue":300.0}]})"},
      {{{"toDate", "2030-02-28"}},
       R"({"total_orders":1,"total_revenue":800.0,"top_customers":[)"
       R"({"customer_name":"Customer 2","order_count":1,"total_revenue":800.0}]})"},
      {{{"fromDate", "2030-04-01"}, {"toDate", nullptr}},
       R"({"total_orders":1,"total_revenue":1600.0,"top_customers":[)"
       R"({"customer_name":"Customer 2","order_count":1,"total_revenue":1600.0}]})"},
      // A bound with a time of day is compared as it is.
      {{{"toDate", "2030-03-31 12:00:00"}},
       R"({"total_orders":2,"total_revenue":900.0,"top_customers":[)"
       R"({"customer_name":"Customer 2","order_count":1,"total_revenue":800.0},)"
       R"({"customer_name":"Customer 1","order_count":1,"total_revenue":100.0}]})"},
      {{{"fromDate", "2030-03-31"}, {"toDate", "2030-03-01"}},
       R"({"total_orders":0,"total_revenue":0.0,"top_customers":[]})"},
  };
  for (const Case& c : cases) EXPECT_EQ(dump("get_sales_summary", c.args), c.summary) << c.args.dump();

  EXPECT_EQ(app.err("get_sales_summary", {{"fromDate", 20300301}}),
            "invalid args `fromDate` for command `get_sales_summary`: invalid type: integer `20300301`, expected a "
            "string");
}

TEST_F(Reports, TopCustomersAreTheTenWithTheHighestRevenue) {
  customers(12);
  for (int i = 1; i <= 12; ++i)
    sql("INSERT INTO sales_orders (id, order_number, customer_id, status, total) VALUES ('o" + std::to_string(i) +
        "', 'SO-" + std::to_string(i) + "', 'c" + std::to_string(i) + "', 'confirmed', " + std::to_string(i * 10) +
        ")");
  Json s = app.ok("get_sales_summary");
  EXPECT_EQ(s["total_orders"], 12);
  std::string names;
  for (const Json& c : s["top_customers"]) names += c["customer_name"].get<std::string>().substr(9) + " ";
  EXPECT_EQ(names, "12 11 10 9 8 7 6 5 4 3 ");
}

TEST_F(Reports, TopCustomersOfEqualRevenueAtTheCutAreTakenByName) {
  // Customers 9 to 12 share the tenth place's revenue: the two first by name take the last two places, whatever
  // the order of their ids.
  customers(12);
  sql("UPDATE customers SET name = 'Customer 0' WHERE id = 'c12'; UPDATE customers SET name = 'Customer 00' WHERE id = "
      "'c9'");
  for (int i = 1; i <= 12; ++i)
    sql("INSERT INTO sales_orders (id, order_number, customer_id, status, total) VALUES ('o" + std::to_string(i) +
        "', 'SO-" + std::to_string(i) + "', 'c" + std::to_string(i) + "', 'confirmed', " +
        std::to_string(i <= 8 ? 100 - i : 5) + ")");
  Json s = app.ok("get_sales_summary");
  std::string names;
  for (const Json& c : s["top_customers"]) names += c["customer_name"].get<std::string>().substr(9) + " ";
  EXPECT_EQ(names, "1 2 3 4 5 6 7 8 0 00 ");
}

TEST_F(Reports, SalesSummaryAddsTheOrdersInTheOrderItsSumsHaveAlwaysTaken) {
  // 1 added to 1e16 is lost, so each figure shows the order it was added in: a customer's orders and the whole
  // table's in the order they were stored; the total of a date range in its creation-date index's order, newest
  // first.
  customers(2);
  orders(
      "('o1', 'c1', 'confirmed', 1e16, '2030-03-20 10:00:00'), ('o2', 'c2', 'confirmed', 1, '2030-03-01 10:00:00'), "
      "('o3', 'c1', 'confirmed', -1e16, '2030-03-10 10:00:00'), ('o4', 'c1', 'shipped', 1, '2030-03-05 10:00:00')");
  const std::string top = R"("top_customers":[{"customer_name":"Customer 1","order_count":3,"total_revenue":1.0},)"
                          R"({"customer_name":"Customer 2","order_count":1,"total_revenue":1.0}]})";
  EXPECT_EQ(dump("get_sales_summary"), R"({"total_orders":4,"total_revenue":1.0,)" + top);
  EXPECT_EQ(dump("get_sales_summary", {{"fromDate", "2030-03-01"}, {"toDate", "2030-03-31"}}),
            R"({"total_orders":4,"total_revenue":2.0,)" + top);
}

TEST_F(Reports, SalesSummaryTakesASumOfBothInfinitiesAsZero) {
  customers(2);
  orders(
      "('o1', 'c1', 'confirmed', 1e999, '2030-03-01 10:00:00'), ('o2', 'c2', 'confirmed', -1, '2030-03-02 10:00:00'), "
      "('o3', 'c1', 'confirmed', -1e999, '2030-03-03 10:00:00')");
  EXPECT_EQ(dump("get_sales_summary"), R"({"total_orders":3,"total_revenue":0.0,"top_customers":[)"
                                       R"({"customer_name":"Customer 1","order_count":2,"total_revenue":0.0},)"
                                       R"({"customer_name":"Customer 2","order_count":1,"total_revenue":-1.0}]})");
}

TEST_F(Reports, MonthlyTrendsRunMonthByMonthUpToThisMonth) {
  // The last day of a month: stepping back whole months from the 31st must still land in each month.
  PinnedClock end_of_march(utc("2030-03-31 12:00:00"));
  customers(1);
  sql(R"sql(
INSERT INTO vendors (id, vendor_code, name) VALUES ('v1', 'V-1', 'Supply');
INSERT INTO sales_orders (id, order_number, customer_id, status, total, created_at) VALUES
  ('o0', 'SO-0', 'c1', 'confirmed', 9999, '2029-12-31 23:00:00'),
  ('o1', 'SO-1', 'c1', 'confirmed', 100, '2030-01-10 09:00:00'),
  ('o2', 'SO-2', 'c1', 'draft', 50, '2030-02-10 09:00:00'),
  ('o3', 'SO-3', 'c1', 'cancelled', 70, '2030-02-11 09:00:00'),
  ('o4', 'SO-4', 'c1', 'shipped', 25, '2030-03-31 10:00:00');
INSERT INTO native_purchase_orders (id, po_number, vendor_id, status, total, created_at) VALUES
  ('n1', 'PO-1', 'v1', 'cancelled', 10, '2030-01-20 09:00:00'), ('n2', 'PO-2', 'v1', 'sent', 20, '2030-03-01 00:00:00');
INSERT INTO invoices (id, invoice_number, customer_id, status, total, amount_paid, updated_at) VALUES
  ('i1', 'INV-1', 'c1', 'paid', 75, 75, '2030-03-30 08:00:00');
-- Paid in February with 35 received (5 of it became credit); paid in January and reversed in March.
INSERT INTO invoice_payments (id, invoice_id, amount, received_amount, payment_date) VALUES
  ('pay1', 'i1', 30, 35, '2030-02-10');
INSERT INTO invoice_payments (id, invoice_id, amount, payment_date, reversed_at) VALUES
  ('pay2', 'i1', 40, '2030-01-05', '2030-03-02 10:00:00');
)sql");
  EXPECT_EQ(dump("get_monthly_trends", {{"months", 3}}),
            R"([{"month":"2030-01","revenue":100.0,"costs":10.0,"payments_received":40.0},)"
            R"({"month":"2030-02","revenue":0.0,"costs":0.0,"payments_received":35.0},)"
            R"({"month":"2030-03","revenue":25.0,"costs":20.0,"payments_received":-40.0}])");

  Json twelve = app.ok("get_monthly_trends");
  ASSERT_EQ(twelve.size(), 12u);
  EXPECT_EQ(twelve.front()["month"], "2029-04");
  EXPECT_EQ(twelve[8]["month"], "2029-12");
  EXPECT_EQ(twelve[8]["revenue"], 9999.0);
  EXPECT_EQ(dump("get_monthly_trends", {{"months", 1}}),
            R"([{"month":"2030-03","revenue":25.0,"costs":20.0,"payments_received":-40.0}])");
  EXPECT_EQ(app.ok("get_monthly_trends", {{"months", 120}}).size(), 120u);

  const std::string head = "invalid args `months` for command `get_monthly_trends`: ";
  EXPECT_EQ(app.err("get_monthly_trends", {{"months", 0}}),
            head + "invalid value: integer `0`, expected a month count from 1 to 120");
  EXPECT_EQ(app.err("get_monthly_trends", {{"months", 121}}),
            head + "invalid value: integer `121`, expected a month count from 1 to 120");
  EXPECT_EQ(app.err("get_monthly_trends", {{"months", 4294967296}}),
            head + "invalid value: integer `4294967296`, expected i32");
  EXPECT_EQ(app.err("get_monthly_trends", {{"months", 1.5}}),
            head + "invalid type: floating point `1.5`, expected i32");
  EXPECT_EQ(app.err("get_monthly_trends", {{"months", "12"}}), head + "invalid type: string \"12\", expected i32");
}

TEST_F(Reports, MonthlyTrendsAddEachMonthsRowsInTheOrderTheirSumsHaveAlwaysTaken) {
  // 1 added to 1e16 is lost, so each month shows the order its rows were added in: sales orders newest first, as
  // their creation-date index runs; purchase orders oldest first, as theirs runs; payments as stored, those
  // received before those reversed. The month is the one the database reads from the date (in UTC: an order of
  // May 1 at 02:00 five hours ahead counts in April), and infinities of both signs make 0.
  customers(1);
  orders(
      "('o1', 'c1', 'confirmed', 1e16, '2030-03-20 10:00:00'), ('o2', 'c1', 'confirmed', 1, '2030-03-01 10:00:00'), "
      "('o3', 'c1', 'confirmed', -1e16, '2030-03-10 10:00:00'), "
      "('o4', 'c1', 'shipped', 1, '2030-05-01 02:00:00+05:00')");
  sql(R"sql(
INSERT INTO vendors (id, vendor_code, name) VALUES ('v1', 'V-1', 'Supply');
INSERT INTO native_purchase_orders (id, po_number, vendor_id, status, total, created_at) VALUES
  ('n1', 'PO-1', 'v1', 'sent', 1e16, '2030-04-10 09:00:00'), ('n2', 'PO-2', 'v1', 'sent', 1, '2030-04-20 09:00:00'),
  ('n3', 'PO-3', 'v1', 'sent', -1e16, '2030-04-01 09:00:00'), ('n4', 'PO-4', 'v1', 'sent', 1e999, '2030-06-01 09:00:00'),
  ('n5', 'PO-5', 'v1', 'sent', -1e999, '2030-06-02 09:00:00');
INSERT INTO invoices (id, invoice_number, customer_id, status, total) VALUES ('i1', 'INV-1', 'c1', 'sent', 75);
INSERT INTO invoice_payments (id, invoice_id, amount, payment_date, reversed_at) VALUES
  ('pay1', 'i1', 1e16, '2030-06-01', NULL), ('pay2', 'i1', 1e16, '2030-02-10', '2030-06-02 10:00:00'),
  ('pay3', 'i1', 1, '2030-06-03', NULL);
)sql");
  EXPECT_EQ(dump("get_monthly_trends", {{"months", 4}}),
            R"([{"month":"2030-03","revenue":1.0,"costs":0.0,"payments_received":0.0},)"
            R"({"month":"2030-04","revenue":1.0,"costs":1.0,"payments_received":0.0},)"
            R"({"month":"2030-05","revenue":0.0,"costs":0.0,"payments_received":0.0},)"
            R"({"month":"2030-06","revenue":0.0,"costs":0.0,"payments_received":0.0}])");
}

TEST_F(Reports, InventoryValuationAndLowStockListActivePartsInTheirOrder) {
  sql(R"sql(
INSERT INTO parts (id, part_number, description, category, qoh, avg_cost, reorder_point, is_active) VALUES
  ('p1', 'P-1', 'Bolt', 'Hardware', 100, 0.25, 150, 1),
  ('p2', 'P-2', NULL, NULL, 2, 40, 10, 1),
  ('p3', 'P-3', 'Panel', 'Sheet', 0, 12, 5, 1),
  ('p4', 'P-4', 'Bracket', 'Sheet', -3, 2, 0, 1),
  ('p5', 'P-5', 'Old', 'Sheet', 50, 100, 90, 0),
  ('p6', 'P-6', 'Nut', 'Hardware', 7, 1, 7, 1);
)sql");
  EXPECT_EQ(dump("get_inventory_valuation"),
            R"([{"part_number":"P-2","description":null,"category":null,"qoh":2.0,"avg_cost":40.0,)"
            R"("extended_value":80.0},)"
            R"({"part_number":"P-1","description":"Bolt","category":"Hardware","qoh":100.0,"avg_cost":0.25,)"
            R"("extended_value":25.0},)"
            R"({"part_number":"P-6","description":"Nut","category":"Hardware","qoh":7.0,"avg_cost":1.0,)"
            R"("extended_value":7.0}])");
  EXPECT_EQ(dump("get_low_stock_parts"),
            R"([{"id":"p1","part_number":"P-1","description":"Bolt","category":"Hardware","qoh":100.0,)"
            R"("reorder_point":150.0,"units_below":50.0},)"
            R"({"id":"p2","part_number":"P-2","description":null,"category":null,"qoh":2.0,"reorder_point":10.0,)"
            R"("units_below":8.0},)"
            R"({"id":"p3","part_number":"P-3","description":"Panel","category":"Sheet","qoh":0.0,)"
            R"("reorder_point":5.0,"units_below":5.0}])");
  EXPECT_EQ(app.ok("get_dashboard_kpis")["low_stock_alert_count"], 3);
}

// Equal values keep the table's order (P-5, deleted and written again, comes last), which is neither the part
// numbers' nor the ids': the lists give the order SQLite's ORDER BY gives over the same rows, less the rows they
// cannot read (P-0 and P-7 hold a text where a number belongs).
TEST_F(Reports, TheStockListsKeepTableOrderAmongEqualValuesAndLeaveOutUnreadableRows) {
  sql(R"sql(
INSERT INTO parts (id, part_number, description, qoh, avg_cost, reorder_point, is_active) VALUES
  ('p9', 'P-9', 'a', 4, 2.5, 20, 1),
  ('p1', 'P-1', 'b', 10, 1, 20, 1),
  ('p5', 'P-5', 'c', 2, 5, 12, 1),
  ('p0', 'P-0', 'd', 'lots', 1, 30, 1),
  ('p7', 'P-7', 'e', 1, 'free', 'soon', 1),
  ('p3', 'P-3', 'f', 20, 1, 30, 1),
  ('p2', 'P-2', 'g', 5, 2, 15, 1),
  ('p8', 'P-8', 'h', 0.1, 100, 10.1, 1),
  ('p4', 'P-4', 'i', 40, 0.125, 45, 1),
  ('p6', 'P-6', 'j', 9, 9, 99, 0);
)sql");
  sql("DELETE FROM parts WHERE id = 'p5'");
  sql("INSERT INTO parts (id, part_number, description, qoh, avg_cost, reorder_point) "
      "VALUES ('p5', 'P-5', 'c', 2, 5, 12)");
  struct Case {
    const char* command;
    const char* order_sql;
    std::vector<std::string> expected;
  } cases[] = {
      {"get_inventory_valuation",
       "SELECT part_number FROM parts WHERE is_active = 1 AND qoh > 0 ORDER BY qoh * avg_cost DESC",
       {"P-3", "P-9", "P-1", "P-2", "P-8", "P-5", "P-4"}},
      {"get_low_stock_parts",
       "SELECT part_number FROM parts WHERE is_active = 1 AND reorder_point > 0 AND qoh < reorder_point "
       "ORDER BY reorder_point - qoh DESC",
       {"P-9", "P-1", "P-3", "P-2", "P-8", "P-5", "P-4"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> listed;
    for (const Json& row : app.ok(c.command)) listed.push_back(row["part_number"].get<std::string>());
    EXPECT_EQ(listed, c.expected) << c.command;
    std::vector<std::string> sorted;
    SQLite::Statement st(app.db(), c.order_sql);
    while (st.executeStep())
      if (st.getColumn(0).getString() != "P-0" && st.getColumn(0).getString() != "P-7")
        sorted.push_back(st.getColumn(0).getString());
    EXPECT_EQ(listed, sorted) << c.command;
  }
}

// The stock lists are written as text row by row: the raw reply holds what the JSON writer gives for the same rows,
// key order, escapes, replaced bytes, absent texts and numbers included.
TEST_F(Reports, TheStockListsReplyTextIsWhatTheJsonWriterGivesForTheSameRows) {
  struct Part {
    const char* id;
    std::optional<std::string> description, category;
    double qoh, avg_cost, reorder_point;
  } parts[] = {
      {"p1", "He said \"bolt\"\\ 3/8\n\tzinc", std::nullopt, 2.5e16, 1.0, 3e16},
      {"p2", "Caf\xc3\xa9 \xe2\x82\xac and a stray byte \xff\x01", "Sheet/\"A\"", 1234567.891, 0.1 + 0.2, 2e6},
      {"p3", std::nullopt, "", 1e-7, 3.0, 0.5},
  };
  Json valuation = Json::array(), low_stock = Json::array();
  for (const Part& p : parts) {
    SQLite::Statement st(app.db(),
                         "INSERT INTO parts (id, part_number, description, category, qoh, avg_cost, reorder_point, "
                         "is_active) VALUES (?1, 'PN-' || ?1, ?2, ?3, ?4, ?5, ?6, 1)");
    st.bind(1, p.id);
    if (p.description) st.bind(2, *p.description);
    if (p.category) st.bind(3, *p.category);
    st.bind(4, p.qoh);
    st.bind(5, p.avg_cost);
    st.bind(6, p.reorder_point);
    st.exec();
    const std::string number = std::string("PN-") + p.id;
    valuation.push_back(Json{{"part_number", number},
                             {"description", opt_json(p.description)},
                             {"category", opt_json(p.category)},
                             {"qoh", p.qoh},
                             {"avg_cost", p.avg_cost},
                             {"extended_value", p.qoh * p.avg_cost}});
    low_stock.push_back(Json{{"id", p.id},
                             {"part_number", number},
                             {"description", opt_json(p.description)},
                             {"category", opt_json(p.category)},
                             {"qoh", p.qoh},
                             {"reorder_point", p.reorder_point},
                             {"units_below", p.reorder_point - p.qoh}});
  }
  // Both lists come largest first, which is the order of the rows above.
  for (const auto& [command, expected] :
       {std::pair{"get_inventory_valuation", valuation}, std::pair{"get_low_stock_parts", low_stock}}) {
    Reply reply = app.call(command, Json::object());
    ASSERT_TRUE(reply.ok) << command << ": " << reply.error;
    EXPECT_TRUE(reply.value.is_null()) << command;
    EXPECT_EQ(reply.text, dump_json(expected)) << command;
    EXPECT_EQ(answer_text(reply), dump_json(Json{{"ok", expected}})) << command;
  }
}

TEST_F(Reports, PipelineFiguresCoverEveryRowCountDraftWorkOrdersAndConvertedQuotes) {
  EXPECT_EQ(dump("get_pipeline_figures"),
            R"({"vendors_total":0,"vendors_active":0,"po_total":0,"po_open":0,"po_open_value":0.0,)"
            R"("po_received_value":0.0,"parts_active":0,"inventory_value":0.0,"units_on_hand":0.0,"low_stock":0,)"
            R"("bom_count":0,"bom_avg_cost":0.0,"wo_total":0,"wo_open":0,"wo_open_units":0.0,"wo_complete":0,)"
            R"("customers_total":0,"customers_active":0,"quotes_total":0,"quotes_open":0,"quotes_open_value":0.0,)"
            R"("quote_conversion":0,"so_total":0,"so_open":0,"so_value":0.0,"invoice_total":0,"billed":0.0,)"
            R"("ar_outstanding":0.0,"collected":0.0,"overdue":0,"margin":0,"collected_percent":0})");

  customers(2);
  sql(R"sql(
UPDATE customers SET is_active = 0 WHERE id = 'c2';
INSERT INTO vendors (id, vendor_code, name, is_active) VALUES ('v1', 'V-1', 'Supply', 1), ('v2', 'V-2', 'Gone', 0);
-- Equal to its reorder point is low here; an inactive part counts nowhere.
INSERT INTO parts (id, part_number, qoh, avg_cost, reorder_point, is_active) VALUES
  ('p1', 'P-1', 10, 2.5, 10, 1), ('p2', 'P-2', 4, 1, 0, 1), ('p3', 'P-3', 100, 9, 500, 0);
INSERT INTO native_purchase_orders (id, po_number, vendor_id, status, total) VALUES
  ('n1', 'PO-1', 'v1', 'draft', 10), ('n2', 'PO-2', 'v1', 'sent', 20), ('n3', 'PO-3', 'v1', 'received', 300),
  ('n4', 'PO-4', 'v1', 'cancelled', 80);
INSERT INTO boms (id, bom_number, output_part_id, total_cost) VALUES ('b1', 'BOM-1', 'p1', 10), ('b2', 'BOM-2', 'p1', 25);
INSERT INTO work_orders (id, wo_number, bom_id, output_part_id, status, qty_to_produce) VALUES
  ('w1', 'WO-1', 'b1', 'p1', 'draft', 5), ('w2', 'WO-2', 'b1', 'p1', 'in_progress', 7),
  ('w3', 'WO-3', 'b1', 'p1', 'complete', 100), ('w4', 'WO-4', 'b1', 'p1', 'cancelled', 1000);
INSERT INTO sales_orders (id, order_number, customer_id, status, total) VALUES
  ('s1', 'SO-1', 'c1', 'open', 100), ('s2', 'SO-2', 'c1', 'draft', 10), ('s3', 'SO-3', 'c1', 'closed', 1000);
-- One quote in three became a sales order.
INSERT INTO quotes (id, quote_number, customer_id, status, total, converted_to_order_id) VALUES
  ('q1', 'Q-1', 'c1', 'draft', 5, NULL), ('q2', 'Q-2', 'c1', 'sent', 7, NULL), ('q3', 'Q-3', 'c1', 'converted', 70, 's1');
)sql");
  // More invoices than the invoice list's page of 200: each of the 250 paid invoices counts.
  for (int i = 1; i <= 250; ++i)
    sql("INSERT INTO invoices (id, invoice_number, customer_id, status, total, balance_due) VALUES ('x" +
        std::to_string(i) + "', 'INV-X" + std::to_string(i) + "', 'c1', 'paid', 4, 0)");
  // Due today (midnight UTC has passed at 03:00 UTC), due tomorrow, no due date, paid up yesterday.
  sql(R"sql(
INSERT INTO invoices (id, invoice_number, customer_id, status, total, balance_due, due_date) VALUES
  ('i1', 'INV-1', 'c1', 'sent', 100, 100, '2030-06-15'), ('i2', 'INV-2', 'c1', 'sent', 50, 20, '2030-06-16'),
  ('i3', 'INV-3', 'c1', 'sent', 30, 30, NULL), ('i4', 'INV-4', 'c1', 'paid', 20, 0, '2030-06-14');
)sql");

  EXPECT_EQ(dump("get_pipeline_figures"),
            R"({"vendors_total":2,"vendors_active":1,"po_total":4,"po_open":2,"po_open_value":30.0,)"
            R"("po_received_value":300.0,"parts_active":2,"inventory_value":29.0,"units_on_hand":14.0,"low_stock":1,)"
            R"("bom_count":2,"bom_avg_cost":17.5,"wo_total":4,"wo_open":2,"wo_open_units":12.0,"wo_complete":1,)"
            R"("customers_total":2,"customers_active":1,"quotes_total":3,"quotes_open":2,"quotes_open_value":12.0,)"
            R"("quote_conversion":33,"so_total":3,"so_open":1,"so_value":1110.0,"invoice_total":254,"billed":1200.0,)"
            R"("ar_outstanding":150.0,"collected":1050.0,"overdue":1,"margin":75,"collected_percent":88})");
  // The dashboard's own figure waits for the next local day, and a part at its reorder point is not low there.
  Json kpis = app.ok("get_dashboard_kpis");
  EXPECT_EQ(kpis["overdue_invoice_count"], 0);
  EXPECT_EQ(kpis["low_stock_alert_count"], 0);
}

TEST_F(Reports, OpenSumsAddOneStatusAfterAnother) {
  // Added in row order these come to 1.0 (1e16 + 1 rounds back to 1e16); the figures have always added the
  // drafts first and then the sent ones, which comes to 2.0. Both commands keep that answer.
  customers(1);
  sql(R"sql(
INSERT INTO vendors (id, vendor_code, name) VALUES ('v1', 'V-1', 'Supply');
INSERT INTO native_purchase_orders (id, po_number, vendor_id, status, total) VALUES
  ('n1', 'PO-1', 'v1', 'sent', 1e16), ('n2', 'PO-2', 'v1', 'draft', 1), ('n3', 'PO-3', 'v1', 'received', 5),
  ('n4', 'PO-4', 'v1', 'sent', -1e16), ('n5', 'PO-5', 'v1', 'draft', 1);
INSERT INTO quotes (id, quote_number, customer_id, status, total) VALUES
  ('q1', 'Q-1', 'c1', 'sent', 1e16), ('q2', 'Q-2', 'c1', 'draft', 1), ('q3', 'Q-3', 'c1', 'accepted', 5),
  ('q4', 'Q-4', 'c1', 'sent', -1e16), ('q5', 'Q-5', 'c1', 'draft', 1);
)sql");
  Json pipeline = app.ok("get_pipeline_figures");
  EXPECT_EQ(pipeline["po_open"], 4);
  EXPECT_EQ(pipeline["po_open_value"], 2.0);
  EXPECT_EQ(pipeline["po_received_value"], 5.0);
  EXPECT_EQ(pipeline["quotes_open"], 4);
  EXPECT_EQ(pipeline["quotes_open_value"], 2.0);
  Json kpis = app.ok("get_dashboard_kpis");
  EXPECT_EQ(kpis["open_quote_count"], 4);
  EXPECT_EQ(kpis["open_quote_value"], 2.0);
}

TEST_F(Reports, OpenQuotesAreTheRowsWhoseStatusIsExactlyTheTextOfAnOpenOne) {
  // Bytes that spell "draft", a status that starts with it or is cut short of it, and "sent" followed by a zero
  // byte are none of the open statuses; only q1 and q6 are open. Each figure asked twice: the second call reads
  // the same way as the first.
  customers(1);
  sql(R"sql(
INSERT INTO quotes (id, quote_number, customer_id, status, total) VALUES
  ('q1', 'Q-1', 'c1', 'draft', 5), ('q2', 'Q-2', 'c1', X'6472616674', 50), ('q3', 'Q-3', 'c1', 'drafts', 70),
  ('q4', 'Q-4', 'c1', 'dra', 700), ('q5', 'Q-5', 'c1', CAST(X'73656E7400' AS TEXT), 7000), ('q6', 'Q-6', 'c1', 'sent', 7);
)sql");
  const std::vector<std::tuple<const char*, const char*, double>> figures = {
      {"get_pipeline_figures", "quotes_total", 6},       {"get_pipeline_figures", "quotes_open", 2},
      {"get_pipeline_figures", "quotes_open_value", 12}, {"get_pipeline_figures", "quote_conversion", 0},
      {"get_dashboard_kpis", "open_quote_count", 2},     {"get_dashboard_kpis", "open_quote_value", 12},
  };
  for (int call = 0; call < 2; ++call)
    for (const auto& [command, field, expected] : figures)
      EXPECT_EQ(app.ok(command)[field], expected) << command << " " << field << ", call " << call;
}

TEST_F(Reports, OpenAndOverdueSumsAddTheRowsInTableOrder) {
  // In table order the orders' sums come to 1.0 and the overdue balances to 1e16 (1e16 + 1 rounds back to 1e16);
  // taken status by status, as the status index holds them ("DRAFT" < "Draft" < "Open" < "open"), they would come
  // to 2.0 and 1e16 + 2. Statuses pass whatever their case, and a status stored as bytes folds as its text does.
  customers(1);
  sql(R"sql(
INSERT INTO vendors (id, vendor_code, name) VALUES ('v1', 'V-1', 'Supply');
INSERT INTO sales_orders (id, order_number, customer_id, status, total) VALUES
  ('s1', 'SO-1', 'c1', 'Open', 1e16), ('s2', 'SO-2', 'c1', 'DRAFT', 1), ('s3', 'SO-3', 'c1', 'open', -1e16),
  ('s4', 'SO-4', 'c1', 'Draft', 1), ('s5', 'SO-5', 'c1', 'Closed', 7), ('s6', 'SO-6', 'c1', X'436C6F736564', 7);
INSERT INTO native_purchase_orders (id, po_number, vendor_id, status, total) VALUES
  ('n1', 'PO-1', 'v1', 'sent', 1e16), ('n2', 'PO-2', 'v1', 'draft', 1), ('n3', 'PO-3', 'v1', 'sent', -1e16),
  ('n4', 'PO-4', 'v1', 'draft', 1), ('n5', 'PO-5', 'v1', 'received', 7);
)sql");
  invoice("i1", 1e16, "Sent", due(3));
  invoice("i2", 1, "SENT", due(2));
  invoice("i3", -1e16, "sent", due(3));  // a credit is never overdue
  invoice("i4", 1, "Overdue", due(1));
  invoice("i5", 7, "Paid", due(1));   // marked paid but still owing
  invoice("i6", 7, "sent", due(-1));  // not yet due

  Json kpis = app.ok("get_dashboard_kpis");
  EXPECT_EQ(kpis["open_so_count"], 4);
  EXPECT_EQ(kpis["open_so_value"], 1.0);
  EXPECT_EQ(kpis["open_po_count"], 4);
  EXPECT_EQ(kpis["open_po_value"], 1.0);
  EXPECT_EQ(kpis["overdue_invoice_count"], 4);
  EXPECT_EQ(kpis["overdue_invoice_value"], 1e16 + 8);
}

TEST_F(Reports, PipelineOverdueTakesEveryFormOfDueDateAsItsMidnightDoes) {
  // Each set of due dates against the very condition the figure stands for, worked out row by row. The overdue
  // dates come in one run in text order, after an empty or unreadable one too; a day number, 'now' or bytes that
  // pass break that run.
  const std::vector<std::vector<std::string>> sets = {
      {},
      {"NULL"},
      {"'2030-06-20'", "'2030-06-16'"},
      {"'2030-06-14'", "'2030-06-15'", "'2030-06-16'", "NULL"},
      {"'2030-06-15 23:59:59'", "'2030-06-15T01:00'", "'2030-13-01'", "'2030-6-1'", "''", "'2030-06-16'"},
      {"'2030-06-16'", "'2462000.5'", "'2030-06-01'"},
      {"'2030-07-01'", "'now'", "'2030-06-14'"},
      {"'2030-06-16'", "X'32303330'", "'2030-06-01'"},
  };
  for (const auto& dates : sets) {
    App fresh;
    fresh.db().exec("INSERT INTO customers (id, customer_number, name) VALUES ('c1', 'C-1', 'One')");
    int n = 0;
    for (const std::string& d : dates)
      for (double balance : {25.0, 0.0}) {
        const std::string id = std::to_string(++n);
        fresh.db().exec(
            "INSERT INTO invoices (id, invoice_number, customer_id, status, total, balance_due, due_date) "
            "VALUES ('" +
            id + "', 'INV-" + id + "', 'c1', 'sent', 40, " + std::to_string(balance) + ", " + d + ")");
      }
    SQLite::Statement per_row(fresh.db(),
                              "SELECT COUNT(CASE WHEN balance_due > 0 AND date(due_date) IS NOT NULL AND "
                              "datetime(date(due_date)) < '2030-06-15 03:00:00' THEN 1 END) FROM invoices");
    per_row.executeStep();
    SCOPED_TRACE(::testing::PrintToString(dates));
    EXPECT_EQ(fresh.ok("get_pipeline_figures")["overdue"], per_row.getColumn(0).getInt64());
  }
}

}  // namespace
}  // namespace plixa::test
