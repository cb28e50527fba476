// Invoices through the dispatcher: generation from an order (terms to due date, one invoice per order, every line
// or none), edits and their status rules, voids that mirror what the back-posting posted, lists and details.
#include <gtest/gtest.h>

#include "core/access/users_fixture.h"
#include "core/sales/sales_fixture.h"
#include "tests/support/local_time.h"

namespace plixa::test {

namespace {

// The arguments of one list_invoices call and the invoice numbers it gives, in order.
struct ListCase {
  Json args;
  const char* expected;
};

// 23:30 on June 14 in a zone five hours behind UTC: already June 15 in UTC, the day due dates count from.
class Invoices : public ::testing::Test {
 protected:
  Invoices() : b(app) {}

  // An order of the customer with lines 2 × 50 (part p1) and 1 × 7, taxed at 8.25 %: 107 + 8.83.
  std::string order(const std::string& customer = "c-plain") {
    // The tax is 107 × 0.0825 = 8.8275, stored as 8.83, which makes the total of 115.83 that the
    // tests below expect. The lines get positions 0 and 1.
    return b.order(customer, {line(2, 50, {{"part_id", "p1"}}), line(1, 7)}, {{"tax_rate_id", "tr-825"}});
  }
  // `extra` is merged over the order id, so a test can add a due date to the call.
  Json generate(const std::string& order_id, Json extra = Json::object()) {
    Json args{{"salesOrderId", order_id}};
    args.update(extra);
    return app.ok("generate_invoice", args);
  }
  // The numbers of the invoices list_invoices gives for `args`, in its order.
  std::string numbers(const Json& args) {
    // Each number is followed by a space, so expected texts end in one and an empty list is "".
    std::string out;
    for (const Json& i : app.ok("list_invoices", args)) out += i["invoice_number"].get<std::string>() + " ";
    return out;
  }
  // rows() ends each value with "|" and each row with a line break, so a counter that has not been
  // used yet reads "1001|\n".
  std::string counter() { return b.rows("SELECT next_number FROM number_sequences WHERE entity_type = 'invoice'"); }

  // Members are built in the order they are declared: zone and clock come first so that the app
  // already starts under them, and the book comes last because it is constructed from the app.
  LocalZone zone{"EST5"};
  // This is 04:30 UTC on June 15; five hours less gives 23:30 on June 14 locally. A due date
  // counted from the local day would come out one day early in each case.
  PinnedClock clock{std::chrono::sys_days{std::chrono::year{2030} / 6 / 15} + std::chrono::hours(4) +
                    std::chrono::minutes(30)};
  App app;
  SalesBook b;
};

}  // namespace

TEST_F(Invoices, TheDueDateFollowsTheCustomersTermsFromTodayInUtc) {
  // Fifteen days lead from June 15 to June 30, so 30 days give July 15 and 45 give July 30. Texts
  // that do not parse also land on July 15, yet they are stored exactly as the customer has them;
  // only missing terms are replaced by "Net 30".
  struct Case {
    Json terms;  // null: no terms stored
    const char* due;
    const char* stored;
  } cases[] = {
      {"Net 45", "2030-07-30", "Net 45"},
      {"Net  60 ", "2030-08-14", "Net  60 "},
      {"Net +7", "2030-06-22", "Net +7"},
      {"Net 030", "2030-07-15", "Net 030"},
      {"Net -5", "2030-06-10", "Net -5"},
      {"Net 45 days", "2030-07-15", "Net 45 days"},
      {"net 45", "2030-07-15", "net 45"},
      {"NET 15", "2030-07-15", "NET 15"},
      {"Net", "2030-07-15", "Net"},
      {"COD", "2030-06-15", "COD"},
      {"cod", "2030-07-15", "cod"},
      {"Due on Receipt", "2030-06-15", "Due on Receipt"},
      {"Due on receipt", "2030-07-15", "Due on receipt"},
      {"1% 10 Net 30", "2030-07-15", "1% 10 Net 30"},
      {"", "2030-07-15", ""},
      {nullptr, "2030-07-15", "Net 30"},
      {"Net 99999999999999999999", "2030-07-15", "Net 99999999999999999999"},  // beyond 64 bits: 30 days
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.terms.dump());
    SQLite::Statement st(app.db(), "UPDATE customers SET terms = ?1 WHERE id = 'c-plain'");
    // Bind without a value stores NULL, which is a different case from the empty text above it:
    // NULL records "Net 30" on the invoice, the empty text stays empty.
    if (c.terms.is_null())
      st.bind(1);
    else
      st.bind(1, c.terms.get<std::string>());
    st.exec();
    // A fresh order for each case, since a second call for the same order would return the earlier
    // invoice with its old due date.
    std::string id = generate(order())["id"];
    EXPECT_EQ(b.rows("SELECT due_date, payment_terms FROM invoices WHERE id = '" + id + "'"),
              std::string(c.due) + "|" + c.stored + "|\n");
  }
}

