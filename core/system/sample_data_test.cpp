// The sample-data seeds through the dispatcher: the board sample, the full sample set and the trend history.
#include <gtest/gtest.h>

#include "core/board/board_fixture.h"
#include "core/system/sample_data.h"
#include "core/util/clock.h"
#include "tests/support/query_rows.h"

namespace plixa::test {

namespace {

int64_t count(App& app, const std::string& sql) { return app.db().execAndGet(sql).getInt64(); }

// Every business table a seed writes to, with its row count, so "nothing written" can be compared whole.
std::string footprint(App& app) {
  std::string out;
  for (const char* table : {"customers", "vendors", "contacts", "parts", "quotes", "sales_orders", "invoices",
                            "invoice_payments", "journal_entries", "purchase_orders", "order_lines", "event_store",
                            "native_purchase_orders", "audit_log", "inventory_adjustments"})
    out += fmt::format("{}={} ", table, count(app, fmt::format("SELECT COUNT(*) FROM {}", table)));
  return out + query_rows(app.db(), "SELECT entity_type, next_number FROM number_sequences ORDER BY entity_type") +
         query_rows(app.db(), "SELECT name, onboarding_complete FROM company");
}

const char* const kNoTransitions = R"(
stations = [
  { id = "unreleased", label = "Unreleased", order = 0, category = "pre-production" },
  { id = "staging", label = "Staging", order = 1, category = "production" },
]
transitions = []
)";

const char* const kNoStartStation = R"(
stations = [ { id = "staging", label = "Staging", order = 1, category = "production" } ]
transitions = []
)";

}  // namespace

TEST(SampleData, FullSeedMakesTheSampleSetWithTheBoardSampleAndABalancedLedger) {
  App app;
  EXPECT_EQ(
      dump_json(app.ok("seed_full_sample_data")),
      R"({"customers_created":5,"vendors_created":4,"parts_created":10,"contacts_created":10,)"
      R"("quotes_created":3,"sales_orders_created":4,"invoices_created":3,"pos_created":12,"po_lines_created":42})");

  Json company = app.ok("get_company");
  EXPECT_EQ(company["onboarding_complete"], true);
  EXPECT_EQ(company["default_terms"], "Net 30");
  EXPECT_EQ(count(app, "SELECT COUNT(*) FROM customers"), 5);
  EXPECT_EQ(count(app, "SELECT COUNT(*) FROM vendors"), 4);
  EXPECT_EQ(count(app, "SELECT COUNT(*) FROM parts WHERE qoh > reorder_point"), 10);

  // Documents in customer order with their statuses and totals; no tax anywhere.
  EXPECT_EQ(query_rows(app.db(),
                       "SELECT q.status, q.total, q.tax, q.converted_to_order_id IS NOT NULL FROM quotes q "
                       "ORDER BY q.quote_number"),
            "converted|11183.0|0.0|1|\nsent|5844.0|0.0|0|\nsent|3179.52|0.0|0|\n");
  EXPECT_EQ(query_rows(app.db(), "SELECT status, total FROM sales_orders ORDER BY order_number"),
            "open|11183.0|\ndraft|3042.5|\nshipped|19878.0|\nclosed|3075.0|\n");
  EXPECT_EQ(query_rows(app.db(),
                       "SELECT i.status, i.total, i.amount_paid, i.balance_due, i.due_date, s.status FROM invoices i "
                       "JOIN sales_orders s ON s.id = i.sales_order_id ORDER BY i.invoice_number"),
            "sent|11183.0|3000.0|8183.0|2026-04-15|open|\n"
            "paid|19878.0|19878.0|0.0|2026-05-01|shipped|\n"
            "overdue|3075.0|0.0|3075.0|2026-02-15|closed|\n");

  // The first customer has two contacts, only the project manager primary; each vendor one primary contact.
  EXPECT_EQ(query_rows(app.db(),
                       "SELECT k.title, k.is_primary FROM contacts k JOIN customers c ON c.id = k.customer_id "
                       "WHERE c.customer_number = (SELECT MIN(customer_number) FROM customers) ORDER BY k.title"),
            "Accounts Payable|0|\nProject Manager|1|\n");
  EXPECT_EQ(count(app, "SELECT COUNT(*) FROM contacts WHERE vendor_id IS NOT NULL AND is_primary = 1"), 4);

  // The board: lines at their stations along the default workflow, every move by "seed".
  EXPECT_EQ(query_rows(app.db(), "SELECT station_id, COUNT(*) FROM order_lines GROUP BY station_id ORDER BY 1"),
            "assembly|10|\nfabrication|11|\nqc|8|\nshipping|6|\nstaging|5|\nunreleased|2|\n");
  EXPECT_EQ(count(app, "SELECT COUNT(*) FROM event_store"), 149);
  EXPECT_EQ(count(app,
                  "SELECT COUNT(*) FROM event_store WHERE event_type = 'OrderLineMoved' AND "
                  "json_extract(event_data, '$.moved_by') = 'seed'"),
            95);

  // Payments and opening stock were posted at once; the invoices wait for the back-posting, which takes the
  // sent, overdue and paid ones: every invoice the seed sent out is a receivable in the ledger.
  app.ok("sync_gl");
  EXPECT_EQ(count(app, "SELECT COUNT(*) FROM journal_entries WHERE source_type = 'invoice'"), 3);
  EXPECT_EQ(query_rows(app.db(),
                       "SELECT ROUND(SUM(debit), 2) = ROUND(SUM(credit), 2), COUNT(*) > 0 FROM journal_entry_lines"),
            "1|1|\n");
  EXPECT_EQ(count(app,
                  "SELECT COUNT(*) FROM (SELECT journal_entry_id FROM journal_entry_lines GROUP BY 1 "
                  "HAVING ABS(SUM(debit) - SUM(credit)) >= 0.005)"),
            0);

  // Once is enough: a second run changes nothing.
  const std::string before = footprint(app);
  EXPECT_EQ(app.err("seed_full_sample_data"), kSampleDataExists);
  EXPECT_EQ(footprint(app), before);
}

