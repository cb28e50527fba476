// Vendor bills through the dispatcher: numbering, the ceiling of a bill against its purchase order, refusals
// that leave nothing behind, amounts in cents, the paged and filtered list, and voiding with and without a posted
// entry to mirror.
#include <gtest/gtest.h>

#include <iterator>

#include "core/payables/payables_fixture.h"

namespace plixa::test {
namespace {

// Shared set-up for the bill tests. Commands go through app, while w supplies the orders, payments
// and raw SQL reads that the expectations are built from.
struct VendorBills : ::testing::Test {
  PayablesWorld w;
  // Refers into w, so w has to be declared before it.
  App& app = w.app;

  // Returns the whole reply instead of insisting on success, so a test can compare the error text
  // of a refusal.
  Reply create(const Json& input) { return app.call("create_vendor_bill", {{"input", input}}); }
  // What a refused bill must leave as it was: the bills and the bill counter.
  std::string state() {
    // The counter is part of the text because a number drawn and not given back would leave the
    // bill rows unchanged.
    return w.rows("SELECT id, status, balance_due FROM vendor_bills ORDER BY rowid") +
           w.rows("SELECT next_number FROM number_sequences WHERE entity_type = 'vendor_bill'");
  }
  std::string numbers() { return w.rows("SELECT bill_number FROM vendor_bills ORDER BY rowid"); }
};

// Follows one order through billing, payment, reversal and void, checking after each stage how
// much of the received value can still be claimed.
TEST_F(VendorBills, AnOrderTakesBillsUpToItsUnbilledReceivedValue) {
  const std::string po = w.received_order(10, 12.50);  // 125.00 received

  // 125.006 rounds to 125.01, one cent above the 125.00 received; 125.004 on the next line rounds
  // down to 125.00 and fits exactly.
  EXPECT_EQ(create(w.bill_input(125.006, po)).error, "Bill exceeds the unbilled received value of this PO");
  const Json first = app.ok("create_vendor_bill", {{"input", w.bill_input(125.004, po)}});
  EXPECT_EQ(first["bill_number"], "VB-1001");
  // The order of keys in the reply is part of what callers get, so the first key is checked as
  // well as the values.
  EXPECT_EQ(first.begin().key(), "id");
  EXPECT_EQ(w.bill_row(first["id"]), "open|125.0|125.0|\n");  // stored in cents
  // The first bill claimed the full 125.00, so even one cent more is refused.
  EXPECT_EQ(create(w.bill_input(0.01, po)).error, "Bill exceeds the unbilled received value of this PO");

  // Paying a bill does not free its claim; voiding it does.
  w.pay(first["id"], 125);
  EXPECT_EQ(create(w.bill_input(0.01, po)).error, "Bill exceeds the unbilled received value of this PO");
  // The payment has to be reversed before the void, which refuses a bill with standing payments.
  const std::string pid = w.payment_id(first["id"]);
  app.ok("reverse_bill_payment", {{"id", pid}, {"reason", "entered twice"}});
  app.ok("void_vendor_bill", {{"id", first["id"]}});

  // The void freed 125.00. After this bill of 100.00 there is 25.00 left, so 25.01 fails and 25.00
  // fits.
  w.bill(100, po);
  EXPECT_EQ(create(w.bill_input(25.01, po)).error, "Bill exceeds the unbilled received value of this PO");
  w.bill(25, po);
  // The refusals consumed no number.
  EXPECT_EQ(numbers(), "VB-1001|\nVB-1002|\nVB-1003|\n");

  // The list names the order each bill is against; an expense bill names none.
  w.bill(5);
  const std::string po_number = w.rows("SELECT po_number FROM native_purchase_orders WHERE id = '" + po + "'");
  std::string listed;
  for (const Json& r : app.ok("list_vendor_bills"))
    listed += r["bill_number"].get<std::string>() + " " + r["po_id"].dump() + " " + r["po_number"].dump() + "\n";
  // A row read through w.rows ends in a bar and a line break, so the last two characters are cut
  // off. The quotes match what dump() puts round a string.
  const std::string named = "\"" + po + "\" \"" + po_number.substr(0, po_number.size() - 2) + "\"\n";
  // The voided VB-1001 is still listed and still names its order.
  EXPECT_EQ(listed, "VB-1004 null null\nVB-1003 " + named + "VB-1002 " + named + "VB-1001 " + named);
}

// Several inputs break more than one rule, and the message shows which check answers first. After
// each refusal the bills and the counter must be as they were.
TEST_F(VendorBills, RefusalsComeInOrderAndLeaveNothing) {
  const std::string received = w.received_order(10, 12.50);
  // Nothing is received on this order, so its ceiling is zero and even a bill of 0.01 exceeds it.
  const std::string draft = w.order({PurchasingWorld::line("bolt", 4, 5)});
  const std::string other_vendor = w.received_order(1, 10, "v2");
  // Cancelled with nothing received, which makes it refuse bills outright instead of by its
  // ceiling.
  const std::string cancelled = w.order({PurchasingWorld::line("bolt", 4, 5)});
  app.ok("cancel_native_po", {{"poId", cancelled}});
  // The zero amount with an unknown order shows that the amount is checked before the order is
  // looked up. The unknown vendor is caught by the insert itself, after a bill number was drawn,
  // so that case proves the counter is rolled back.
  struct Case {
    Json input;
    const char* message;
  } cases[] = {
      {w.bill_input(0, "no-such-po"), "Bill amount must be positive"},
      {w.bill_input(-5, received), "Bill amount must be positive"},
      {w.bill_input(0.004, draft), "Bill amount must be positive"},  // no cent to owe
      {w.bill_input(10, "no-such-po"), "Query returned no rows"},
      {w.bill_input(10, other_vendor), "PO must belong to this vendor and not be cancelled"},
      {w.bill_input(10, cancelled), "PO must belong to this vendor and not be cancelled"},
      {w.bill_input(0.01, draft), "Bill exceeds the unbilled received value of this PO"},
      {w.bill_input(10, nullptr, "no-such-vendor"), "FOREIGN KEY constraint failed"},
      {Json{{"vendor_id", "v1"}, {"amount", 10}, {"due_date", "2030-02-30"}},
       "Due date must be a valid YYYY-MM-DD date"},
  };
  const std::string before = state();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input.dump());
    EXPECT_EQ(create(c.input).error, c.message);
    EXPECT_EQ(state(), before);
  }
  // The first accepted bill gets VB-1001, although one of the refused inputs had already reached
  // the numbering step.
  const std::string made = w.bill(10);
  EXPECT_EQ(app.ok("list_vendor_bills")[0]["id"], made);
  EXPECT_EQ(numbers(), "VB-1001|\n");
}

