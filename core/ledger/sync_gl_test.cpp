// Back-posting through `sync_gl`: each kind of document gets its one entry on its own day, a second run posts
// nothing, a refused document is reported while the others post, and a database failure leaves nothing behind.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>

#include "core/ledger/sync_gl.h"
#include "core/platform/savepoint.h"
#include "tests/support/pinned_clock.h"
#include "tests/support/query_rows.h"
#include "tests/support/test_support.h"

namespace plixa::test {

namespace {

// A customer, a vendor, a purchase order, and two parts: "p-cls" in class WIDGET (inventory 1300, revenue 4200,
// cos 5200) and "p-plain" in no class.
struct Books {
  // The rows use fixed ids, so one App can take only one Books. The parts and the class must both
  // exist before the assignment that joins them, which is why the SQL runs first.
  explicit Books(App& app) : app(app) {
    app.db().exec(R"sql(
INSERT INTO customers (id, customer_number, name) VALUES ('c1', 'C-1001', 'Acme');
INSERT INTO vendors (id, vendor_code, name) VALUES ('v1', 'V-1001', 'Bolt Supply');
INSERT INTO parts (id, part_number, avg_cost) VALUES ('p-cls', 'CLS-1', 4.0), ('p-plain', 'PLN-1', 2.5);
INSERT INTO native_purchase_orders (id, po_number, vendor_id) VALUES ('po1', 'PO-1001', 'v1');
)sql");
    // The command answers with the id of the new class. It is kept because the assignment below
    // refers to the class by that id and not by its code.
    std::string widget = app.ok("create_product_class", {{"input",
                                                          {{"code", "WIDGET"},
                                                           {"inventory_account", "1300"},
                                                           {"revenue_account", "4200"},
                                                           {"cos_account", "5200"}}}})
                             .get<std::string>();
    app.ok("assign_parts_to_class", {{"partIds", {"p-cls"}}, {"classId", widget}});
  }
  // Tests insert their documents straight into the tables, so a document can exist without a
  // journal entry, which is the state back-posting works on. One call may hold several statements
  // separated by semicolons.
  void sql(const std::string& text) { app.db().exec(text); }
  // Only a reference is held, so the App has to be declared before the Books and outlive it.
  App& app;
};

// Every entry in number order: "date|source_type|source_id|description|" and below it one indented line per
// journal line: "account|debit|credit|memo|".
std::string ledger(App& app) {
  // Amounts are formatted to two decimals in SQL, so the text can be compared exactly. The inner
  // joins leave out an entry that has no lines. Entry numbers such as JE-1001 sort as text, which
  // equals number order only while they all have the same count of digits.
  SQLite::Statement st(app.db(),
                       "SELECT j.entry_number, j.entry_date, j.source_type, j.source_id, j.description, "
                       "a.account_number, printf('%.2f', l.debit), printf('%.2f', l.credit), l.description "
                       "FROM journal_entries j JOIN journal_entry_lines l ON l.journal_entry_id = j.id "
                       "JOIN accounts a ON a.id = l.account_id ORDER BY j.entry_number, l.sort_order");
  std::string out, current;
  while (st.executeStep()) {
    // The query returns one row per journal line, with the entry's columns repeated on each. A
    // change of entry number marks a new entry, so its header is written once, above its first
    // line.
    if (st.getColumn(0).getString() != current) {
      current = st.getColumn(0).getString();
      for (int i = 1; i <= 4; ++i) out += st.getColumn(i).getString() + "|";
      out += "\n";
    }
    out += " ";
    for (int i = 5; i <= 8; ++i) out += st.getColumn(i).getString() + "|";
    out += "\n";
  }
  return out;
}

// Builds the answer of `sync_gl` for a run without failures. The tests compare dumped text, so the
// keys must stand in the order `gl_sync_result_to_json` writes them. `total` is passed separately
// because stock issues count only there: two issues alone give five zeros and a total of 2.
Json counts(uint64_t inv, uint64_t pay, uint64_t bills, uint64_t bill_pay, uint64_t po, uint64_t total, uint64_t mapped,
            uint64_t fallback, Json by_slot = Json::object()) {
  return Json{{"invoices_posted", inv},           {"payments_posted", pay},     {"bills_posted", bills},
              {"bill_payments_posted", bill_pay}, {"po_receipts_posted", po},   {"total_entries_created", total},
              {"class_mapped_lines", mapped},     {"fallback_lines", fallback}, {"fallback_by_slot", by_slot}};
}

// There is no `failed` key here, and the real answer carries one as soon as a document is refused.
// Comparing with this value therefore shows both that nothing was posted and that nothing was
// refused.
const Json kNothing = counts(0, 0, 0, 0, 0, 0, 0, 0);

// `query_rows` ends a value with a bar, as in "3|", and `stoll` stops reading at that first
// character that is not a digit.
long long entry_count(App& app) { return std::stoll(query_rows(app.db(), "SELECT COUNT(*) FROM journal_entries")); }

}  // namespace

// The 60.00 line follows its part's class to 4200, and the 40.00 line of the part without a class
// falls back to 4100. With 8.00 of tax on 2300 the credits reach the 108.00 debited to 1100. The
// 0.004 line rounds to nothing and leaves no trace in the entry.
TEST(SyncGl, InvoiceRevenueIsSplitByProductClassAndAfterASecondRunNothingMore) {
  App app;
  Books b(app);
  b.sql(R"sql(
INSERT INTO invoices (id, invoice_number, customer_id, status, subtotal, tax, total, created_at)
  VALUES ('i1', 'INV-1001', 'c1', 'sent', 100, 8, 108, '2030-02-03T10:00:00Z');
INSERT INTO invoice_lines (id, invoice_id, part_id, line_total) VALUES
  ('l1', 'i1', 'p-cls', 60), ('l2', 'i1', 'p-plain', 40), ('l3', 'i1', NULL, 0.004);
)sql");
  Json first = app.ok("sync_gl");
  // One revenue line was mapped by class and one fell back, and the fallback is listed under the
  // slot "revenue". The receivable and tax lines are not part of this tally.
  EXPECT_EQ(first.dump(), counts(1, 0, 0, 0, 0, 1, 1, 1, {{"revenue", 1}}).dump());
  EXPECT_EQ(ledger(app),
            "2030-02-03|invoice|i1|Invoice INV-1001|\n"
            " 1100|108.00|0.00|INV-1001|\n"
            " 4100|0.00|40.00|INV-1001|\n"
            " 4200|0.00|60.00|INV-1001|\n"
            " 2300|0.00|8.00|INV-1001|\n");
  // The entry of the first run carries the marker invoice and i1, so the pass still reads the
  // invoice as a candidate but skips it before posting.
  EXPECT_EQ(app.ok("sync_gl").dump(), kNothing.dump());
  EXPECT_EQ(entry_count(app), 1);
}

TEST(SyncGl, InvoiceCases) {
  struct Case {
    const char* name;
    const char* rows;      // invoice 'i1' and its lines
    const char* expected;  // the ledger after the run
  };
  // The second case stores a subtotal of 999 to show that it is ignored when there is no tax: the
  // revenue is the total of 90, of which the line explains 80, and the remaining 10 goes to 4100.
  // In the first case the negative total swaps the sides, so 1100 is credited.
  const Case cases[] = {
      {"credit memo without lines: the residue carries the revenue, nothing looked up",
       "INSERT INTO invoices (id, invoice_number, customer_id, status, total, created_at) "
       "VALUES ('i1', 'CM-1', 'c1', 'paid', -50, '2030-02-04 08:00:00');",
       "2030-02-04|invoice|i1|Credit memo CM-1|\n 1100|0.00|50.00|CM-1|\n 4100|50.00|0.00|CM-1|\n"},
      {"no tax: revenue comes from the total, the gap to the lines goes to 4100",
       "INSERT INTO invoices (id, invoice_number, customer_id, status, subtotal, total, created_at) "
       "VALUES ('i1', 'INV-2', 'c1', 'sent', 999, 90, '2030-02-05');"
       "INSERT INTO invoice_lines (id, invoice_id, part_id, line_total) VALUES ('l1', 'i1', 'p-cls', 80);",
       "2030-02-05|invoice|i1|Invoice INV-2|\n 1100|90.00|0.00|INV-2|\n 4100|0.00|10.00|INV-2|\n"
       " 4200|0.00|80.00|INV-2|\n"},
      {"a draft is not posted",
       "INSERT INTO invoices (id, invoice_number, customer_id, status, total, created_at) "
       "VALUES ('i1', 'INV-3', 'c1', 'draft', 10, '2030-02-05');",
       ""},
      {"a total of half a cent is not posted",
       "INSERT INTO invoices (id, invoice_number, customer_id, status, total, created_at) "
       "VALUES ('i1', 'INV-4', 'c1', 'sent', 0.005, '2030-02-05');",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new App for each case lets all of them reuse the id i1 and keeps the entries of one case
    // out of the text expected by the next.
    App app;
    Books b(app);
    b.sql(c.rows);
    app.ok("sync_gl");
    EXPECT_EQ(ledger(app), c.expected);
  }
}

// Payments are selected whatever the status of their invoice, so the two on a draft invoice post
// while the invoice itself does not. The void bill and the bill of zero are left out by the query
// of the bill pass.
TEST(SyncGl, PaymentsAndBillsPostOnTheirOwnDays) {
  App app;
  Books b(app);
  b.sql(R"sql(
INSERT INTO invoices (id, invoice_number, customer_id, status, total, created_at)
  VALUES ('i1', 'INV-1', 'c1', 'draft', 100, '2030-01-10');
INSERT INTO invoice_payments (id, invoice_id, amount, payment_date) VALUES
  ('ip1', 'i1', 30, '2030-01-12'), ('ip2', 'i1', -20, '2030-01-13'), ('ip3', 'i1', 0.004, '2030-01-14');
INSERT INTO vendor_bills (id, bill_number, vendor_id, status, amount, created_at, po_id) VALUES
  ('b1', 'VB-1', 'v1', 'open', 12.346, '2030-01-15 09:00:00', 'po1'),
  ('b2', 'VB-2', 'v1', 'paid', 40, '2030-01-16', NULL),
  ('b3', 'VB-3', 'v1', 'void', 40, '2030-01-16', NULL),
  ('b4', 'VB-4', 'v1', 'open', 0, '2030-01-16', NULL);
INSERT INTO vendor_bill_payments (id, bill_id, amount, payment_date) VALUES ('bp1', 'b2', 40, '2030-01-20');
)sql");
  // Two payments, two bills and one bill payment make the total of 5. The payment of 0.004 is read
  // as a candidate, but its posting writes no entry, so it is neither counted nor listed as
  // failed.
  EXPECT_EQ(app.ok("sync_gl").dump(), counts(0, 2, 2, 1, 0, 5, 0, 0).dump());
  // The negative payment is booked as a credit with the sides swapped and a positive amount. Bill
  // b1 belongs to a purchase order and debits 2150, with 12.346 rounded to 12.35, while b2 has no
  // order and debits 6900.
  EXPECT_EQ(ledger(app),
            "2030-01-12|invoice_payment|ip1|Payment on INV-1|\n 1010|30.00|0.00|INV-1|\n 1100|0.00|30.00|INV-1|\n"
            "2030-01-13|invoice_payment|ip2|Credit applied on INV-1|\n 1010|0.00|20.00|INV-1|\n"
            " 1100|20.00|0.00|INV-1|\n"
            "2030-01-15|vendor_bill|b1|Vendor bill VB-1|\n 2150|12.35|0.00|VB-1|\n 2100|0.00|12.35|VB-1|\n"
            "2030-01-16|vendor_bill|b2|Vendor bill VB-2|\n 6900|40.00|0.00|VB-2|\n 2100|0.00|40.00|VB-2|\n"
            "2030-01-20|bill_payment|bp1|Payment on VB-2|\n 2100|40.00|0.00|VB-2|\n 1010|0.00|40.00|VB-2|\n");
  // The payment of 0.004 still has no entry and is tried again in this run, with the same empty
  // outcome.
  EXPECT_EQ(app.ok("sync_gl").dump(), kNothing.dump());
}

// A bill payment reversed before the back-posting reached it is no live payment: with no entry it posts
// nothing, and the bill's own entry still posts.
TEST(SyncGl, AReversedBillPaymentWithoutAnEntryPostsNothing) {
  App app;
  Books b(app);
  b.sql(R"sql(
INSERT INTO vendor_bills (id, bill_number, vendor_id, status, amount, created_at) VALUES
  ('b1', 'VB-1', 'v1', 'open', 40, '2030-01-16');
INSERT INTO vendor_bill_payments (id, bill_id, amount, payment_date, reversed_at, reversal_reason) VALUES
  ('bp1', 'b1', 40, '2030-01-20', '2030-01-21 10:00:00', 'Bounced'),
  ('bp2', 'b1', 15, '2030-01-22', NULL, NULL);
)sql");
  // The query takes only payments whose `reversed_at` is null, so bp1 never becomes a candidate
  // and is not reported as failed either. The bill and bp2 make the total of 2.
  EXPECT_EQ(app.ok("sync_gl").dump(), counts(0, 0, 1, 1, 0, 2, 0, 0).dump());
  EXPECT_EQ(ledger(app),
            "2030-01-16|vendor_bill|b1|Vendor bill VB-1|\n 6900|40.00|0.00|VB-1|\n 2100|0.00|40.00|VB-1|\n"
            "2030-01-22|bill_payment|bp2|Payment on VB-1|\n 2100|15.00|0.00|VB-1|\n 1010|0.00|15.00|VB-1|\n");
  EXPECT_EQ(app.ok("sync_gl").dump(), kNothing.dump());
}

// Receipts are the one pass that does not skip a document with an entry. Each received line is
// read on every run, and its value, quantity received times unit cost, is compared with what 2150
// already holds for it.
TEST(SyncGl, PurchaseReceiptPostsTheGrowthOfItsValueOnTheDayOfTheReceipt) {
  App app;
  Books b(app);
  // Ordered on 1 March, 10 received on 10 March.
  b.sql(R"sql(
INSERT INTO native_po_lines (id, po_id, part_id, qty_ordered, qty_received, unit_cost, created_at)
  VALUES ('pl1', 'po1', 'p-plain', 20, 10, 5, '2030-03-01 08:00:00'),
         ('pl2', 'po1', NULL, 1, 1, 7.5, '2030-03-02 08:00:00');
INSERT INTO inventory_adjustments (id, part_id, adj_type, qty_delta, unit_cost, reason, reference, created_at)
  VALUES ('r1', 'p-plain', 'receipt', 10, 5, 'PO receipt', 'po1', '2030-03-10 14:00:00');
)sql");
  // The line without a part (freight) is an expense, not stock: no inventory account is chosen for it. It was
  // received with the goods and is dated with them, not on the day it was ordered.
  EXPECT_EQ(app.ok("sync_gl").dump(), counts(0, 0, 0, 0, 2, 2, 0, 1, {{"inventory", 1}}).dump());
  // 4 more on 20 March: only the growth, tagged with the value reached.
  b.sql(R"sql(
UPDATE native_po_lines SET qty_received = 14 WHERE id = 'pl1';
INSERT INTO inventory_adjustments (id, part_id, adj_type, qty_delta, unit_cost, reason, reference, created_at)
  VALUES ('r2', 'p-plain', 'receipt', 4, 5, 'PO receipt', 'po1', '2030-03-20 14:00:00');
)sql");
  // The line is now worth 14 x 5 = 70.00 and 50.00 is already posted, so 20.00 is added. Line pl2
  // is read again too, but its value has not grown, so it writes nothing and the count is 1.
  EXPECT_EQ(app.ok("sync_gl").dump(), counts(0, 0, 0, 0, 1, 1, 0, 1, {{"inventory", 1}}).dump());
  EXPECT_EQ(ledger(app),
            "2030-03-10|po_receipt|pl1@50.00|PO receipt PO-1001|\n 1200|50.00|0.00|PO-1001|\n"
            " 2150|0.00|50.00|PO-1001|\n"
            "2030-03-10|po_receipt|pl2@7.50|PO receipt PO-1001|\n 6900|7.50|0.00|PO-1001|\n"
            " 2150|0.00|7.50|PO-1001|\n"
            "2030-03-20|po_receipt|pl1@70.00|PO receipt PO-1001|\n 1200|20.00|0.00|PO-1001|\n"
            " 2150|0.00|20.00|PO-1001|\n");

  // A downward correction that left 2150 holding more than the line's value: nothing negative is posted.
  b.sql("UPDATE native_po_lines SET qty_received = 12 WHERE id = 'pl1'");
  // The line is now worth 12 x 5 = 60.00 against the 70.00 held. It is neither posted nor listed
  // as a failure.
  EXPECT_EQ(app.ok("sync_gl").dump(), kNothing.dump());
  EXPECT_EQ(entry_count(app), 3);
}

// Four rows test the selection: a1 has no cost of its own and takes the part's average, a2 has a
// reference that is no production report, a3 refers to report pr1 and is left to it, and a4 is a
// receipt. A null reference matches no report, so a1 stays a candidate.
TEST(SyncGl, StockIssuesAtTheirCostExceptThoseOfProductionAndThoseAlreadyPosted) {
  App app;
  Books b(app);
  b.sql(R"sql(
UPDATE parts SET qoh = 100;
INSERT INTO boms (id, bom_number, output_part_id) VALUES ('bom1', 'BOM-1', 'p-cls');
INSERT INTO work_orders (id, wo_number, bom_id, output_part_id) VALUES ('wo1', 'WO-1', 'bom1', 'p-cls');
INSERT INTO production_reports (id, wo_id, good_qty, scrap_qty, material_cost, reason)
  VALUES ('pr1', 'wo1', 1, 0, 5, 'run');
INSERT INTO inventory_adjustments (id, part_id, adj_type, qty_delta, unit_cost, reference, created_at) VALUES
  ('a1', 'p-plain', 'issue', -3, NULL, NULL, '2030-04-02 10:00:00'),
  ('a2', 'p-cls', 'issue', -2, 1.5, 'so-line-9', '2030-04-03 10:00:00'),
  ('a3', 'p-plain', 'issue', -4, 1, 'pr1', '2030-04-04 10:00:00'),
  ('a4', 'p-plain', 'receipt', 4, 1, NULL, '2030-04-04 10:00:00');
)sql");
  // A manual issue posts its own entry when it is made.
  app.ok("create_adjustment", {{"input", {{"part_id", "p-plain"}, {"adj_type", "issue"}, {"qty_delta", -1}}}});
  // The run below has to meet an issue that already has its entry. If the command had written
  // none, the later counts would not show that a posted issue is skipped, so the test stops here.
  ASSERT_EQ(entry_count(app), 1);

  // Only a1 and a2 are posted, and they appear in the total alone. Each picks a cost-of-sales and
  // an inventory account: both by class for a2, both by fallback for a1.
  EXPECT_EQ(app.ok("sync_gl").dump(), counts(0, 0, 0, 0, 0, 2, 2, 2, {{"cos", 1}, {"inventory", 1}}).dump());
  std::string posted = ledger(app);
  // Three issued at the average cost of 2.50 make 7.50. The text also holds the entry of the
  // manual issue, so the test looks for the expected parts instead of comparing the whole.
  EXPECT_NE(posted.find("2030-04-02|inv_issue|a1|Inventory issue PLN-1|\n 5100|7.50|0.00|PLN-1|\n"
                        " 1200|0.00|7.50|PLN-1|\n"),
            std::string::npos)
      << posted;
  EXPECT_NE(posted.find("2030-04-03|inv_issue|a2|Inventory issue CLS-1|\n 5200|3.00|0.00|CLS-1|\n"
                        " 1300|0.00|3.00|CLS-1|\n"),
            std::string::npos)
      << posted;
  // One entry from the manual issue and two from the run.
  EXPECT_EQ(entry_count(app), 3);
}

TEST(SyncGl, ADocumentTheLedgerRefusesIsReportedAndTheOthersArePosted) {
  // Late January: the month after the locked one has not begun, so the locked invoice has no open day to go to.
  PinnedClock clock(std::chrono::sys_days{std::chrono::year{2030} / 1 / 25} + std::chrono::hours(12));
  App app;
  Books b(app);
  // The lock is set before the rows are inserted, and only January is locked, so the documents
  // dated in February keep an open day of their own.
  app.ok("set_period_lock", {{"year", 2030}, {"month", 1}, {"lock", true}});
  b.sql(R"sql(
INSERT INTO invoices (id, invoice_number, customer_id, status, subtotal, tax, total, created_at) VALUES
  ('i-locked', 'INV-1', 'c1', 'sent', 10, 0, 10, '2030-01-20'),
  ('i-ok', 'INV-2', 'c1', 'sent', 10, 0, 10, '2030-02-20'),
  ('i-disc', 'INV-3', 'c1', 'sent', 90, 0, 90, '2030-02-21');
INSERT INTO invoice_lines (id, invoice_id, part_id, line_total) VALUES
  ('d1', 'i-disc', 'p-cls', 100), ('d2', 'i-disc', NULL, -10);
INSERT INTO vendor_bills (id, bill_number, vendor_id, status, amount, created_at) VALUES
  ('b1', 'VB-1', 'v1', 'open', 25, '2030-02-22');
INSERT INTO vendor_bill_payments (id, bill_id, amount, payment_date) VALUES
  ('bp0', 'b1', 0, '2030-02-23'), ('bp1', 'b1', 25, '2030-02-24');
)sql");
  // Posted are i-ok, i-disc, b1 and bp1. The tally of one mapped and one fallback line comes from
  // i-disc alone, since i-ok has no lines to look up accounts for.
  Json expected = counts(2, 0, 1, 1, 0, 4, 1, 1, {{"revenue", 1}});
  // The invoice stands before the bill payment because the invoice pass runs first. Payment bp0
  // gets as far as the ledger because its query, unlike that of the bills, does not filter on the
  // amount, and the ledger then refuses a line of zero.
  expected["failed"] = Json::array({Json{{"source_type", "invoice"},
                                         {"source_id", "i-locked"},
                                         {"number", "INV-1"},
                                         {"error", "Accounting period 2030-01 is locked"}},
                                    Json{{"source_type", "bill_payment"},
                                         {"source_id", "bp0"},
                                         {"number", "VB-1"},
                                         {"error", "Line 1: must have a non-zero debit or credit"}}});
  // Candidates come in the table's own order; the failures follow it.
  EXPECT_EQ(app.ok("sync_gl").dump(), expected.dump());
  // The locked invoice was tried first, yet i-ok has the first number, JE-1001. A refused document
  // is rolled back to its own savepoint and leaves no gap in the numbering.
  EXPECT_EQ(query_rows(app.db(), "SELECT entry_number, source_id FROM journal_entries ORDER BY entry_number"),
            "JE-1001|i-ok|\nJE-1002|i-disc|\nJE-1003|b1|\nJE-1004|bp1|\n");
  // The discount line reduces revenue: a debit on its account, and the entry balances.
  EXPECT_EQ(query_rows(app.db(),
                       "SELECT a.account_number, printf('%.2f', l.debit), printf('%.2f', l.credit) "
                       "FROM journal_entry_lines l JOIN journal_entries j ON j.id = l.journal_entry_id "
                       "JOIN accounts a ON a.id = l.account_id WHERE j.source_id = 'i-disc' ORDER BY a.account_number"),
            "1100|90.00|0.00|\n4100|10.00|0.00|\n4200|0.00|100.00|\n");

  // Still refused on the next run, nothing posted twice; once the month opens, the invoice posts.
  Json again = app.ok("sync_gl");
  EXPECT_EQ(again["total_entries_created"], 0);
  // The locked invoice and the zero payment have no entry, so each run tries them again and lists
  // them again.
  EXPECT_EQ(again["failed"].size(), 2u);
  app.ok("set_period_lock", {{"year", 2030}, {"month", 1}, {"lock", false}});
  Json opened = app.ok("sync_gl");
  EXPECT_EQ(opened["invoices_posted"], 1);
  // What remains is bp0, whose refusal does not depend on the period.
  EXPECT_EQ(opened["failed"].size(), 1u);
  EXPECT_EQ(entry_count(app), 5);
}

TEST(SyncGl, ACreditMemoLineAgainstTheMemoCreditsItsRevenueAccount) {
  App app;
  Books b(app);
  // A return of 50.00 of a class-mapped part, less a 10.00 restocking fee on its own line.
  b.sql(R"sql(
INSERT INTO invoices (id, invoice_number, customer_id, status, subtotal, tax, total, created_at) VALUES
  ('cm', 'CM-2', 'c1', 'sent', -40, 0, -40, '2030-03-05');
INSERT INTO invoice_lines (id, invoice_id, part_id, line_total) VALUES ('r1', 'cm', 'p-cls', -50), ('r2', 'cm', NULL, 10);
)sql");
  EXPECT_EQ(app.ok("sync_gl")["invoices_posted"], 1);
  // A negative line of a memo is debited and a positive one credited: 50.00 on 4200 against 10.00
  // on 4100. The total of -40 credits 1100 with 40.00, so both sides come to 50.00.
  EXPECT_EQ(query_rows(app.db(),
                       "SELECT a.account_number, printf('%.2f', l.debit), printf('%.2f', l.credit) "
                       "FROM journal_entry_lines l JOIN accounts a ON a.id = l.account_id ORDER BY a.account_number"),
            "1100|0.00|40.00|\n4100|0.00|10.00|\n4200|50.00|0.00|\n");
}

// The only document is a bill, whose entry would not touch account 2300. The run still ends,
// because all system accounts are resolved before the first pass reads anything.
TEST(SyncGl, AMissingSystemAccountEndsTheRunBeforeAnyDocument) {
  App app;
  Books b(app);
  b.sql(R"sql(
INSERT INTO vendor_bills (id, bill_number, vendor_id, status, amount, created_at) VALUES
  ('b1', 'VB-1', 'v1', 'open', 25, '2030-02-22');
UPDATE accounts SET is_active = 0 WHERE account_number = '2300';
)sql");
  EXPECT_EQ(app.err("sync_gl"), "System account 2300 not found \u2014 chart of accounts may need setup");
  EXPECT_EQ(entry_count(app), 0);
}

// Refuses every read of journal_entries.source_type, as a damaged or locked database would fail the query.
int deny_source_reads(void*, int action, const char* table, const char* column, const char*, const char*) {
  // SQLite calls this for each access while it compiles a statement, and a denial makes the
  // compilation fail. Table and column can be null for other actions, so they are tested before
  // the comparison. Only this one column is refused, so the other reads of the run still work.
  if (action == SQLITE_READ && table && column && std::strcmp(table, "journal_entries") == 0 &&
      std::strcmp(column, "source_type") == 0)
    return SQLITE_DENY;
  return SQLITE_OK;
}

// The check for an existing entry runs outside the part of the pass that turns refusals into
// `failed` items. Its failure must end the run, for if it were taken as "no entry yet", i1 and b1
// would be posted a second time.
TEST(SyncGl, AFailedAlreadyPostedCheckIsAnErrorAndPostsNothing) {
  App app;
  Books b(app);
  b.sql(R"sql(
INSERT INTO invoices (id, invoice_number, customer_id, status, total, created_at) VALUES
  ('i1', 'INV-1', 'c1', 'sent', 10, '2030-02-20');
INSERT INTO vendor_bills (id, bill_number, vendor_id, status, amount, created_at) VALUES
  ('b1', 'VB-1', 'v1', 'open', 25, '2030-02-22');
)sql");
  app.ok("sync_gl");
  ASSERT_EQ(entry_count(app), 2);
  b.sql(
      "INSERT INTO vendor_bills (id, bill_number, vendor_id, status, amount, created_at) "
      "VALUES ('b2', 'VB-2', 'v1', 'open', 5, '2030-02-23')");

  // The authorizer belongs to the connection, which the App keeps using, so it is removed again
  // before any count or further run.
  sqlite3_set_authorizer(app.db().getHandle(), deny_source_reads, nullptr);
  std::string error = app.err("sync_gl");
  sqlite3_set_authorizer(app.db().getHandle(), nullptr, nullptr);
  EXPECT_EQ(error, "access to journal_entries.source_type is prohibited");
  EXPECT_EQ(entry_count(app), 2);
  // A nonzero value means that no transaction is open, so the failed run left no savepoint behind
  // on the connection.
  EXPECT_NE(sqlite3_get_autocommit(app.db().getHandle()), 0);

  // The same connection is usable again, and only b2, which had no entry before the failure, is
  // posted.
  EXPECT_EQ(app.ok("sync_gl")["bills_posted"], 1);
  EXPECT_EQ(entry_count(app), 3);
}

TEST(SyncGl, InsideACallersSavepointItsEntriesGoWhenTheCallerRollsBack) {
  App app;
  Books b(app);
  b.sql(
      "INSERT INTO vendor_bills (id, bill_number, vendor_id, status, amount, created_at) "
      "VALUES ('b1', 'VB-1', 'v1', 'open', 25, '2030-02-22')");
  {
    // This guard is never committed, so the end of the block rolls back to it. The run's own
    // savepoint was committed by then, but it is nested in this one and its entries go as well.
    SavepointGuard caller(app.db());
    EXPECT_EQ(post_unposted_to_gl(app.db()).bills_posted, 1u);
    EXPECT_EQ(entry_count(app), 1);
  }
  EXPECT_EQ(entry_count(app), 0);
  // The counter for entry numbers is a row in the same database, so the rollback returns it too,
  // and the next entry would again be 1001.
  EXPECT_EQ(query_rows(app.db(), "SELECT next_number FROM number_sequences WHERE entity_type = 'journal_entry'"),
            "1001|\n");
}

// A document whose month is locked posts on the first day of the next open month, up to today, under its own
// date in the description; with no open day up to today it waits, and the statements count it.
TEST(SyncGl, ADocumentOfALockedMonthPostsOnTheFirstOpenDayUpToTodayElseWaits) {
  PinnedClock clock(std::chrono::sys_days{std::chrono::year{2030} / 3 / 15} + std::chrono::hours(12));
  App app;
  Books b(app);
  for (int month : {1, 2}) app.ok("set_period_lock", {{"year", 2030}, {"month", month}, {"lock", true}});
  b.sql(R"sql(
INSERT INTO invoices (id, invoice_number, customer_id, status, subtotal, tax, total, created_at) VALUES
  ('i-jan', 'INV-1', 'c1', 'sent', 10, 0, 10, '2030-01-20 09:00:00');
INSERT INTO invoice_payments (id, invoice_id, amount, payment_date) VALUES ('ip1', 'i-jan', 4, '2030-02-27');
INSERT INTO vendor_bills (id, bill_number, vendor_id, status, amount, created_at) VALUES
  ('b1', 'VB-1', 'v1', 'open', 25, '2030-02-22 10:00:00');
INSERT INTO inventory_adjustments (id, part_id, adj_type, qty_delta, unit_cost, reason, created_at)
  VALUES ('a1', 'p-plain', 'issue', -2, 2.5, 'Used', '2030-02-05 10:00:00');
)sql");
  // The count covers documents a run would post as well as those it would refuse, so all four are
  // waiting here although each has an open day to go to.
  EXPECT_EQ(app.ok("trial_balance", {{"asOf", "2030-12-31"}})["documents_waiting"], 4);
  app.ok("sync_gl");
  // January and February are both locked, so every document lands on 1 March, whichever of the two
  // months it is dated in. The description keeps its own date and month.
  EXPECT_EQ(ledger(app),
            "2030-03-01|invoice|i-jan|Invoice INV-1 (dated 2030-01-20, 2030-01 locked)|\n"
            " 1100|10.00|0.00|INV-1|\n 4100|0.00|10.00|INV-1|\n"
            "2030-03-01|invoice_payment|ip1|Payment on INV-1 (dated 2030-02-27, 2030-02 locked)|\n"
            " 1010|4.00|0.00|INV-1|\n 1100|0.00|4.00|INV-1|\n"
            "2030-03-01|vendor_bill|b1|Vendor bill VB-1 (dated 2030-02-22, 2030-02 locked)|\n"
            " 6900|25.00|0.00|VB-1|\n 2100|0.00|25.00|VB-1|\n"
            "2030-03-01|inv_issue|a1|Inventory issue PLN-1 (dated 2030-02-05, 2030-02 locked)|\n"
            " 5100|5.00|0.00|PLN-1|\n 1200|0.00|5.00|PLN-1|\n");
  EXPECT_EQ(app.ok("balance_sheet", {{"asOf", "2030-12-31"}})["documents_waiting"], 0);

  // March locked as well: the next open day would be after today, so a February bill waits under its own month.
  app.ok("set_period_lock", {{"year", 2030}, {"month", 3}, {"lock", true}});
  b.sql(
      "INSERT INTO vendor_bills (id, bill_number, vendor_id, status, amount, created_at) VALUES "
      "('b2', 'VB-2', 'v1', 'open', 30, '2030-02-23 10:00:00')");
  // With March locked the next open day is 1 April, which is after the pinned 15 March. The
  // message names February, the bill's own month, and not the last month that was tried.
  Json run = app.ok("sync_gl");
  EXPECT_EQ(run["total_entries_created"], 0);
  EXPECT_EQ(run["failed"].dump(), R"([{"source_type":"vendor_bill","source_id":"b2","number":"VB-2",)"
                                  R"("error":"Accounting period 2030-02 is locked"}])");
  // Here the 1 comes from the refused bill, as a run would create no entry at all.
  EXPECT_EQ(app.ok("trial_balance", {{"asOf", "2030-12-31"}})["documents_waiting"], 1);
  EXPECT_EQ(app.ok("balance_sheet", {{"asOf", "2030-12-31"}})["documents_waiting"], 1);
  // The statements only looked: nothing was written, no entry number used up.
  EXPECT_EQ(entry_count(app), 4);
  // On 2 April the first open day, 1 April, is no longer in the future, so the same bill can post
  // without any lock being lifted.
  clock.set(std::chrono::sys_days{std::chrono::year{2030} / 4 / 2} + std::chrono::hours(12));
  EXPECT_EQ(app.ok("sync_gl")["bills_posted"], 1);
  // Four entries came before this one, so JE-1005 shows that neither the refused attempt nor the
  // trial runs behind the statements used up a number.
  EXPECT_EQ(query_rows(app.db(),
                       "SELECT entry_number, entry_date, description FROM journal_entries "
                       "WHERE source_id = 'b2'"),
            "JE-1005|2030-04-01|Vendor bill VB-2 (dated 2030-02-23, 2030-02 locked)|\n");
  EXPECT_EQ(app.ok("trial_balance", {{"asOf", "2030-12-31"}})["documents_waiting"], 0);
}

// A receipt of lines without a part moves no stock; such a line is dated on the day its order was received.
TEST(SyncGl, AFreightOnlyReceiptIsDatedOnTheDayTheOrderWasReceived) {
  App app;
  Books b(app);
  b.sql(R"sql(
UPDATE native_purchase_orders SET updated_at = '2030-05-06 11:00:00' WHERE id = 'po1';
INSERT INTO native_po_lines (id, po_id, part_id, qty_ordered, qty_received, unit_cost, created_at)
  VALUES ('pl1', 'po1', NULL, 1, 1, 25, '2030-04-28 08:00:00');
)sql");
  // No stock adjustment refers to po1, so there is no receipt to take the day from. The entry
  // takes the day the order was last updated, 6 May, and not 28 April, when the line was created.
  app.ok("sync_gl");
  EXPECT_EQ(ledger(app),
            "2030-05-06|po_receipt|pl1@25.00|PO receipt PO-1001|\n 6900|25.00|0.00|PO-1001|\n"
            " 2150|0.00|25.00|PO-1001|\n");
}

}  // namespace plixa::test