TEST(SampleData, FullSeedIsRefusedByAnyCustomerAndLeavesNothingWhenItsLastStepFails) {
  App app;
  const std::string fresh = footprint(app);
  // A board purchase order entered by hand refuses the board sample at the end: all of the seed rolls back, so
  // the numbers, the company and the onboarding flag are as before and the seed can be run once it is cleared.
  app.db().exec("INSERT INTO purchase_orders (id, po_number) VALUES ('hand', 'PO-HAND')");
  const std::string with_po = footprint(app);
  EXPECT_EQ(app.err("seed_full_sample_data"), kSampleDataExists);
  EXPECT_EQ(footprint(app), with_po);
  EXPECT_EQ(query_rows(app.db(), "PRAGMA main.journal_mode"), "wal|\n");
  app.db().exec("DELETE FROM purchase_orders");
  EXPECT_EQ(footprint(app), fresh);

  // A deactivated customer alone still blocks it.
  Json c = app.ok("create_customer", {{"input", {{"name", "Gone Ltd"}}}});
  app.ok("delete_customer", {{"id", c["id"]}});
  const std::string with_customer = footprint(app);
  EXPECT_EQ(app.err("seed_full_sample_data"), kSampleDataExists);
  EXPECT_EQ(footprint(app), with_customer);
}

TEST(SampleData, BoardSeedWalksEachLineToItsStationOnce) {
  App app;
  EXPECT_EQ(dump_json(app.ok("seed_sample_data")), R"({"pos_created":12,"lines_created":42,"lines_moved":95})");
  EXPECT_EQ(query_rows(app.db(),
                       "SELECT po_number, total, entry_date, status, line_count FROM purchase_orders "
                       "WHERE po_number IN ('PO-2026-001', 'PO-2026-012') ORDER BY 1"),
            "PO-2026-001|12500.0|2026-01-15|open|3|\nPO-2026-012|16400.0|2026-02-20|open|4|\n");
  // A line walked to shipping went the shortest way, through fabrication and qc.
  EXPECT_EQ(query_rows(app.db(),
                       "SELECT json_extract(e.event_data, '$.to_station') FROM event_store e JOIN order_lines l "
                       "ON l.id = json_extract(e.event_data, '$.line_id') WHERE l.ordline_id = 'OL-010' AND "
                       "e.event_type = 'OrderLineMoved' ORDER BY e.sequence_id"),
            "staging|\nfabrication|\nqc|\nshipping|\n");
  const std::string before = footprint(app);
  EXPECT_EQ(app.err("seed_sample_data"), kSampleDataExists);
  EXPECT_EQ(footprint(app), before);
}