TEST_F(Invoices, TermsThatPutTheDueDateOutOfRangeAreRefusedAndNothingIsWritten) {
  // All four fit in 64 bits, so they parse as real counts and do not fall back to 30 days. The
  // last two are the ends of the range; adding them to a date without a bound on the count would
  // overflow.
  for (const char* terms : {"Net 999999", "Net -999999", "Net 9223372036854775807", "Net -9223372036854775808"}) {
    SQLite::Statement st(app.db(), "UPDATE customers SET terms = ?1 WHERE id = 'c-plain'");
    st.bind(1, terms);
    st.exec();
    // Taken before the refused call, to show that the refusal uses up no invoice number.
    const std::string before = counter();
    EXPECT_EQ(app.err("generate_invoice", {{"salesOrderId", order()}}),
              std::string("Payment terms \"") + terms + "\" give a due date out of range");
    EXPECT_EQ(counter(), before);
  }
  EXPECT_EQ(b.rows("SELECT COUNT(*) FROM invoices"), "0|\n");
  // A due date sent with the call must be a real date; it is stored as sent, and the terms text is still recorded.
  EXPECT_EQ(app.err("generate_invoice", {{"salesOrderId", order()}, {"dueDate", "2026-02-30"}}),
            "Due date must be a valid YYYY-MM-DD date");
  // The customer still has the last terms of the loop, which would be refused if the due date came
  // from them. The given date passes although it lies years before the pinned today.
  Json inv = generate(order(), {{"dueDate", "2026-02-28"}});
  EXPECT_EQ(b.rows("SELECT due_date, payment_terms FROM invoices"), "2026-02-28|Net -9223372036854775808|\n");
  // The first number of the sequence: none of the refused calls above took one.
  EXPECT_EQ(inv["invoice_number"], "INV-1001");
}

TEST_F(Invoices, AnInvoiceCopiesTheOrdersStoredTotalsAndEveryLine) {
  std::string so = order();
  // Stored totals are copied as they are, not recomputed from the lines.
  b.sql("UPDATE sales_orders SET subtotal = 100, tax = 8, total = 108");
  Json inv = generate(so);
  // Keys are collected in the order the reply gives them, so a field that moves fails the
  // comparison just like one that is missing or added.
  std::vector<std::string> keys;
  for (auto it = inv.begin(); it != inv.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "invoice_number"}));
  Json d = app.ok("get_invoice_detail", {{"id", inv["id"]}});
  keys.clear();
  for (auto it = d.begin(); it != d.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "invoice_number", "customer_id", "customer_name", "sales_order_id",
                                            "status", "due_date", "subtotal", "tax", "total", "amount_paid",
                                            "balance_due", "notes", "created_at", "lines", "payment_terms"}));
  EXPECT_EQ(d["status"], "draft");
  EXPECT_EQ(d["sales_order_id"], so);
  // Adding up the lines and tax again would give 115.83; 108 can only come from the order's stored
  // total.
  EXPECT_EQ(d["total"], 108.0);
  EXPECT_EQ(d["balance_due"], 108.0);
  EXPECT_EQ(d["amount_paid"], 0.0);
  EXPECT_TRUE(d["notes"].is_null());
  ASSERT_EQ(d["lines"].size(), 2u);
  EXPECT_EQ(d["lines"][0]["part_number"], "P-100");
  EXPECT_EQ(d["lines"][0]["line_total"], 100.0);
  // The order line was made without a description, and the invoice line keeps it null rather than
  // turning it into an empty text.
  EXPECT_EQ(d["lines"][1]["description"], nullptr);
  // The join repeats the invoice's tax rate once for each line, so one query checks the rate and
  // both copied positions.
  EXPECT_EQ(b.rows("SELECT tax_rate_id, sort_order FROM invoices JOIN invoice_lines ON invoice_id = invoices.id "
                   "ORDER BY sort_order"),
            "tr-825|0|\ntr-825|1|\n");

  // An order without lines makes an invoice without lines.
  Json bare = generate(b.order("c-plain"));
  EXPECT_EQ(app.ok("get_invoice_detail", {{"id", bare["id"]}})["lines"], Json::array());
  EXPECT_EQ(app.err("get_invoice_detail", {{"id", "nope"}}), "Query returned no rows");
}