// Four of ten pieces at 3.00 arrive before the cancellation, so the order can be billed up to
// 12.00: 12.01 is refused and 12.00 is taken.
TEST_F(VendorBills, ACancelledOrderStillTakesBillsForWhatItReceived) {
  const std::string po = w.order({PurchasingWorld::line("bolt", 10, 3)});
  app.ok("receive_native_po_lines", {{"poId", po}, {"lines", {{{"line_id", w.line_id(po, 0)}, {"qty", 4}}}}});
  app.ok("cancel_native_po", {{"poId", po}});
  EXPECT_EQ(create(w.bill_input(12.01, po)).error, "Bill exceeds the unbilled received value of this PO");
  w.bill(12, po);
}

TEST_F(VendorBills, ABillIsBornOpenInCentsAndUnposted) {
  // An inactive vendor may still bill; the record may come as an array of its five fields.
  const Json made = app.ok("create_vendor_bill", {{"input", {nullptr, "v2", 33.335, "2030-03-01", "March rent"}}});
  EXPECT_EQ(w.rows("SELECT status, amount, balance_due, due_date, notes, payment_terms, po_id FROM vendor_bills"),
            "open|33.34|33.34|2030-03-01|March rent|<null>|<null>|\n");
  EXPECT_EQ(w.rows("SELECT COUNT(*) FROM journal_entries"), "0|\n");
  // An array one element short is refused while the arguments are read, before any bill check
  // runs. The same goes for an object without an amount.
  EXPECT_EQ(create(Json{nullptr, "v2", 1, nullptr}).error,
            "invalid args `input` for command `create_vendor_bill`: invalid length 4, expected struct "
            "CreateVendorBill with 5 elements");
  EXPECT_EQ(create(Json{{"vendor_id", "v1"}}).error,
            "invalid args `input` for command `create_vendor_bill`: missing field `amount`");

  // The back-posting posts it once, in cents, so paying it off leaves the payable at zero.
  w.pay(made["id"], 33.34);
  // The bill is already paid when the back-posting runs, which shows that a paid bill is posted
  // too.
  app.ok("sync_gl");
  // The posting carries the bill's creation date, so the expected date is read from the row
  // instead of from the clock.
  const std::string created_on = w.rows("SELECT substr(created_at, 1, 10) FROM vendor_bills").substr(0, 10);
  EXPECT_EQ(w.entries("vendor_bill"), created_on + "|Vendor bill VB-1001|" + made["id"].get<std::string>() +
                                          "|\n 6900|33.34|0.00|VB-1001|\n 2100|0.00|33.34|VB-1001|\n");
  // Credits less debits on 2100: 33.34 from the bill against 33.34 from the payment. An unrounded
  // 33.335 would have left half a cent behind.
  EXPECT_EQ(w.rows("SELECT printf('%.6f', SUM(l.credit - l.debit)) FROM journal_entry_lines l "
                   "JOIN accounts a ON a.id = l.account_id WHERE a.account_number = '2100'"),
            "0.000000|\n");
}

