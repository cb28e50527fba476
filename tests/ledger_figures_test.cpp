// The receivables and the stock as the books carry them, through the dispatcher on a real data folder with the
// clock set: every invoice state leaves 1100, the open posted invoices, the AR aging, its summary, the
// dashboard's overdue figures and the customers' balances one figure; a long run of stock movements of odd
// quantities and costs leaves 1200 equal to the stock value in cents.
#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <iostream>
#include <string>

#include "tests/support/pinned_clock.h"
#include "tests/support/test_support.h"

namespace plixa::test {
namespace {

using std::chrono::sys_days;
using std::chrono::year;

// Ten in the morning UTC rather than midnight, so the instant falls on the same calendar date in
// time zones from ten hours behind UTC to just under fourteen ahead.
TimePoint day(int y, unsigned m, unsigned d) { return sys_days{year{y} / m / d} + std::chrono::hours(10); }

// googletest builds a new fixture for each test, so the two tests share no data. The clock is
// declared before app, so it is set before the application starts and goes away after it.
class LedgerFigures : public ::testing::Test {
 public:
  PinnedClock clock{day(2030, 3, 1)};
  App app;

  double number(const std::string& sql) { return app.db().execAndGet(sql).getDouble(); }

  // Net balance over the whole ledger: the far-off date lets in the entries of every date used
  // here. An account without a line reads as zero. EXPECT is used and not ASSERT, since
  // googletest's fatal checks need a function that returns void.
  double account(const std::string& account_number) {
    const Json tb = app.ok("trial_balance", {{"asOf", "2999-12-31"}});
    EXPECT_TRUE(tb["is_balanced"].get<bool>());
    for (const Json& l : tb["lines"])
      if (l["account_number"] == account_number) return l["net_balance"].get<double>();
    return 0.0;
  }