TEST_F(Invoices, AnOrderLineThatCannotBeReadStopsTheInvoiceInsteadOfGoingMissing) {
  // Each case breaks a different read: a text where a number is required, a fraction where the
  // position must be an integer, and a blob where a text is expected.
  struct Case {
    const char* damage;
  } cases[] = {{"qty = 'two'"}, {"sort_order = 1.5"}, {"description = x'00ff'"}};
  for (const Case& c : cases) {
    std::string so = order();
    b.sql("UPDATE sales_order_lines SET " + std::string(c.damage) + " WHERE sales_order_id = '" + so +
          "' AND sort_order = 1");
    const std::string error = app.err("generate_invoice", {{"salesOrderId", so}});
    // Searching backwards from position 0 tests for a prefix, so what follows "Invalid column
    // type" is left open and printed when the check fails.
    EXPECT_EQ(error.rfind("Order line 2 cannot be read; nothing was invoiced: Invalid column type", 0), 0u) << error;
  }
  EXPECT_EQ(b.rows("SELECT (SELECT COUNT(*) FROM invoices), (SELECT COUNT(*) FROM invoice_lines)"), "0|0|\n");
  // Still the starting value after three failed attempts, so a failed generation leaves no gap in
  // the numbering.
  EXPECT_EQ(counter(), "1001|\n");
  // A position beyond 32 bits is still a whole number and is copied.
  std::string wide = order();
  b.sql("UPDATE sales_order_lines SET sort_order = 5000000000 WHERE sales_order_id = '" + wide +
        "' AND sort_order = 1");
  generate(wide);
  // A count of 2 shows that the undamaged first line was copied as well.
  EXPECT_EQ(b.rows("SELECT MAX(sort_order), COUNT(*) FROM invoice_lines"), "5000000000|2|\n");
}