// Covers the optional invoice number when given, omitted, null, at the length limit and one
// character above it.
TEST_F(VendorBills, TheVendorsInvoiceNumberIsKeptAndListedWhenGiven) {
  // A null refusal means that the bill must be accepted, and then listed is the value expected
  // back from the list.
  struct Case {
    const char* name;
    Json number;  // absent when discarded
    Json listed;
    const char* refusal;
  } cases[] = {
      {"given", "INV-778/A", "INV-778/A", nullptr},
      {"left out", Json(Json::value_t::discarded), nullptr, nullptr},
      {"null", nullptr, nullptr, nullptr},
      {"at the text limit", std::string(10000, '7'), std::string(10000, '7'), nullptr},
      {"too long", std::string(10001, '7'), nullptr, "Vendor invoice number must be at most 10000 characters"},
  };
  for (const Case& c : cases) {
    Json input = w.bill_input(20);
    // Leaving the key out and sending an explicit null are separate inputs, and both must be
    // listed as null.
    if (!c.number.is_discarded()) input["vendor_invoice_number"] = c.number;
    const std::string before = state();
    const Reply reply = create(input);
    if (c.refusal) {
      EXPECT_EQ(reply.error, c.refusal) << c.name;
      EXPECT_EQ(state(), before) << c.name;
      continue;
    }
    ASSERT_TRUE(reply.ok) << c.name << ": " << reply.error;
    // The cases share one database, and the list puts the latest bill first, so a page of one row
    // holds the bill just created.
    const Json newest = app.ok("list_vendor_bills", {{"limit", 1}})[0];
    EXPECT_EQ(newest["id"], reply.value["id"]) << c.name;
    EXPECT_EQ(newest["vendor_invoice_number"], c.listed) << c.name;
    EXPECT_EQ(std::prev(newest.end()).key(), "vendor_invoice_number") << c.name << ": the new field comes last";
  }
}

