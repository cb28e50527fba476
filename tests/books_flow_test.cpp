// The books against the documents along whole business flows, through the dispatcher on a real data folder.
// After every step the ledger is brought up to date (sync_gl) and must agree with the documents: the journal
// balances, 1200 holds the stock at its average cost, 1100 the open posted invoices and the AR aging total,
// 2100 the open bills and 2250 the customers' credit.
#include <fmt/format.h>

#include <cmath>
#include <iostream>
#include <string>

#include "tests/support/pinned_clock.h"
#include "tests/support/query_rows.h"
#include "tests/support/test_support.h"

namespace plixa::test {
namespace {

// Runs sales, purchasing, production and month-end flows as chains of app commands and checks the
// ledger against figures computed straight from the document tables. The ids one command returns
// feed the next, so the order of calls is the scenario and state builds up through a test. The
// shared check first posts what is outstanding, then reads the trial balance and compares it with
// SQL sums. Tests that look at journal rows directly therefore do so after that check, because the
// rows need not exist before it.
class BooksFlow : public ::testing::Test {
 public:
  // The test framework builds a new fixture, and with it a new App, for each test.
  App app;

  // Reads the first column of the first row. SQLiteCpp throws when there is no row, so the queries
  // passed here are aggregates or select a record just created by its id.
  double number(const std::string& sql) { return app.db().execAndGet(sql).getDouble(); }
  // Gives the result as text, with a bar after each value and a newline after each row. A count of
  // one reads "1|\n", and whole amounts in real columns keep their decimal, as in "11.0|20.0|\n".
  std::string rows(const std::string& sql) { return query_rows(app.db(), sql); }

  // The balance of an account on its normal side, as the trial balance shows it.
  static double balance(const Json& tb, const std::string& account_number) {
    // A linear search that returns the first line with this account number.
    for (const Json& l : tb["lines"])
      if (l["account_number"] == account_number) return l["net_balance"].get<double>();
    // An account without a line counts as zero, so the identities can be checked before anything
    // was posted to it. A caller cannot tell a missing account from one that nets to nothing.
    return 0.0;
  }

  // Brings the ledger up to date and checks the five identities; prints the figures seen.
  void books_agree(const std::string& step) {
    // The same assertions run after many steps, so the step name in the failure message is what
    // tells them apart.
    SCOPED_TRACE(step);
    // Posting comes before the trial balance is read; otherwise the documents of the last step
    // could be missing from it.
    app.ok("sync_gl");
    // The far date takes in entries dated after today, such as the payment of 2026-12-15 or the
    // entries of 2030.
    const Json tb = app.ok("trial_balance", {{"asOf", "2999-12-31"}});
    EXPECT_TRUE(tb["is_balanced"].get<bool>());
    EXPECT_EQ(tb["total_debits"], tb["total_credits"]);

    // Each part is rounded to cents before summing. A part below zero counts as negative value: -1
    // at 100 adds -100. COALESCE turns the NULL sum of an empty table into 0.
    const double stock = number("SELECT COALESCE(SUM(ROUND(qoh * avg_cost, 2)), 0) FROM parts");
    // Paid invoices stay in the sum so that a balance wrongly left on one would show up as a
    // difference. Drafts are left out because they are not posted.
    const double invoices =
        number("SELECT COALESCE(SUM(balance_due), 0) FROM invoices WHERE status IN ('sent', 'overdue', 'paid')");
    // Summed over all buckets, so the figure does not depend on how old an invoice is.
    double aging = 0.0;
    for (const Json& bucket : app.ok("get_ar_aging")) aging += bucket["total"].get<double>();
    // Only the status decides whether a bill counts, so a bill whose payment is reversed has to
    // become open again for 2100 to match.
    const double bills = number("SELECT COALESCE(SUM(balance_due), 0) FROM vendor_bills WHERE status = 'open'");
    const double credit = number("SELECT COALESCE(SUM(credit_balance), 0) FROM customers");

    // Half a cent of tolerance absorbs floating-point noise but still fails on a difference of one
    // cent.
    EXPECT_NEAR(balance(tb, "1200"), stock, 0.005) << "1200 against the stock value";
    EXPECT_NEAR(balance(tb, "1100"), invoices, 0.005) << "1100 against the open posted invoices";
    EXPECT_NEAR(aging, invoices, 0.005) << "AR aging against the open posted invoices";
    EXPECT_NEAR(balance(tb, "2100"), bills, 0.005) << "2100 against the open bills";
    EXPECT_NEAR(balance(tb, "2250"), credit, 0.005) << "2250 against the customers' credit";
    // 2150 and 6900 are only printed here; the purchasing tests assert them where they matter.
    std::cout << fmt::format(
        "[books] {}: 1200={:.2f} stock={:.2f} | 1100={:.2f} invoices={:.2f} aging={:.2f} | "
        "2100={:.2f} bills={:.2f} | 2250={:.2f} credit={:.2f} | 2150={:.2f} 6900={:.2f}\n",
        step, balance(tb, "1200"), stock, balance(tb, "1100"), invoices, aging, balance(tb, "2100"), bills,
        balance(tb, "2250"), credit, balance(tb, "2150"), balance(tb, "6900"));
  }