TEST(SampleData, BoardSeedFollowsTheConfiguredWorkflow) {
  {
    TempDir dir;
    auto app = app_with_workflow(dir, kNoTransitions);
    EXPECT_EQ(dump_json(app->ok("seed_sample_data")), R"({"pos_created":12,"lines_created":42,"lines_moved":0})");
    EXPECT_EQ(query_rows(app->db(), "SELECT station_id, COUNT(*) FROM order_lines GROUP BY 1"), "unreleased|42|\n");
  }
  {
    // No "unreleased" station: the first line is refused, and the purchase order made before it is rolled back.
    TempDir dir;
    auto app = app_with_workflow(dir, kNoStartStation);
    const std::string before = footprint(*app);
    EXPECT_EQ(app->err("seed_sample_data"), "Station 'unreleased' does not exist in workflow config");
    EXPECT_EQ(footprint(*app), before);
  }
}

TEST(SampleData, StationRouteIsTheShortestInConfiguredOrder) {
  struct Case {
    std::vector<TransitionConfig> transitions;
    std::string target;
    std::optional<std::vector<std::string>> route;
  };
  const std::vector<TransitionConfig> diamond = {{"unreleased", {"staging"}},
                                                 {"staging", {"assembly", "fabrication"}},
                                                 {"fabrication", {"qc"}},
                                                 {"assembly", {"qc"}},
                                                 {"qc", {"shipping", "fabrication"}}};
  const std::vector<Case> cases = {
      // qc is two moves past staging either way: the first `to` of staging wins.
      {diamond, "qc", std::vector<std::string>{"staging", "assembly", "qc"}},
      {diamond, "shipping", std::vector<std::string>{"staging", "assembly", "qc", "shipping"}},
      {diamond, "staging", std::vector<std::string>{"staging"}},
      {diamond, "Staging", std::nullopt},  // exact comparison
      {diamond, "paint", std::nullopt},
      // A cycle back to the start is never taken again.
      {{{"unreleased", {"staging"}}, {"staging", {"unreleased"}}}, "qc", std::nullopt},
      {{{"unreleased", {}}}, "staging", std::nullopt},
      {{}, "staging", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(find_station_path(build_transition_map(c.transitions), c.target), c.route) << c.target;
}

TEST(SampleData, TrendSeedWritesAYearOfMonthsEvenFromTheLastDayOfAMonth) {
  App app;
  // March 31: eleven months back is April 30, one month back February 28, each month once.
  PinnedClock clock(utc("2026-03-31 10:00:00"));
  Json c = app.ok("create_customer", {{"input", {{"name", "Only Customer"}}}});
  app.ok("create_vendor", {{"input", {{"name", "Only Vendor"}}}});
  app.ok("create_part", {{"input", {{"description", "Only Part"}}}});
  EXPECT_EQ(dump_json(app.ok("seed_trend_data")),
            R"({"sales_orders_created":12,"pos_created":12,"invoices_created":12})");

  EXPECT_EQ(query_rows(app.db(),
                       "SELECT order_number, created_at, status, total FROM sales_orders "
                       "WHERE order_number IN ('SO-H100', 'SO-H109', 'SO-H110', 'SO-H111') ORDER BY 1"),
            "SO-H100|2025-04-30|open|8200.0|\nSO-H109|2026-01-31|open|21800.0|\n"
            "SO-H110|2026-02-28|open|28500.0|\nSO-H111|2026-03-31|open|31200.0|\n");
  EXPECT_EQ(count(app, "SELECT COUNT(DISTINCT substr(created_at, 1, 7)) FROM sales_orders"), 12);
  EXPECT_EQ(count(app, "SELECT COUNT(DISTINCT substr(created_at, 1, 7)) FROM native_purchase_orders"), 12);
  // All twelve months use the one customer and part; the invoices carry the order's month as due date.
  EXPECT_EQ(count(app, "SELECT COUNT(*) FROM sales_orders WHERE customer_id = '" + c["id"].get<std::string>() + "'"),
            12);
  EXPECT_EQ(count(app, "SELECT COUNT(DISTINCT part_id) FROM sales_order_lines WHERE description = 'Historical line'"),
            1);
  EXPECT_EQ(query_rows(app.db(), "SELECT ROUND(SUM(total), 2) FROM sales_orders"), "227200.0|\n");
  // The purchases are orders to vendors, which the monthly trends count as costs; they are history, not open.
  EXPECT_EQ(query_rows(app.db(),
                       "SELECT ROUND(SUM(total), 2), MIN(status), MAX(status) FROM native_purchase_orders "
                       "WHERE po_number LIKE 'PO-H1%'"),
            "136000.0|received|received|\n");
  EXPECT_EQ(query_rows(app.db(), "SELECT ROUND(SUM(amount_paid), 2) FROM invoices"), "180800.0|\n");
  // What was paid is in payment rows of the invoice's month, so the trends show the payments received.
  EXPECT_EQ(
      query_rows(app.db(),
                 "SELECT COUNT(*), ROUND(SUM(p.amount), 2), SUM(p.payment_date = i.due_date) FROM invoice_payments p "
                 "JOIN invoices i ON i.id = p.invoice_id"),
      "12|180800.0|12|\n");
  double trend_payments = 0.0;
  for (const Json& month : app.ok("get_monthly_trends", {{"months", 12}}))
    trend_payments += month["payments_received"].get<double>();
  EXPECT_DOUBLE_EQ(trend_payments, 180800.0);
  EXPECT_EQ(query_rows(app.db(),
                       "SELECT invoice_number, due_date, balance_due FROM invoices WHERE status = 'paid' "
                       "ORDER BY 1"),
            "INV-H102|2025-06-30|0.0|\nINV-H105|2025-09-30|0.0|\nINV-H107|2025-11-30|0.0|\n"
            "INV-H109|2026-01-31|0.0|\n");
  EXPECT_EQ(count(app, "SELECT COUNT(*) FROM invoices WHERE status = 'sent' AND balance_due > 0"), 8);
  EXPECT_EQ(count(app, "SELECT COUNT(*) FROM purchase_orders") + count(app, "SELECT COUNT(*) FROM event_store") +
                count(app, "SELECT COUNT(*) FROM journal_entries WHERE source_type = 'invoice'"),
            0);

  // The second run is refused in words and writes nothing.
  const std::string before = footprint(app);
  EXPECT_EQ(app.err("seed_trend_data"), kTrendDataExists);
  EXPECT_EQ(footprint(app), before);
}

// Any one of the history's numbers still in use, in any of its three tables, refuses the whole run: the earlier
// run's numbers are moved out of the way except the one kept.
TEST(SampleData, TrendSeedIsRefusedWhileAnyOfItsNumbersIsTaken) {
  struct Number {
    const char* table;
    const char* column;
    const char* prefix;
  };
  const Number numbers[] = {{"sales_orders", "order_number", "SO-H"},
                            {"native_purchase_orders", "po_number", "PO-H"},
                            {"invoices", "invoice_number", "INV-H"}};
  for (const char* kept : {"SO-H111", "PO-H105", "INV-H100"}) {
    App app;
    app.ok("create_customer", {{"input", {{"name", "Only Customer"}}}});
    app.ok("create_part", {{"input", {{"description", "Only Part"}}}});
    app.ok("seed_trend_data");
    for (const Number& n : numbers)
      app.db().exec(fmt::format("UPDATE {0} SET {1} = 'X-' || {1} WHERE {1} LIKE '{2}%' AND {1} <> '{3}'", n.table,
                                n.column, n.prefix, kept));
    const std::string before = footprint(app);
    EXPECT_EQ(app.err("seed_trend_data"), kTrendDataExists) << kept;
    EXPECT_EQ(footprint(app), before) << kept;
  }
}

TEST(SampleData, TrendSeedUsesUpToFiveActiveRecordsInTurnAndNeedsThemFirst) {
  App app;
  EXPECT_EQ(app.err("seed_trend_data"), kTrendNeedsSampleData);
  Json gone = app.ok("create_customer", {{"input", {{"name", "Gone"}}}});
  app.ok("delete_customer", {{"id", gone["id"]}});
  app.ok("create_part", {{"input", {{"description", "Part"}}}});
  EXPECT_EQ(app.err("seed_trend_data"), kTrendNeedsSampleData);
  for (int i = 1; i <= 6; ++i) app.ok("create_customer", {{"input", {{"name", fmt::format("Customer {}", i)}}}});
  // Without a vendor the seed makes the one its purchase orders need.
  const std::string before = footprint(app);
  app.ok("seed_trend_data");
  EXPECT_EQ(query_rows(app.db(),
                       "SELECT v.name, COUNT(*) FROM native_purchase_orders p JOIN vendors v ON v.id = "
                       "p.vendor_id GROUP BY v.id"),
            std::string(kTrendVendorName) + "|12|\n");
  // Five customers take turns (the first of them has months 1, 6 and 11); the sixth and the inactive one none.
  EXPECT_EQ(query_rows(app.db(), "SELECT COUNT(*) FROM sales_orders GROUP BY customer_id ORDER BY 1 DESC"),
            "3|\n3|\n2|\n2|\n2|\n");
  EXPECT_EQ(count(app, "SELECT COUNT(*) FROM sales_orders WHERE customer_id = '" + gone["id"].get<std::string>() + "'"),
            0);
  EXPECT_NE(footprint(app), before);
}

}  // namespace plixa::test