TEST_F(Invoices, AnOrderHasOneInvoiceThatIsNotVoid) {
  std::string so = order();
  // The order's detail names the invoice it has, so the page offers generating one only while it has none.
  auto invoice_of = [&](const std::string& order_id) {
    Json d = app.ok("get_sales_order_detail", {{"id", order_id}});
    return Json{{"id", d["invoice_id"]}, {"invoice_number", d["invoice_number"]}};
  };
  // What the order's detail gives while the order has no live invoice: both fields present and
  // null.
  const Json none{{"id", nullptr}, {"invoice_number", nullptr}};
  EXPECT_EQ(invoice_of(so), none);
  Json first = generate(so, {{"dueDate", "2030-07-01"}});
  EXPECT_EQ(invoice_of(so), first);
  // An old stamp that any write through update_invoice would replace. The exact comparison below
  // shows that the second call did not touch the row.
  b.sql("UPDATE invoices SET updated_at = '2000-01-01 00:00:00'");
  Json again = generate(so, {{"dueDate", "2031-01-01"}});
  EXPECT_EQ(again, first);
  EXPECT_EQ(b.rows("SELECT COUNT(*), due_date, updated_at FROM invoices"), "1|2030-07-01|2000-01-01 00:00:00|\n");
  // Two calls drew a single number, so the sequence stands at 1002.
  EXPECT_EQ(counter(), "1002|\n");

  app.ok("update_invoice", {{"input", {{"id", first["id"]}, {"status", "void"}}}});
  EXPECT_EQ(invoice_of(so), none);
  Json next = generate(so);
  // The void invoice keeps INV-1001 and its number is not handed out again.
  EXPECT_EQ(next["invoice_number"], "INV-1002");
  EXPECT_NE(next["id"], first["id"]);
  EXPECT_EQ(invoice_of(so), next);

  b.sql("UPDATE invoices SET status = 'draft'");  // two live invoices of one order
  // The invoice with the later number is made the older one, so the next check tells an order by
  // creation time from an order by number.
  b.sql("UPDATE invoices SET created_at = '2000-01-01 00:00:00' WHERE id = '" + next["id"].get<std::string>() + "'");
  EXPECT_EQ(invoice_of(so), next);  // still invoiced: the older of the two
  const std::string before = counter();
  EXPECT_EQ(app.err("generate_invoice", {{"salesOrderId", so}}),
            "Multiple invoices already exist for this order; reconcile them before generating another");
  EXPECT_EQ(app.err("generate_invoice", {{"salesOrderId", "no-such-order"}}), "Sales order not found");
  // Neither the duplicate invoices nor the unknown order moved the counter, which is why the last
  // call gets INV-1003.
  EXPECT_EQ(counter(), before);
  EXPECT_EQ(b.rows("SELECT COUNT(*) FROM invoices"), "2|\n");
  EXPECT_EQ(generate(order())["invoice_number"], "INV-1003");
}