// Sets up five bills that differ in vendor, status and due date, then reads them back through
// combinations of filters and paging.
TEST_F(VendorBills, TheListPagesAndFiltersNewestFirst) {
  std::vector<std::string> ids;
  // Amounts run from 10 to 14. Odd values of i go to v2, so VB-1002 and VB-1004 are v2's and the
  // other three are v1's.
  for (int i = 0; i < 5; ++i) ids.push_back(w.bill(10 + i, nullptr, i % 2 ? "v2" : "v1"));
  // Just the newest bill gets a due date, so the first row shows a value and the second a null.
  w.sql("UPDATE vendor_bills SET due_date = '2030-04-01' WHERE id = '" + ids[4] + "'");
  app.ok("void_vendor_bill", {{"id", ids[1]}});

  const Json all = app.ok("list_vendor_bills");
  ASSERT_EQ(all.size(), 5u);
  // Comparing the dumped text checks the order of the fields and the form of the numbers along
  // with the values. created_at is copied from the reply because the test cannot know it
  // beforehand.
  EXPECT_EQ(all[0].dump(), Json({{"id", ids[4]},
                                 {"bill_number", "VB-1005"},
                                 {"vendor_id", "v1"},
                                 {"vendor_name", "Bolt Supply"},
                                 {"status", "open"},
                                 {"amount", 14.0},
                                 {"balance_due", 14.0},
                                 {"due_date", "2030-04-01"},
                                 {"created_at", all[0]["created_at"]},
                                 {"po_id", nullptr},
                                 {"po_number", nullptr},
                                 {"vendor_invoice_number", nullptr}})
                               .dump());
  EXPECT_TRUE(all[1]["due_date"].is_null());

  // Reduces a page to its bill numbers in order, so that one string shows both which rows came
  // back and how they were sorted.
  auto numbers_of = [&](const Json& args) {
    std::string out;
    for (const Json& r : app.ok("list_vendor_bills", args)) out += r["bill_number"].get<std::string>() + " ";
    return out;
  };
  // An empty vendor is still a filter and matches no bill, while a null limit acts as if none were
  // given. A limit of -1 with offset 3 skips the three newest and returns the remaining two, and
  // an offset of -4 starts at the newest.
  struct Case {
    Json args;
    const char* numbers;
  } cases[] = {
      {{{"limit", 2}, {"offset", 2}}, "VB-1003 VB-1002 "},
      {{{"vendorId", "v2"}}, "VB-1004 VB-1002 "},
      {{{"vendorId", ""}}, ""},
      {{{"statusFilter", "void"}}, "VB-1002 "},
      {{{"vendorId", "v1"}, {"statusFilter", "open"}, {"limit", nullptr}}, "VB-1005 VB-1003 VB-1001 "},
      {{{"limit", -1}, {"offset", 3}}, "VB-1002 VB-1001 "},
      {{{"limit", 1}, {"offset", -4}}, "VB-1005 "},
  };
  for (const Case& c : cases) EXPECT_EQ(numbers_of(c.args), c.numbers) << c.args.dump();
  // A fractional limit is refused as an argument of the wrong type instead of being rounded.
  EXPECT_EQ(app.err("list_vendor_bills", {{"limit", 1.5}}),
            "invalid args `limit` for command `list_vendor_bills`: invalid type: floating point `1.5`, expected i64");
}

TEST_F(VendorBills, TheDefaultPageIsTheNewest200AndANegativeLimitReadsThemAll) {
  // Inserts 203 rows directly, one minute apart, so that the highest number is the newest. The
  // default page therefore starts at VB-1203 and leaves out the three oldest rows.
  w.sql(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 203) "
      "INSERT INTO vendor_bills (id, bill_number, vendor_id, amount, balance_due, created_at) "
      "SELECT 'b' || i, 'VB-' || (1000 + i), 'v1', 1, 1, datetime('2030-01-01', '+' || i || ' minutes') FROM n");
  const Json page = app.ok("list_vendor_bills", {{"vendorId", "v1"}});
  EXPECT_EQ(page.size(), 200u);
  EXPECT_EQ(page[0]["bill_number"], "VB-1203");
  EXPECT_EQ(app.ok("list_vendor_bills", {{"vendorId", "v1"}, {"limit", -1}}).size(), 203u);
}

// With no posting to mirror, a void changes the bill alone: the amount stays at 40.0, the balance
// drops to 0.0 and the ledger remains empty.
TEST_F(VendorBills, VoidingANeverPostedBillWritesNoEntry) {
  // Both command names must behave alike. Each pass makes its own bill, since the one before it is
  // already void.
  for (const char* command : {"void_vendor_bill", "void_vendor_bill_with_reversal"}) {
    SCOPED_TRACE(command);
    const std::string id = w.bill(40);
    EXPECT_EQ(app.ok(command, {{"id", id}}), Json(nullptr));
    EXPECT_EQ(w.bill_row(id), "void|40.0|0.0|\n");
    EXPECT_EQ(app.err(command, {{"id", id}}), "Bill is already void");
    EXPECT_EQ(app.err(command, {{"id", "no-such-bill"}}), "Query returned no rows");
  }
  EXPECT_EQ(w.rows("SELECT COUNT(*) FROM journal_entries"), "0|\n");
  // A void bill is never posted afterwards.
  app.ok("sync_gl");
  EXPECT_EQ(w.rows("SELECT COUNT(*) FROM journal_entries"), "0|\n");
}