  std::string customer(const std::string& name) {
    return app.ok("create_customer", {{"input", {{"name", name}, {"terms", "Net 30"}}}})["id"];
  }
  std::string part(const std::string& description, double qoh, double avg_cost) {
    return app.ok("create_part",
                  {{"input", {{"description", description}, {"qoh", qoh}, {"avg_cost", avg_cost}}}})["id"];
  }
  // A sales order of one line; answers the order's id.
  std::string order(const std::string& customer_id, const std::optional<std::string>& part_id, double qty,
                    double price) {
    Json line = {{"description", "Line"}, {"qty", qty}, {"unit_price", price}};
    if (part_id) line["part_id"] = *part_id;
    return app.ok("create_sales_order",
                  {{"input", {{"customer_id", customer_id}, {"lines", Json::array({line})}}}})["id"];
  }
  std::string invoice(const std::string& customer_id, double price, const std::string& due) {
    const std::string so = order(customer_id, std::nullopt, 1, price);
    return app.ok("generate_invoice", {{"salesOrderId", so}, {"dueDate", due}})["id"];
  }
  void set_status(const std::string& invoice_id, const std::string& status) {
    app.ok("update_invoice", {{"input", {{"id", invoice_id}, {"status", status}}}});
  }
  std::string sent(const std::string& customer_id, double price, const std::string& due) {
    const std::string id = invoice(customer_id, price, due);
    set_status(id, "sent");
    return id;
  }
  // The draft that a recurring template of one line, due today, generates; answers its id.
  std::string recurring(const std::string& customer_id, double qty, double price) {
    // The template is due on the day the clock shows, and its 365-day interval puts the next turn
    // far beyond 15 April. That is why the second call still expects exactly one generated
    // invoice, its own.
    app.ok("create_recurring_invoice",
           {{"input",
             {{"customer_id", customer_id},
              {"description", "Support"},
              {"interval_days", 365},
              {"next_due_date", "2030-03-01"},
              {"lines", {{{"description", "Support"}, {"qty", qty}, {"unit_price", price}}}}}}});
    EXPECT_EQ(app.ok("generate_due_invoices").get<int>(), 1);
    // The command answers a count and not an id, so the draft is looked up: the test's other
    // invoices come from sales orders, and the highest rowid is the newest.
    return app.db()
        .execAndGet("SELECT id FROM invoices WHERE sales_order_id IS NULL ORDER BY rowid DESC LIMIT 1")
        .getString();
  }
  std::string number_of(const std::string& invoice_id) {
    return app.db().execAndGet("SELECT invoice_number FROM invoices WHERE id = '" + invoice_id + "'").getString();
  }
};

TEST_F(LedgerFigures, EveryInvoiceStateLeavesReceivablesOneFigure) {
  const std::string acme = customer("Acme Tools");
  const std::string bolt = customer("Bolt Works");

  // The invoice is made by a function and not beforehand, so that the comparison runs between one
  // case and the next and a difference shows up under the case that caused it.
  struct Case {
    const char* name;
    std::function<std::string()> make;  // answers the invoice's id
    const char* bucket;                 // where the aging puts it on 15 April, "" for nowhere
  };
  const Case cases[] = {
      {"a draft is not owed yet", [&] { return invoice(acme, 100.10, "2030-03-10"); }, ""},
      {"sent, due 10 March", [&] { return sent(acme, 200.20, "2030-03-10"); }, "31-60 days"},
      {"sent, due 1 May", [&] { return sent(bolt, 300.30, "2030-05-01"); }, "Current"},
      {"partly paid, due 1 April",
       [&] {
         const std::string id = sent(bolt, 100.00, "2030-04-01");
         app.ok("record_payment", {{"invoiceId", id}, {"amount", 40.01}});
         return id;
       },
       "1-30 days"},
      {"paid in full",
       [&] {
         const std::string id = sent(acme, 55.55, "2030-03-05");
         app.ok("record_payment", {{"invoiceId", id}, {"amount", 55.55}});
         return id;
       },
       ""},
      {"sent, then void",
       [&] {
         // The ledger is brought up to date before the invoice is voided, so 1100 has to give back
         // an amount it already carries, not merely leave out one it has yet to see.
         const std::string id = sent(acme, 77.77, "2030-03-05");
         app.ok("sync_gl");
         set_status(id, "void");
         return id;
       },
       ""},
      {"a credit memo, past its due date", [&] { return sent(bolt, -25.25, "2030-03-05"); }, "Current"},
      {"recurring, sent without a due date",
       [&] {
         const std::string id = recurring(acme, 3, 172.0266);
         set_status(id, "sent");
         return id;
       },
       "Current"},
      {"recurring, left a draft", [&] { return recurring(bolt, 1, 990); }, ""},
  };

  // Brings the ledger up to date and holds every receivables figure against 1100.
  const auto agree = [&](const std::string& step) {
    SCOPED_TRACE(step);
    app.ok("sync_gl");
    const double ar = account("1100");
    // Drafts and void invoices are left out. Paid ones are counted although they should add
    // nothing, so a balance left on a paid invoice would show as a difference.
    const double open =
        number("SELECT COALESCE(SUM(balance_due), 0) FROM invoices WHERE status IN ('sent', 'overdue', 'paid')");
    const Json aging = app.ok("get_ar_aging");
    const Json summary = app.ok("get_ar_aging_summary");
    const Json kpis = app.ok("get_dashboard_kpis");
    double aging_total = 0.0, past_due = 0.0;
    int64_t past_due_count = 0;
    for (size_t i = 0; i < aging.size(); ++i) {
      aging_total += aging[i]["total"].get<double>();
      // The first bucket holds what is not yet due; the ones after it make up the past-due amount
      // and count.
      if (i == 0) continue;
      past_due += aging[i]["total"].get<double>();
      past_due_count += aging[i]["count"].get<int64_t>();
    }
    const double current = aging[0]["total"].get<double>();
    double customers = 0.0;
    // Both customers of this test are listed by hand; an invoice for a third one would have to be
    // added here or this sum would fall short of 1100.
    for (const std::string& c : {acme, bolt})
      customers += app.ok("get_customer_activity", {{"customerId", c}})["outstanding_ar"].get<double>();

    // Half a cent of tolerance absorbs the noise of adding doubles but still fails on a difference
    // of one whole cent.
    EXPECT_NEAR(open, ar, 0.005) << "open posted invoices";
    EXPECT_NEAR(aging_total, ar, 0.005) << "AR aging";
    EXPECT_NEAR(summary["aging_current"].get<double>() + summary["total_overdue"].get<double>(), ar, 0.005)
        << "aging summary";
    EXPECT_NEAR(summary["aging_current"].get<double>(), current, 0.005) << "summary current";
    EXPECT_NEAR(summary["total_overdue"].get<double>(), past_due, 0.005) << "summary past due";
    EXPECT_EQ(summary["overdue_count"].get<int64_t>(), past_due_count) << "summary count";
    EXPECT_NEAR(kpis["overdue_invoice_value"].get<double>(), past_due, 0.005) << "dashboard overdue";
    EXPECT_EQ(kpis["overdue_invoice_count"].get<int64_t>(), past_due_count) << "dashboard count";
    EXPECT_NEAR(kpis["overdue_invoice_value"].get<double>() + current, ar, 0.005) << "overdue + not overdue";
    EXPECT_NEAR(customers, ar, 0.005) << "customers' balances";
    std::cout << fmt::format(
        "[receivables] {}: 1100={:.2f} open={:.2f} aging={:.2f} current={:.2f} "
        "overdue={}/{:.2f} customers={:.2f}\n",
        step, ar, open, aging_total, current, kpis["overdue_invoice_count"].get<int64_t>(),
        kpis["overdue_invoice_value"].get<double>(), customers);
  };

  std::vector<std::string> ids;
  for (const Case& c : cases) {
    ids.push_back(c.make());
    agree(std::string("1 March: ") + c.name);
  }

  clock.set(day(2030, 4, 15));
  agree("15 April");
  for (size_t i = 0; i < ids.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    // Labels are appended, not assigned: an invoice listed in two buckets gives a joined text that
    // matches neither label, and one listed nowhere leaves the empty text expected for drafts,
    // void and paid invoices.
    std::string found;
    for (const Json& bucket : app.ok("get_ar_aging")) {
      const std::string label = bucket["bucket"];
      for (const Json& row : app.ok("list_ar_aging_invoices", {{"bucket", label}}))
        if (row["number"] == number_of(ids[i])) found += label;
    }
    EXPECT_EQ(found, cases[i].bucket);
  }
  // The draft 36 days past its due date is not overdue; the sent one is.
  EXPECT_EQ(app.ok("get_dashboard_kpis")["overdue_invoice_count"], 2);
}

TEST_F(LedgerFigures, InventoryEqualsTheStockValueInCentsAfterLongRunsOfOddMovements) {
  const std::string buyer = customer("Acme Tools");
  const std::string vendor = app.ok("create_vendor", {{"input", {{"name", "Steel Co"}}}})["id"];
  // The opening stock already falls between cents: 40.3 x 1.237 = 49.8511, 25.7 x 3.3333 =
  // 85.66581 and 3.1 x 17.019 = 52.7589, which make 49.85 + 85.67 + 52.76 = 188.28 when rounded
  // part by part.
  const std::string rod = part("Rod", 40.3, 1.237);
  const std::string plate = part("Plate", 25.7, 3.3333);
  const std::string gear = part("Gear", 3.1, 17.019);
  const std::string bom = app.ok(
      "create_bom",
      {{"input",
        {{"output_part_id", gear},
         {"lines",
          {{{"component_part_id", rod}, {"qty", 0.37}}, {{"component_part_id", plate}, {"qty", 0.113}}}}}}})["id"];
  const std::string wo = app.ok("create_work_order", {{"input", {{"bom_id", bom}, {"qty_to_produce", 100000}}}})["id"];
  app.ok("start_work_order", {{"id", wo}});

  // One order of each kind, large enough for every movement of the run.
  const auto po_line = [&](const std::string& part_id, double cost) {
    // Receiving needs the order's id and the line's id, so both are answered. The unit costs
    // differ from the opening costs of the parts, so receipts can shift the average cost.
    const std::string po =
        app.ok("create_native_po",
               {{"input",
                 {{"vendor_id", vendor},
                  {"lines", {{{"part_id", part_id}, {"qty_ordered", 100000}, {"unit_cost", cost}}}}}}})["id"];
    const std::string line = app.ok("get_native_po_detail", {{"id", po}})["lines"][0]["id"];
    return std::pair{po, line};
  };
  const auto [rod_po, rod_line] = po_line(rod, 1.3071);
  const auto [plate_po, plate_line] = po_line(plate, 2.9129);
  const std::string so = order(buyer, gear, 100000, 45);
  const std::string so_line = app.ok("get_sales_order_detail", {{"id", so}})["lines"][0]["id"];

  const auto qoh = [&](const std::string& id) { return number("SELECT qoh FROM parts WHERE id = '" + id + "'"); };
  const auto agree = [&](const std::string& step) {
    SCOPED_TRACE(step);
    app.ok("sync_gl");
    const double inventory = account("1200");
    // Each part is rounded before the sum, because rounding the total once can give another cent.
    // The unrounded value below is printed for comparison and not checked.
    const double in_cents = number("SELECT COALESCE(SUM(ROUND(qoh * avg_cost, 2)), 0) FROM parts");
    const double unrounded = number("SELECT COALESCE(SUM(qoh * avg_cost), 0) FROM parts");
    EXPECT_NEAR(inventory, in_cents, 0.0001) << "1200 against the stock value in cents";
    std::cout << fmt::format("[stock] {}: 1200={:.2f} stock in cents={:.2f} unrounded={:.4f}\n", step, inventory,
                             in_cents, unrounded);
  };
  agree("opening stock");

  int movements = 0;
  for (int round = 1; round <= 24; ++round) {
    // Round 1 gives 0.37 + 0.007 = 0.377, round 2 gives 0.754 and round 3, where 111 wraps to 14,
    // gives 0.161. The value stays below 1.13.
    const double odd = 0.01 * ((round * 37) % 97) + 0.007 * round;  // a different fraction every round
    app.ok("receive_native_po_lines", {{"poId", rod_po},
                                       {"lines", {{{"line_id", rod_line}, {"qty", 3.13 + odd}}}},
                                       {"requestKey", fmt::format("rod-{}", round)}});
    app.ok("receive_native_po_lines", {{"poId", plate_po},
                                       {"lines", {{{"line_id", plate_line}, {"qty", 1.71 + odd}}}},
                                       {"requestKey", fmt::format("plate-{}", round)}});
    app.ok("report_production", {{"woId", wo},
                                 {"goodQty", 2.3 + odd},
                                 {"scrapQty", round % 3 == 0 ? 0.41 : 0.0},
                                 {"reworkQty", 0},
                                 {"reason", fmt::format("Shift {}", round)}});
    // Ships 1.13 fewer gears than the round reported as good, so the finished stock grows and the
    // run does not run out of gears.
    app.ok("ship_so_line", {{"input", {{"line_id", so_line}, {"qty", 1.17 + odd}}}});
    app.ok("create_adjustment",
           {{"input", {{"part_id", round % 2 ? rod : plate}, {"adj_type", "issue"}, {"qty_delta", -(0.29 + odd)}}}});
    movements += 5;
    if (round % 5 == 0 || round % 5 == 2) {  // a receipt miscounted, corrected down or up
      // The correction takes the new received total, not a difference, so the current one is read
      // first. Rounds 5, 10, 15 and 20 lower it by 0.77; rounds 2, 7, 12, 17 and 22 raise it by
      // 0.53.
      const double received = number("SELECT qty_received FROM native_po_lines WHERE id = '" + plate_line + "'");
      app.ok(
          "correct_po_receipt",
          {{"lineId", plate_line}, {"receivedQty", received + (round % 5 ? 0.53 : -0.77)}, {"reason", "Miscounted"}});
      ++movements;
    }
    if (round % 4 == 0) {
      // Gears are counted in rounds 4, 12 and 20, rods in 8, 16 and 24. With 7.8 on hand the count
      // is 7.333; the quantity just read goes along as the expected one.
      const std::string counted = round % 8 ? gear : rod;
      const double on_hand = qoh(counted);
      app.ok("create_adjustment", {{"input", {{"part_id", counted}, {"adj_type", "adjustment"}, {"qty_delta", 0}}},
                                   {"countedQty", std::floor(on_hand) + 0.333},
                                   {"expectedQoh", on_hand}});
      ++movements;
    }
    // Six rounds pass between comparisons, so one run of sync_gl has to settle some thirty
    // movements at once.
    if (round % 6 == 0) agree(fmt::format("after {} movements", movements));
  }
  // The run makes 24 x 5 = 120 regular movements, 9 corrections and 6 counts, 135 in all. The
  // comparison after it repeats the one of round 24 with no movement between, so a second sync
  // must not disturb the balance.
  EXPECT_GE(movements, 100);
  agree(fmt::format("end, {} movements", movements));
  std::cout << fmt::format("[stock] rounding settled by {} entries of {} in all\n",
                           number("SELECT COUNT(*) FROM journal_entries WHERE source_type = 'inventory_revaluation'"),
                           number("SELECT COUNT(*) FROM journal_entries"));
}

}  // namespace
}  // namespace plixa::test