TEST_F(Invoices, EditsFollowTheStatusRules) {
  std::string id = generate(order())["id"];
  b.sql("UPDATE invoices SET updated_at = '2000-01-01 00:00:00'");
  auto row = [&] { return b.rows("SELECT status, due_date, notes, updated_at > '2000' FROM invoices"); };
  // An id with no other field is a valid edit: status, due date and notes keep what they had.
  app.ok("update_invoice", {{"input", {{"id", id}}}});
  EXPECT_EQ(row(), "draft|2030-07-15|<null>|1|\n");
  app.ok("update_invoice", {{"input", {{"id", id}, {"status", "sent"}, {"notes", ""}, {"due_date", "2030-08-01"}}}});
  // Nothing between the bars means an empty text was stored, unlike the <null> before the edit:
  // sending "" for notes replaces them, leaving the field out does not.
  EXPECT_EQ(row(), "sent|2030-08-01||1|\n");

  // The balances sit on both sides of half a cent: 0.004 counts as settled in either sign, 0.005
  // and -0.006 do not. The other cases show that statuses are compared with their exact case, so
  // "Void" is an unknown status and does not void anything.
  struct Case {
    double balance;
    Json input;
    const char* error;  // "" for success
  } cases[] = {
      {0.004, {{"status", "paid"}}, ""},
      {-0.004, {{"status", "paid"}}, ""},
      {0.005, {{"status", "paid"}}, "Record a payment or credit before marking an invoice paid"},
      {-0.006, {{"status", "paid"}}, "Record a payment or credit before marking an invoice paid"},
      {115.83, {{"status", "Void"}}, "Invalid status: Void"},
      {115.83, {{"status", "Paid"}}, "Invalid status: Paid"},
      {115.83, {{"status", "overdue"}}, "Invalid status: overdue"},
      {115.83, {{"status", "draft"}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input.dump() + " at " + std::to_string(c.balance));
    // Resets both the status and the balance, so no case depends on how the one before it ended.
    b.sql("UPDATE invoices SET status = 'sent', balance_due = " + std::to_string(c.balance));
    Json input = c.input;
    input["id"] = id;
    // call() hands back the reply whether or not it is an error, which lets one table hold
    // accepted and refused edits.
    Reply r = app.call("update_invoice", {{"input", input}});
    EXPECT_EQ(r.error, c.error);
    // A refused edit has to leave the status at "sent", an accepted one takes the status that was
    // asked for.
    EXPECT_EQ(b.rows("SELECT status FROM invoices"),
              (*c.error ? std::string("sent") : input["status"].get<std::string>()) + "|\n");
  }
  // The invoice is looked up before the status is judged, so an unknown id wins over the bad
  // status sent with it.
  EXPECT_EQ(app.err("update_invoice", {{"input", {{"id", "nope"}, {"status", "Void"}}}}), "Query returned no rows");

  // A void invoice takes no edit at all, and its message comes before any other.
  b.sql("UPDATE invoices SET status = 'void'");
  // "Paid" is not a valid status at all, yet the void message is still the one expected.
  for (Json input : {Json{{"notes", "late"}}, Json{{"status", "sent"}}, Json{{"status", "Paid"}}}) {
    input["id"] = id;
    EXPECT_EQ(app.err("update_invoice", {{"input", input}}), "Voided invoices cannot be edited or reopened");
  }
  // The notes are still the empty text from the earlier edit, so "late" was not written.
  EXPECT_EQ(b.rows("SELECT notes FROM invoices"), "|\n");
}

TEST_F(Invoices, AVoidMirrorsWhatTheBackPostingPostedAndNothingElse) {
  // Reads the whole ledger in posting order, so an extra entry or one posted twice shows up as
  // well as a missing one.
  auto entries = [&] {
    return b.rows(
        "SELECT j.source_type, a.account_number, printf('%.2f', l.debit), printf('%.2f', l.credit) "
        "FROM journal_entries j JOIN journal_entry_lines l ON l.journal_entry_id = j.id "
        "JOIN accounts a ON a.id = l.account_id ORDER BY j.entry_number, l.sort_order");
  };
  // Posted while "sent", then set back to draft: the void still mirrors the entry, once.
  std::string posted = generate(order())["id"];
  app.ok("update_invoice", {{"input", {{"id", posted}, {"status", "sent"}}}});
  // Posts the entry while the invoice is "sent"; the draft status set next does not take it back.
  app.ok("sync_gl");
  app.ok("update_invoice", {{"input", {{"id", posted}, {"status", "draft"}}}});
  b.sql("UPDATE invoices SET updated_at = '2000-01-01 00:00:00'");
  EXPECT_TRUE(
      app.ok("update_invoice", {{"input", {{"id", posted}, {"status", "void"}, {"notes", "ignored"}}}}).is_null());
  // The second entry is the first with debit and credit swapped, and each balances: 115.83 =
  // 107.00 + 8.83.
  const std::string mirrored =
      "invoice|1100|115.83|0.00|\ninvoice|4100|0.00|107.00|\ninvoice|2300|0.00|8.83|\n"
      "invoice_void|1100|0.00|115.83|\ninvoice_void|4100|107.00|0.00|\ninvoice_void|2300|8.83|0.00|\n";
  EXPECT_EQ(entries(), mirrored);
  // The balance drops to zero while the total keeps the invoiced amount, and the notes sent with
  // the void were not stored.
  EXPECT_EQ(b.rows("SELECT status, balance_due, total, notes, updated_at > '2000' FROM invoices"),
            "void|0.0|115.83|<null>|1|\n");
  // Voiding again changes nothing, updated_at included.
  b.sql("UPDATE invoices SET updated_at = '2000-01-01 00:00:00'");
  app.ok("update_invoice", {{"input", {{"id", posted}, {"status", "void"}}}});
  EXPECT_EQ(entries(), mirrored);
  // The exact stamp set above is still there: voiding a void invoice returns before any write.
  EXPECT_EQ(b.rows("SELECT updated_at FROM invoices"), "2000-01-01 00:00:00|\n");
  // The back-posting never posts a void invoice.
  EXPECT_EQ(app.ok("sync_gl")["invoices_posted"], 0);

  // A draft that was never posted is voided without an entry.
  std::string draft = generate(order())["id"];
  app.ok("update_invoice", {{"input", {{"id", draft}, {"status", "void"}}}});
  // The ledger still holds just the first invoice's pair of entries, so voiding a draft that was
  // never posted adds nothing.
  EXPECT_EQ(entries(), mirrored);
  EXPECT_EQ(b.rows("SELECT status, balance_due FROM invoices WHERE id = '" + draft + "'"), "void|0.0|\n");
}

TEST_F(Invoices, AVoidIsRefusedWhileMoneyIsAppliedOrTheLedgerRefuses) {
  std::string id = generate(order())["id"];
  // A fifth of a cent, in either sign, already counts as money applied, so the check must look at
  // the size of the amount.
  b.sql("UPDATE invoices SET amount_paid = 0.002");
  EXPECT_EQ(app.err("update_invoice", {{"input", {{"id", id}, {"status", "void"}}}}),
            "Reverse applied payments or credits before voiding this invoice");
  b.sql("UPDATE invoices SET amount_paid = -0.002");
  EXPECT_EQ(app.err("update_invoice", {{"input", {{"id", id}, {"status", "void"}}}}),
            "Reverse applied payments or credits before voiding this invoice");

  // A locked current month refuses the mirror, and the invoice stays as it was.
  b.sql("UPDATE invoices SET amount_paid = 0.0005, status = 'sent'");
  app.ok("sync_gl");
  // June 2030 is the current month on the pinned clock, both in UTC and in the local zone.
  app.ok("set_period_lock", {{"year", 2030}, {"month", 6}, {"lock", true}});
  EXPECT_EQ(app.err("update_invoice", {{"input", {{"id", id}, {"status", "void"}}}}),
            "Current accounting period is locked");
  EXPECT_EQ(b.rows("SELECT status, balance_due FROM invoices"), "sent|115.83|\n");
  app.ok("set_period_lock", {{"year", 2030}, {"month", 6}, {"lock", false}});
  // The same call goes through once the month is open again, so the refused attempt left nothing
  // behind that blocks it.
  app.ok("update_invoice", {{"input", {{"id", id}, {"status", "void"}}}});
  EXPECT_EQ(b.rows("SELECT status, balance_due FROM invoices"), "void|0.0|\n");
  EXPECT_EQ(app.err("update_invoice", {{"input", {{"id", "nope"}, {"status", "void"}}}}), "Query returned no rows");
}

TEST_F(Invoices, AnInvoiceWithADiscountLineReachesTheLedger) {
  // The discount is a negative line without a part: 100 - 10 leaves 90 to be invoiced, and the
  // order carries no tax rate.
  std::string so = b.order("c-plain", {line(1, 100, {{"part_id", "p1"}}), line(1, -10, {{"description", "Discount"}})});
  std::string id = generate(so)["id"];
  std::string cls =
      app.ok("create_product_class",
             {{"input",
               {{"code", "W"}, {"inventory_account", "1300"}, {"revenue_account", "4200"}, {"cos_account", "5200"}}}});
  // The part gets its class after the invoice was made but before sync_gl runs, so the account
  // comes from the class at posting time.
  app.ok("assign_parts_to_class", {{"partIds", {"p1"}}, {"classId", cls}});
  app.ok("update_invoice", {{"input", {{"id", id}, {"status", "sent"}}}});
  Json run = app.ok("sync_gl");
  EXPECT_EQ(run["invoices_posted"], 1);
  // The part's line is credited to its class's account 4200. The discount has no part and goes to
  // 4100, as a debit of 10 rather than a negative credit, so both sides come to 100.
  EXPECT_EQ(b.rows("SELECT a.account_number, printf('%.2f', l.debit), printf('%.2f', l.credit) "
                   "FROM journal_entry_lines l JOIN accounts a ON a.id = l.account_id ORDER BY a.account_number"),
            "1100|90.00|0.00|\n4100|10.00|0.00|\n4200|0.00|100.00|\n");
}

TEST_F(Invoices, TheListFiltersSearchesAndPages) {
  // The customers alternate, so INV-1001 and INV-1003 belong to c-plain, INV-1002 and INV-1004 to
  // c-taxed.
  for (const char* customer : {"c-plain", "c-taxed", "c-plain", "c-taxed"}) generate(order(customer));
  // The eighth character of "INV-1003" is its last digit, which gives the date 2030-01-03: each
  // invoice gets a day of its own, and newest first means highest number first.
  b.sql(
      "UPDATE invoices SET created_at = '2030-01-0' || substr(invoice_number, 8);"
      "UPDATE invoices SET status = 'sent' WHERE invoice_number IN ('INV-1001', 'INV-1004')");
  // An empty filter or search counts as not given. Searching ignores case and also looks at the
  // customer's name: "beta" with "sent" leaves INV-1004 alone. A limit of -1 lifts the limit, so
  // an offset of 1 gives the other three, and an offset past the end gives an empty list instead
  // of an error.
  const ListCase cases[] = {
      {Json::object(), "INV-1004 INV-1003 INV-1002 INV-1001 "},
      {{{"statusFilter", ""}, {"search", ""}}, "INV-1004 INV-1003 INV-1002 INV-1001 "},
      {{{"statusFilter", "sent"}}, "INV-1004 INV-1001 "},
      {{{"search", "%"}}, "INV-1004 INV-1003 INV-1002 INV-1001 "},
      {{{"search", "inv-10"}, {"limit", 2}}, "INV-1004 INV-1003 "},
      {{{"search", "beta"}, {"statusFilter", "sent"}}, "INV-1004 "},
      {{{"limit", -1}, {"offset", 1}}, "INV-1003 INV-1002 INV-1001 "},
      {{{"offset", 10}}, ""},
  };
  for (const ListCase& c : cases) EXPECT_EQ(numbers(c.args), c.expected) << c.args;
  // Only the start of the message is compared, since the rest describes the wrong value in the
  // decoder's words.
  EXPECT_EQ(app.err("list_invoices", {{"limit", 1.5}}).rfind("invalid args `limit` for command `list_invoices`", 0),
            0u);
  Json first = app.ok("list_invoices", {{"limit", 1}})[0];
  std::vector<std::string> keys;
  for (auto it = first.begin(); it != first.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "invoice_number", "customer_name", "status", "total", "balance_due",
                                            "due_date", "created_at"}));
}