// Voids one expense bill and one bill against an order, because their debits sit on different
// accounts: 6900 for the first and 2150 for the second.
TEST_F(VendorBills, VoidingAPostedBillMirrorsItsEntryToday) {
  const std::string po = w.received_order(10, 5);
  const std::string expense = w.bill(50);
  const std::string against_po = w.bill(20, po);
  // Posts both bills first; without this there would be no entries to mirror.
  app.ok("sync_gl");
  app.ok("void_vendor_bill_with_reversal", {{"id", expense}});
  app.ok("void_vendor_bill", {{"id", against_po}});
  const std::string today = today_local();
  // Each mirror keeps the line order of the original entry with its sides exchanged, so the credit
  // to 6900 or 2150 comes before the debit to 2100.
  EXPECT_EQ(w.entries("vendor_bill_void"),
            today + "|Vendor bill void|" + expense + "|\n 6900|0.00|50.00|Vendor bill void|\n" +
                " 2100|50.00|0.00|Vendor bill void|\n" + today + "|Vendor bill void|" + against_po +
                "|\n 2150|0.00|20.00|Vendor bill void|\n 2100|20.00|0.00|Vendor bill void|\n");
  EXPECT_EQ(w.bill_row(expense) + w.bill_row(against_po), "void|50.0|0.0|\nvoid|20.0|0.0|\n");
}

// A partly paid and a fully paid bill are both refused, so neither the remaining balance nor the
// paid status gets round the check.
TEST_F(VendorBills, StandingPaymentsMustBeReversedBeforeTheVoid) {
  const std::string part_paid = w.bill(100);
  const std::string paid = w.bill(10);
  w.pay(part_paid, 10);
  w.pay(paid, 10);
  for (const std::string& id : {part_paid, paid}) {
    // The entry count is taken along with the bill row, so a mirror posted before the refusal
    // would show up as well.
    const std::string before = w.bill_row(id) + w.rows("SELECT COUNT(*) FROM journal_entries");
    EXPECT_EQ(app.err("void_vendor_bill_with_reversal", {{"id", id}}),
              "Reverse vendor payments before voiding this bill");
    EXPECT_EQ(w.bill_row(id) + w.rows("SELECT COUNT(*) FROM journal_entries"), before);
  }
  app.ok("reverse_bill_payment", {{"id", w.payment_id(paid)}, {"reason", "wrong bill"}});
  app.ok("void_vendor_bill_with_reversal", {{"id", paid}});
  EXPECT_EQ(w.bill_row(paid), "void|10.0|0.0|\n");
  // Payments and their reversals keep their entries.
  EXPECT_EQ(w.rows("SELECT source_type, COUNT(*) FROM journal_entries GROUP BY source_type ORDER BY 1"),
            "bill_payment|2|\nbill_payment_reversal|1|\n");
}

// The lock is met only through the posting engine, so it stops the void of a posted bill and lets
// that of an unposted bill through.
TEST_F(VendorBills, ALockedMonthStopsOnlyTheVoidThatPosts) {
  const std::string posted = w.bill(50);
  app.ok("sync_gl");
  // Created after the back-posting has run, so this bill has no entry.
  const std::string unposted = w.bill(30);
  const std::string today = today_local();
  w.lock_month(today);
  const std::string before = w.bill_row(posted) + w.rows("SELECT COUNT(*) FROM journal_entries");
  // The message names the year and month of today's date: for 2030-03-01 it would be 2030-03.
  EXPECT_EQ(app.err("void_vendor_bill", {{"id", posted}}),
            "Accounting period " + today.substr(0, 4) + "-" + today.substr(5, 2) + " is locked");
  // The refusal comes before the status update, and neither the bill nor the number of entries may
  // have changed.
  EXPECT_EQ(w.bill_row(posted) + w.rows("SELECT COUNT(*) FROM journal_entries"), before);
  app.ok("void_vendor_bill", {{"id", unposted}});
  EXPECT_EQ(w.bill_row(unposted), "void|30.0|0.0|\n");
}

}  // namespace
}  // namespace plixa::test