  // Creates a part with its opening stock and returns its id. Opening stock has a value, so 10 at
  // 20.00 must appear as 200.00 in 1200 at the next check.
  std::string part(const std::string& description, double qoh = 0.0, double avg_cost = 0.0) {
    return app.ok("create_part",
                  {{"input", {{"description", description}, {"qoh", qoh}, {"avg_cost", avg_cost}}}})["id"];
  }
  std::string po_status(const std::string& po_id) {
    return app.db().execAndGet("SELECT status FROM native_purchase_orders WHERE id = '" + po_id + "'").getString();
  }
  // Quantity and average cost together, for example "2.0|5.0|\n" for two at 5.00.
  std::string stock(const std::string& part_id) {
    return rows("SELECT qoh, avg_cost FROM parts WHERE id = '" + part_id + "'");
  }
};

TEST_F(BooksFlow, OrderToCashWithAnOverpaymentACreditAReturnAndARecurringDraftKeepsReceivablesOneFigure) {
  const std::string customer =
      app.ok("create_customer", {{"input", {{"name", "Acme Tools"}, {"terms", "Net 15"}}}})["id"];
  const std::string widget = part("Widget", 10, 20);
  books_agree("opening stock");

  // Orders widgets at 100 each and invoices the order. The result is still a draft; the caller has
  // to set it to sent before it counts as a receivable.
  auto invoice_of_order = [&](double qty) {
    const std::string so = app.ok(
        "create_sales_order",
        {{"input",
          {{"customer_id", customer},
           {"lines", {{{"part_id", widget}, {"description", "Widget"}, {"qty", qty}, {"unit_price", 100}}}}}}})["id"];
    // The explicit conversion makes the lambda return a string; without it the deduced return type
    // would be Json.
    return app.ok("generate_invoice", {{"salesOrderId", so}})["id"].get<std::string>();
  };
  const std::string first = invoice_of_order(2);
  // A draft is no receivable yet: not in 1100 and not in the aging.
  books_agree("first invoice drafted");
  // The invoice carries the customer's terms, which its printed footer states.
  EXPECT_EQ(app.ok("get_invoice_detail", {{"id", first}})["payment_terms"], "Net 15");
  app.ok("update_invoice", {{"input", {{"id", first}, {"status", "sent"}}}});
  books_agree("first invoice sent");

  // The invoice is 2 x 100 = 200, so paying 220 leaves 20 that belongs to the customer.
  app.ok("record_payment", {{"invoiceId", first}, {"amount", 220}});
  EXPECT_EQ(number("SELECT credit_balance FROM customers WHERE id = '" + customer + "'"), 20.0);
  books_agree("first invoice overpaid by 20");

  const std::string second = invoice_of_order(1);
  app.ok("update_invoice", {{"input", {{"id", second}, {"status", "sent"}}}});
  // Using the 20 lowers the open invoice and the customer's credit by the same amount, so 1100 and
  // 2250 must both move.
  app.ok("apply_credit", {{"customerId", customer}, {"invoiceId", second}, {"amount", 20}});
  books_agree("credit applied to the second invoice");

  const std::string rma = app.ok("create_rma", {{"input", {{"customer_id", customer}}}})["id"];
  app.ok("add_rma_line", {{"input", {{"rma_id", rma}, {"part_id", widget}, {"quantity", 1}, {"unit_price", 100}}}});
  app.ok("authorize_rma", {{"id", rma}});
  app.ok("receive_rma", {{"id", rma}});
  // Invoicing three widgets took none out of stock, so the one returned makes 10 + 1 = 11. The
  // average cost stays at 20.
  EXPECT_EQ(stock(widget), "11.0|20.0|\n");
  books_agree("return received");
  // The goods came back in one command and the money is credited in another, so the books are
  // checked after each.
  app.ok("issue_rma_credit", {{"id", rma}, {"amount", 100}, {"reason", "Damaged"}});
  books_agree("return credited");

  // No clock is pinned in this test, so the due date lies far enough back to be due whenever it
  // runs.
  app.ok("create_recurring_invoice", {{"input",
                                       {{"customer_id", customer},
                                        {"description", "Monthly support"},
                                        {"interval_days", 30},
                                        {"next_due_date", "2020-01-01"},
                                        {"lines", {{{"description", "Support"}, {"qty", 1}, {"unit_price", 330}}}}}}});
  // A lower bound, because a schedule that starts years ago may owe more than one invoice.
  EXPECT_GE(app.ok("generate_due_invoices").get<int>(), 1);
  // Makes sure a draft with an open balance exists, so that the next check really shows it is kept
  // out of 1100 and the aging.
  EXPECT_GT(number("SELECT COUNT(*) FROM invoices WHERE status = 'draft' AND balance_due > 0"), 0);
  books_agree("recurring invoice drafted");
}

TEST_F(BooksFlow, ProcureToPayWithAFreightLineReceivesBillsAndPaysInFullAndFreightIsAnExpenseNotStock) {
  const std::string vendor = app.ok("create_vendor", {{"input", {{"name", "Steel Co"}}}})["id"];
  const std::string bolt = part("Bolt");
  // The order is worth 2 x 5 + 1 x 50 = 60. The freight line has a description but no part.
  const std::string po =
      app.ok("create_native_po", {{"input",
                                   {{"vendor_id", vendor},
                                    {"lines",
                                     {{{"part_id", bolt}, {"qty_ordered", 2}, {"unit_cost", 5}},
                                      {{"description", "Freight"}, {"qty_ordered", 1}, {"unit_cost", 50}}}}}}})["id"];
  books_agree("PO created");

  // The receive dialog sends every line with what remains, the freight line among them.
  Json receipt = Json::array();
  const Json detail = app.ok("get_native_po_detail", {{"id", po}});
  // Nothing has been received yet, so the quantity ordered is also the quantity remaining.
  for (const Json& l : detail["lines"]) receipt.push_back({{"line_id", l["id"]}, {"qty", l["qty_ordered"]}});
  app.ok("receive_native_po_lines", {{"poId", po}, {"lines", receipt}, {"requestKey", "receive-1"}});
  EXPECT_EQ(po_status(po), "received");
  EXPECT_EQ(stock(bolt), "2.0|5.0|\n");
  // Two lines were received but only the bolts made a stock movement.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM inventory_adjustments WHERE reference = '" + po + "'"), "1|\n");
  books_agree("PO received in full");
  // The goods went into stock, the freight into other expenses; never the freight into inventory.
  EXPECT_EQ(rows("SELECT a.account_number, l.debit, l.credit FROM journal_entry_lines l "
                 "JOIN journal_entries e ON e.id = l.journal_entry_id JOIN accounts a ON a.id = l.account_id "
                 "WHERE e.source_type = 'po_receipt' ORDER BY l.debit DESC, l.credit, a.account_number"),
            "6900|50.0|0.0|\n1200|10.0|0.0|\n2150|0.0|10.0|\n2150|0.0|50.0|\n");

  // The bill of 60 covers the 10 of goods and the 50 of freight, which clears all that the receipt
  // credited to 2150.
  const std::string bill =
      app.ok("create_vendor_bill", {{"input", {{"vendor_id", vendor}, {"amount", 60}, {"po_id", po}}}})["id"];
  books_agree("PO billed in full in one bill");
  // The check above keeps its trial balance to itself, so a new one is read; the ledger is already
  // up to date.
  const Json tb = app.ok("trial_balance", {{"asOf", "2999-12-31"}});
  EXPECT_EQ(balance(tb, "2150"), 0.0);
  EXPECT_EQ(balance(tb, "2100"), 60.0);

  app.ok("record_bill_payment", {{"input", {{"bill_id", bill}, {"amount", 60}, {"payment_date", "2026-12-15"}}}});
  books_agree("bill paid");
  // The bill has a single payment, so the first entry of its history is the one to reverse.
  const std::string payment = app.ok("get_bill_payment_history", {{"billId", bill}})[0]["id"];
  app.ok("reverse_bill_payment", {{"id", payment}, {"reason", "bank returned it"}});
  books_agree("payment reversed");
  // The reversal restores the status as well as the full amount.
  EXPECT_EQ(rows("SELECT status, balance_due FROM vendor_bills WHERE id = '" + bill + "'"), "open|60.0|\n");
}

TEST_F(BooksFlow, MakeFlowIntoNegativeOutputStockTakesTheReportsOwnCostAndKeepsTheLedgerOnTheStock) {
  const std::string rod = part("Rod", 10, 50);
  const std::string actuator = part("Actuator");
  // Stock from an older version of the program that let the actuator be issued below zero: one unit short at
  // 100.00, with the ledger carrying that negative value.
  app.db().exec("UPDATE parts SET qoh = -1, avg_cost = 100 WHERE id = '" + actuator + "'");
  // The direct update of the part bypassed the ledger, so this entry takes the same 100 out of
  // 1200. Both sides then stand at 10 x 50 - 1 x 100 = 400.
  app.ok("create_manual_je", {{"entryDate", "2026-12-01"},
                              {"description", "Actuator issued below zero"},
                              {"lines",
                               {{{"account_id", "acc-5100"}, {"debit", 100}, {"credit", 0}},
                                {{"account_id", "acc-1200"}, {"debit", 0}, {"credit", 100}}}}});
  books_agree("actuator one short");

  // One rod at 50 goes into each actuator, which gives the unit cost expected below.
  const std::string bom =
      app.ok("create_bom",
             {{"input", {{"output_part_id", actuator}, {"lines", {{{"component_part_id", rod}, {"qty", 1}}}}}}})["id"];
  const std::string wo = app.ok("create_work_order", {{"input", {{"bom_id", bom}, {"qty_to_produce", 2}}}})["id"];
  app.ok("start_work_order", {{"id", wo}});
  app.ok("report_production", {{"woId", wo}, {"goodQty", 2}, {"scrapQty", 0}, {"reworkQty", 0}, {"reason", "Shift 1"}});
  // Two good units at 50.00 each refill the one short and leave one at the report's own cost, never at -96.
  EXPECT_EQ(stock(actuator), "1.0|50.0|\n");
  EXPECT_EQ(stock(rod), "8.0|50.0|\n");
  // Rods fall by 100 while actuators go from -100 to 50, so stock rises from 400 to 450. 1200 must
  // gain 50 as well, although moving 100 from rods to actuators would by itself net to zero.
  books_agree("two actuators reported into negative stock");
}

// Month-end close over two months: documents that become postable after their month was locked (a draft sent, a
// recurring invoice sent, goods and freight received) post on the first open day under their own date; paying
// into a locked month is refused at once. Nothing is left out of the ledger.
TEST_F(BooksFlow, DocumentsMadePostableAfterTheirMonthWasLockedPostOnTheFirstOpenDayAndNoneIsLeftOut) {
  using namespace std::chrono;
  // Dates of documents and entries come from this clock. Noon keeps the calendar day the same in
  // time zones less than twelve hours from UTC.
  PinnedClock clock(sys_days{year{2030} / 9 / 28} + hours(12));
  // The test only moves the clock forward, from 28 September to 6 November.
  auto day = [&](int m, int d) { clock.set(sys_days{year{2030} / m / d} + hours(12)); };
  auto entries = [&](const std::string& source_type) {
    return rows("SELECT entry_date, description FROM journal_entries WHERE source_type = '" + source_type +
                "' ORDER BY entry_number");
  };

  const std::string customer = app.ok("create_customer", {{"input", {{"name", "Acme Tools"}}}})["id"];
  const std::string widget = part("Widget", 10, 20);
  const std::string so = app.ok(
      "create_sales_order",
      {{"input",
        {{"customer_id", customer},
         {"lines", {{{"part_id", widget}, {"description", "Widget"}, {"qty", 2}, {"unit_price", 100}}}}}}})["id"];
  // Drafted while the clock shows 28 September, so it carries a September date when it is sent in
  // October.
  const std::string draft = app.ok("generate_invoice", {{"salesOrderId", so}})["id"];
  app.ok("create_recurring_invoice", {{"input",
                                       {{"customer_id", customer},
                                        {"description", "Monthly support"},
                                        {"interval_days", 30},
                                        {"next_due_date", "2030-10-01"},
                                        {"lines", {{{"description", "Support"}, {"qty", 1}, {"unit_price", 330}}}}}}});
  const std::string vendor = app.ok("create_vendor", {{"input", {{"name", "Steel Co"}}}})["id"];
  const std::string bolt = part("Bolt");
  // Worth 10 x 5 + 25 = 75, the figure the later check of 2150 starts from.
  const std::string po = app.ok("create_native_po",
                                {{"input",
                                  {{"vendor_id", vendor},
                                   {"lines",
                                    {{{"part_id", bolt}, {"qty_ordered", 10}, {"unit_cost", 5}},
                                     {{"description", "Freight in"}, {"qty_ordered", 1}, {"unit_cost", 25}}}}}}})["id"];
  books_agree("28 Sep: a draft invoice and an order with freight");

  day(10, 1);
  // Exactly one, because the clock stands on the due date itself.
  EXPECT_EQ(app.ok("generate_due_invoices").get<int>(), 1);
  // The recurring invoice is the only one without a sales order. Its id is 36 characters long, and
  // cutting there drops the bar and newline that follow it.
  const std::string recurring = rows("SELECT id FROM invoices WHERE sales_order_id IS NULL").substr(0, 36);
  day(10, 5);
  // The lock comes after the draft was made and before it is sent; that order creates the case
  // under test.
  app.ok("set_period_lock", {{"year", 2030}, {"month", 9}, {"lock", true}});

  day(10, 6);
  app.ok("update_invoice", {{"input", {{"id", draft}, {"status", "sent"}}}});
  Json receipt = Json::array();
  const Json order = app.ok("get_native_po_detail", {{"id", po}});
  for (const Json& l : order["lines"]) receipt.push_back({{"line_id", l["id"]}, {"qty", l["qty_ordered"]}});
  app.ok("receive_native_po_lines", {{"poId", po}, {"lines", receipt}});
  books_agree("6 Oct: the September draft sent, goods and freight received");
  const std::string invoice_number = rows("SELECT invoice_number FROM invoices WHERE id = '" + draft + "'");
  // The entry lands on 1 October, the first open day, not on 6 October when the invoice was sent,
  // and its description keeps the original date. The last two characters cut from the number are
  // the bar and the newline. The recurring invoice is still a draft and has no entry yet.
  EXPECT_EQ(entries("invoice"), "2030-10-01|Invoice " + invoice_number.substr(0, invoice_number.size() - 2) +
                                    " (dated 2030-09-28, 2030-09 locked)|\n");
  // The freight is dated with the goods it came with, on the day of the receipt.
  EXPECT_EQ(entries("po_receipt"), "2030-10-06|PO receipt PO-1001|\n2030-10-06|PO receipt PO-1001|\n");

  // Bills 40 of the 75 received, so 35 stays in 2150.
  const std::string bill =
      app.ok("create_vendor_bill", {{"input", {{"vendor_id", vendor}, {"amount", 40}, {"po_id", po}}}})["id"];
  books_agree("6 Oct: part of the order billed");

  day(11, 5);
  app.ok("set_period_lock", {{"year", 2030}, {"month", 10}, {"lock", true}});
  day(11, 6);
  // Dated in October, which is now locked, so it must move to 1 November.
  app.ok("update_invoice", {{"input", {{"id", recurring}, {"status", "sent"}}}});
  // Recorded under the clock's 6 November, an open month, so it goes through.
  app.ok("record_payment", {{"invoiceId", draft}, {"amount", 150}});
  // Paying is posted on the payment's own day: into a locked month it is refused up front, and nothing is paid.
  EXPECT_EQ(
      app.err("record_bill_payment", {{"input", {{"bill_id", bill}, {"amount", 40}, {"payment_date", "2030-10-31"}}}}),
      "Accounting period 2030-10 is locked");
  // The refused payment left the bill open with its full balance.
  EXPECT_EQ(rows("SELECT status, balance_due FROM vendor_bills WHERE id = '" + bill + "'"), "open|40.0|\n");
  books_agree("6 Nov: the October recurring invoice sent, the first invoice partly paid");
  EXPECT_EQ(rows("SELECT entry_date FROM journal_entries WHERE source_id = '" + recurring + "'"), "2030-11-01|\n");

  // Nothing waits: the run lists no document it could not post, and the statements count none.
  const Json run = app.ok("sync_gl");
  EXPECT_FALSE(run.contains("failed")) << run.dump();
  const Json tb = app.ok("trial_balance", {{"asOf", "2030-12-31"}});
  EXPECT_EQ(tb["documents_waiting"], 0);
  EXPECT_EQ(app.ok("balance_sheet", {{"asOf", "2030-12-31"}})["documents_waiting"], 0);
  // Checked entry by entry, because two unbalanced entries can cancel out in the trial balance
  // totals.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM (SELECT journal_entry_id FROM journal_entry_lines GROUP BY journal_entry_id "
                 "HAVING ABS(SUM(debit) - SUM(credit)) >= 0.005)"),
            "0|\n")
      << "every entry balances";
  const double received = number("SELECT SUM(qty_received * unit_cost) FROM native_po_lines");
  // Void bills no longer count against what was received.
  const double billed = number("SELECT SUM(amount) FROM vendor_bills WHERE po_id IS NOT NULL AND status != 'void'");
  // 75 received less 40 billed leaves 35.
  EXPECT_NEAR(balance(tb, "2150"), received - billed, 0.005) << "2150 against received less billed";
  // The first invoice of 200 less the 150 paid, plus the recurring 330, makes 380.
  EXPECT_NEAR(balance(tb, "1100"), 200 - 150 + 330, 0.005);
  std::cout << fmt::format(
      "[books] month end: 1100={:.2f} 4100={:.2f} 2150={:.2f} received={:.2f} billed={:.2f} "
      "6900={:.2f} 1200={:.2f} entries={}\n",
      balance(tb, "1100"), balance(tb, "4100"), balance(tb, "2150"), received, billed, balance(tb, "6900"),
      balance(tb, "1200"), rows("SELECT COUNT(*) FROM journal_entries"));
}

TEST_F(BooksFlow, SampleDataAndTrendDataAreBooksLikeAnyOther) {
  app.ok("seed_full_sample_data");
  books_agree("sample data");
  // Without an overdue invoice the next query would return 0 and prove nothing.
  EXPECT_GT(number("SELECT COUNT(*) FROM invoices WHERE status = 'overdue'"), 0);
  // Looks for each overdue invoice's own journal entry, which the comparison of totals does not
  // do.
  EXPECT_EQ(number("SELECT COUNT(*) FROM invoices i WHERE status = 'overdue' AND NOT EXISTS (SELECT 1 FROM "
                   "journal_entries e WHERE e.source_type = 'invoice' AND e.source_id = i.id)"),
            0);

  // Added on top of the sample data, so the check covers both sets together.
  app.ok("seed_trend_data");
  books_agree("trend data");
  double payments = 0.0;
  for (const Json& month : app.ok("get_monthly_trends", {{"months", 12}}))
    payments += month["payments_received"].get<double>();
  // A lower bound, since the monthly figures add up whatever payments fall in the window, from
  // either set.
  EXPECT_GE(payments, 180800.0);
}

}  // namespace
}  // namespace plixa::test