// Invoices created in the same second keep the order they were stored in, with a search as without one, page by
// page; a search finds an invoice by its customer's name as well as by its number; and an invoice whose customer's
// row is gone (a book written without its foreign keys) is in no list.
TEST_F(Invoices, TheListKeepsInvoicesOfTheSameSecondInStoredOrderWhateverItSearches) {
  for (const char* customer : {"c-plain", "c-taxed", "c-plain", "c-taxed"}) generate(order(customer));
  // This customer's invoice becomes INV-1005. The name shares "Acme" with another customer, so a
  // search for it shows whether the orphaned invoice slips in.
  b.sql("INSERT INTO customers (id, customer_number, name) VALUES ('c-gone', 'C-1009', 'Acme Gone')");
  generate(order("c-gone"));
  // Four of the five invoices share one second, and INV-1003 is a day older, so it comes last
  // although it was stored third. Foreign keys are switched off just for the delete, because
  // orders and invoices still refer to that customer.
  b.sql(
      "UPDATE invoices SET created_at = '2030-01-05 10:00:00';"
      "UPDATE invoices SET created_at = '2030-01-04 10:00:00' WHERE invoice_number = 'INV-1003';"
      "PRAGMA foreign_keys=OFF; DELETE FROM customers WHERE id = 'c-gone'; PRAGMA foreign_keys=ON;");
  // The same order is expected with and without a search, although the two take different paths
  // through the table. With offset 1 and limit 2, the page starts inside the group that shares a
  // second and must continue it: INV-1002, then INV-1004. INV-1005 is found neither by its number
  // nor by its customer's name.
  const ListCase cases[] = {
      {Json::object(), "INV-1001 INV-1002 INV-1004 INV-1003 "},
      {{{"search", "inv-10"}}, "INV-1001 INV-1002 INV-1004 INV-1003 "},
      {{{"search", "inv-100"}, {"offset", 1}, {"limit", 2}}, "INV-1002 INV-1004 "},
      {{{"search", "acme"}}, "INV-1001 INV-1003 "},
      {{{"search", "WORKS"}, {"offset", 1}}, "INV-1004 "},
      {{{"search", "1005"}}, ""},
      {{{"search", "Gone"}}, ""},
  };
  for (const ListCase& c : cases) EXPECT_EQ(numbers(c.args), c.expected) << c.args;
}

}  // namespace plixa::test
