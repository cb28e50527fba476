// Recurring invoice templates and the run that invoices the due ones, through the dispatcher: the creation checks
// in their order, the stored line format, pausing and deleting, due dates by the business's local date, the
// number order of a run, replay by request key and a bad template rolling the whole run back.
#include <gtest/gtest.h>

#include "core/access/users_fixture.h"
#include "core/sales/sales_fixture.h"
#include "tests/support/local_time.h"

namespace plixa::test {

namespace {

// 22:00 on June 14, 2030 in a zone five hours behind UTC: local today is 2030-06-14, UTC today 2030-06-15.
class RecurringInvoices : public ::testing::Test {
 protected:
  RecurringInvoices() : b(app) {}

  // Extra keys replace the defaults whole: passing lines swaps the entire list and does not add to
  // it. The default date, 2030-06-01, lies before the pinned local date, so a template made
  // without changes is due at once.
  static Json input(Json extra = Json::object()) {
    Json in{{"customer_id", "c-plain"},
            {"description", "Monthly support"},
            {"interval_days", 30},
            {"next_due_date", "2030-06-01"},
            {"lines", Json::array({{{"description", "Support"}, {"qty", 1}, {"unit_price", 100}}})}};
    in.update(extra);
    return in;
  }
  std::string create(Json extra = Json::object()) {
    return app.ok("create_recurring_invoice", {{"input", input(std::move(extra))}}).get<std::string>();
  }
  // rowid order is the order of creation here, so a template keeps its place in the expected
  // strings whatever its number or date.
  std::string templates() {
    return b.rows("SELECT ri_number, next_due_date, enabled FROM recurring_invoices ORDER BY rowid");
  }
  std::string invoices() {
    return b.rows(
        "SELECT invoice_number, customer_id, sales_order_id, status, due_date, subtotal, tax, total, "
        "amount_paid, balance_due, tax_rate_id, payment_terms FROM invoices ORDER BY rowid");
  }
  // Reads the next number without taking it, which lets a test show that a refused command used
  // none up.
  std::string sequence(const char* kind) {
    return b.rows(std::string("SELECT next_number FROM number_sequences WHERE entity_type = '") + kind + "'");
  }
  // A snapshot of what a run can change, as one string to compare before and after. A run undone
  // only in part would show up as a moved date, a leftover invoice or line, a skipped invoice
  // number or a stray receipt.
  std::string state() {
    return templates() + invoices() + b.rows("SELECT COUNT(*) FROM invoice_lines") + sequence("invoice") +
           b.rows("SELECT COUNT(*) FROM mutation_receipts");
  }

  // Members are built in this order and destroyed in reverse, so the zone and the clock are in
  // place before the app starts and outlast it, and b finds app already built. "EST5" is a POSIX
  // zone without daylight saving.
  LocalZone zone{"EST5"};
  // 03:00 UTC less five hours is 22:00 on the day before, which makes the local and the UTC date
  // differ.
  PinnedClock clock{std::chrono::sys_days{std::chrono::year{2030} / 6 / 15} + std::chrono::hours(3)};
  App app;
  SalesBook b;
};

}  // namespace

// Where a case breaks several rules, the message shows which check comes first: an interval of 0
// with an impossible date and no lines must report the interval. The last case has two finite
// factors whose product overflows a double, so it passes the line check and fails on the amount.
TEST_F(RecurringInvoices, CreationChecksComeInTheirOrderAndLeaveNothing) {
  // Zero is the highest quantity that is refused. The line has no description, which is allowed.
  const Json bad_line = Json::array({{{"qty", 0}, {"unit_price", 1}}});
  struct Case {
    // Merged over input(), so a case states just what it changes. The NUL case gives its length,
    // 3, because a plain literal would end at the NUL and arrive as "a".
    Json extra;
    const char* message;
  } cases[] = {
      {{{"interval_days", 0}, {"next_due_date", "2025-02-30"}, {"lines", Json::array()}},
       "Recurring interval must be positive"},
      {{{"interval_days", -5}}, "Recurring interval must be positive"},
      // A longer interval would move the date out of the calendar and fail every later run.
      {{{"interval_days", 3651}, {"next_due_date", "nope"}}, "Recurring interval must be at most 3650 days"},
      {{{"next_due_date", "2025-02-30"}, {"lines", bad_line}}, "Invalid recurring due date"},
      {{{"next_due_date", "2025-2-3"}}, "Invalid recurring due date"},
      {{{"next_due_date", "1066-10-14"}}, "Invalid recurring due date"},
      {{{"lines", bad_line}}, "Invalid recurring line quantity or price"},
      {{{"lines", Json::array({{{"qty", 1}, {"unit_price", 1}}, {{"qty", -1}, {"unit_price", 1}}})}},
       "Invalid recurring line quantity or price"},
      {{{"lines", Json::array({{{"qty", 1}, {"unit_price", -0.01}}})}}, "Invalid recurring line quantity or price"},
      {{{"lines", Json::array()}}, "Recurring invoice must have at least one line"},
      {{{"description", std::string("a\0b", 3)}}, "Description must not contain NUL characters"},
      {{{"lines", Json::array({{{"qty", 1e200}, {"unit_price", 1e200}}})}}, "Line amount is out of range"},
  };
  // Taken once for all cases: each refusal must leave both the table and the template sequence
  // exactly as they started.
  const std::string before = templates() + sequence("recurring_invoice");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(app.err("create_recurring_invoice", {{"input", input(c.extra)}}), c.message);
    EXPECT_EQ(templates() + sequence("recurring_invoice"), before);
  }
  // 2147483648 is one more than an int32_t can hold, so reading the arguments fails and the
  // 3650-day check is not reached.
  EXPECT_EQ(app.err("create_recurring_invoice", {{"input", input({{"interval_days", 2147483648LL}})}}),
            "invalid args `input` for command `create_recurring_invoice`: invalid value: integer `2147483648`, "
            "expected i32");
  // unit_price has no default when a line is read from the arguments, unlike description.
  EXPECT_EQ(app.err("create_recurring_invoice", {{"input", input({{"lines", Json::array({{{"qty", 1}}})}})}}),
            "invalid args `input` for command `create_recurring_invoice`: missing field `unit_price`");
}

// The first line leaves out its description and carries an unknown key: the stored text has null
// for the one and no trace of the other. The second has quotes to escape and a price of 0, the
// lowest allowed.
TEST_F(RecurringInvoices, LinesAreStoredAsCompactJsonAndTheTemplateAsSent) {
  const std::string id =
      create({{"lines", Json::array({{{"qty", 2}, {"unit_price", 12.5}, {"colour", "red"}},
                                     {{"description", "Half \"day\""}, {"qty", 0.5}, {"unit_price", 0}}})}});
  // Comparing the whole text pins the key order, the lack of spaces and the form of the numbers,
  // 2.0 for a quantity sent as 2.
  EXPECT_EQ(b.rows("SELECT ri_number, customer_id, description, interval_days, next_due_date, enabled, lines_json, "
                   "created_at IS NOT NULL FROM recurring_invoices WHERE id = '" +
                   id + "'"),
            "RI-1001|c-plain|Monthly support|30|2030-06-01|1|[{\"description\":null,\"qty\":2.0,\"unit_price\":12.5},"
            "{\"description\":\"Half \\\"day\\\"\",\"qty\":0.5,\"unit_price\":0.0}]|1|\n");
  // An empty description and an absent one stay different in the table, '' against NULL.
  create({{"description", ""}});
  // input() supplies a description by default, so it has to be erased to send none.
  Json left_out = input();
  left_out.erase("description");
  app.ok("create_recurring_invoice", {{"input", left_out}});
  // quote() makes the difference between an empty string and NULL visible.
  EXPECT_EQ(b.rows("SELECT ri_number, quote(description) FROM recurring_invoices ORDER BY rowid"),
            "RI-1001|'Monthly support'|\nRI-1002|''|\nRI-1003|NULL|\n");

  // An unknown customer is refused by the database after the number was taken.
  EXPECT_EQ(app.err("create_recurring_invoice", {{"input", input({{"customer_id", "nobody"}})}}),
            "FOREIGN KEY constraint failed");
  // The refused insert used up RI-1004, so this template is RI-1005.
  create();
  EXPECT_EQ(b.rows("SELECT ri_number FROM recurring_invoices ORDER BY rowid DESC LIMIT 1"), "RI-1005|\n");
}

// The templates are created out of date order, late, early, middle, so a list in creation order
// would fail the comparison below.
TEST_F(RecurringInvoices, TemplatesAreListedByDueDatePausedAndDeleted) {
  const std::string late = create({{"next_due_date", "2030-09-01"}});
  const std::string early = create({{"next_due_date", "2030-01-15"}, {"customer_id", "c-taxed"}});
  Json left_out = input({{"next_due_date", "2030-03-01"}});
  left_out.erase("description");
  const std::string middle = app.ok("create_recurring_invoice", {{"input", left_out}}).get<std::string>();

  EXPECT_EQ(app.ok("toggle_recurring_invoice", {{"id", late}}), Json(false));
  EXPECT_EQ(app.ok("toggle_recurring_invoice", {{"id", middle}}), Json(false));
  EXPECT_EQ(app.ok("toggle_recurring_invoice", {{"id", middle}}), Json(true));
  // Writes a value the commands do not store themselves. The list reads 5 as enabled, and two
  // toggles bring it to 0 and then to 1. This template has the earliest date, so it is entry 0 of
  // the list.
  b.sql("UPDATE recurring_invoices SET enabled = 5 WHERE id = '" + early + "'");
  EXPECT_EQ(app.ok("list_recurring_invoices")[0]["enabled"], Json(true));
  EXPECT_EQ(app.ok("toggle_recurring_invoice", {{"id", early}}), Json(false));
  EXPECT_EQ(app.ok("toggle_recurring_invoice", {{"id", early}}), Json(true));

  const Json list = app.ok("list_recurring_invoices");
  // Covers the joined customer name, a null description and the paused template, which is listed
  // like the others.
  EXPECT_EQ(list, Json::parse(R"([
    {"id":")" + early + R"(","ri_number":"RI-1002","customer_id":"c-taxed","customer_name":"BETA WORKS",
     "description":"Monthly support","interval_days":30,"next_due_date":"2030-01-15","enabled":true},
    {"id":")" + middle + R"(","ri_number":"RI-1003","customer_id":"c-plain","customer_name":"Acme Tools",
     "description":null,"interval_days":30,"next_due_date":"2030-03-01","enabled":true},
    {"id":")" + late + R"(","ri_number":"RI-1001","customer_id":"c-plain","customer_name":"Acme Tools",
     "description":"Monthly support","interval_days":30,"next_due_date":"2030-09-01","enabled":false}])"));
  // Shows that the fields keep their own order; sorted by name, customer_id would come first.
  EXPECT_EQ(list[0].begin().key(), "id");

  // A stored interval outside 32 bits cannot be listed; the row is left out, not an error.
  b.sql("UPDATE recurring_invoices SET interval_days = 4294967296 WHERE id = '" + middle + "'");
  // 4294967296 is 2 to the power of 32, so cutting it down to 32 bits would give 0. The row is
  // dropped instead, and two of three remain.
  EXPECT_EQ(app.ok("list_recurring_invoices").size(), 2u);

  EXPECT_EQ(app.err("toggle_recurring_invoice", {{"id", "nothing"}}), "Recurring invoice not found");
  // The row exists, but toggling needs an integer in enabled, so text there gives the same error
  // as an unknown id.
  b.sql("UPDATE recurring_invoices SET enabled = 'yes' WHERE id = '" + late + "'");
  EXPECT_EQ(app.err("toggle_recurring_invoice", {{"id", late}}), "Recurring invoice not found");
  // Deleting an unknown id succeeds and removes nothing. The template with the unreadable flag can
  // still be deleted, because the delete looks at the id alone.
  EXPECT_EQ(app.ok("delete_recurring_invoice", {{"id", "nothing"}}), Json(nullptr));
  EXPECT_EQ(app.ok("delete_recurring_invoice", {{"id", late}}), Json(nullptr));
  EXPECT_EQ(b.rows("SELECT ri_number FROM recurring_invoices ORDER BY rowid"), "RI-1002|\nRI-1003|\n");
}

TEST_F(RecurringInvoices, DueTemplatesBecomeDraftInvoicesByTheLocalDate) {
  // An ordinary invoice first: the run continues the shared invoice sequence.
  const std::string order = b.order("c-plain", {line(1, 5)});
  app.ok("generate_invoice", {{"salesOrderId", order}});
  // Clears the ordinary invoice's lines so that the query on invoice_lines below sees just the
  // generated ones. The invoice row itself stays.
  b.sql("DELETE FROM invoice_lines");

  // Due exactly on the local date, which shows that the bound is inclusive. The lines cover a
  // missing description and a price of 0, and both must reach the invoice.
  create({{"next_due_date", "2030-06-14"},
          {"lines", Json::array({{{"description", "A"}, {"qty", 1}, {"unit_price", 0.1}},
                                 {{"qty", 1}, {"unit_price", 0.2}},
                                 {{"qty", 3}, {"unit_price", 0}}})}});
  create({{"next_due_date", "2030-06-15"}});  // due today in UTC, tomorrow here
  // Long overdue but paused: it must get no invoice and keep its date.
  const std::string paused = create({{"next_due_date", "2030-01-01"}});
  app.ok("toggle_recurring_invoice", {{"id", paused}});

  EXPECT_EQ(app.ok("generate_due_invoices"), Json(1));
  // Only the invoiced template moves: 2030-06-14 plus 30 days is 2030-07-14.
  EXPECT_EQ(templates(), "RI-1001|2030-07-14|1|\nRI-1002|2030-06-15|1|\nRI-1003|2030-01-01|0|\n");
  // The order's invoice has a due date and terms; the one from the template follows it in number
  // but has no order, due date or terms.
  EXPECT_EQ(b.rows("SELECT invoice_number, sales_order_id IS NULL, status, due_date, subtotal, tax, total, "
                   "amount_paid, balance_due, tax_rate_id, payment_terms, notes FROM invoices ORDER BY rowid"),
            "INV-1001|0|draft|2030-07-15|5.0|0.0|5.0|0.0|5.0|<null>|Net 30|<null>|\n"
            "INV-1002|1|draft|<null>|0.3|0.0|0.3|0.0|0.3|<null>|<null>|<null>|\n");
  // sort_order is the line's index in the template, so the order of the lines survives.
  EXPECT_EQ(b.rows("SELECT description, qty, unit_price, line_total, sort_order, part_id FROM invoice_lines "
                   "ORDER BY sort_order"),
            "A|1.0|0.1|0.1|0|<null>|\n<null>|1.0|0.2|0.2|1|<null>|\n<null>|3.0|0.0|0.0|2|<null>|\n");
  // The generated invoice is an ordinary one from here on.
  const Json detail = app.ok("get_invoice_detail", {{"id", b.rows("SELECT id FROM invoices WHERE "
                                                                  "invoice_number = 'INV-1002'")
                                                               .substr(0, 36)}});
  EXPECT_EQ(detail["customer_name"], "Acme Tools");
  EXPECT_EQ(detail["lines"].size(), 3u);
}

// At 30 days per run, RI-1001 is due on 2030-04-15, 2030-05-15 and 2030-06-14, so it takes three
// runs to catch up and a fourth finds nothing.
TEST_F(RecurringInvoices, ATemplateBehindIsInvoicedOncePerRunInNumberOrder) {
  create({{"next_due_date", "2030-04-15"}});  // 60 days behind
  // RI-999 is numbered after RI-1001 was made but comes first by number, not by text or by age.
  b.sql("UPDATE number_sequences SET next_number = 999 WHERE entity_type = 'recurring_invoice'");
  // Uses the longest interval allowed. Ten years from 2030-06-14 hold three leap days, 3653 days
  // in all, so 3650 days end on 2040-06-11.
  create({{"next_due_date", "2030-06-14"}, {"customer_id", "c-taxed"}, {"interval_days", 3650}});

  EXPECT_EQ(app.ok("generate_due_invoices"), Json(2));
  // The customers reveal the order: RI-999 belongs to c-taxed and got the first invoice number.
  // Sorted as text, RI-1001 would have come first.
  EXPECT_EQ(b.rows("SELECT invoice_number, customer_id FROM invoices ORDER BY invoice_number"),
            "INV-1001|c-taxed|\nINV-1002|c-plain|\n");
  EXPECT_EQ(templates(), "RI-1001|2030-05-15|1|\nRI-999|2040-06-11|1|\n");
  EXPECT_EQ(app.ok("generate_due_invoices"), Json(1));
  EXPECT_EQ(templates(), "RI-1001|2030-06-14|1|\nRI-999|2040-06-11|1|\n");
  // The date is now 2030-06-14, the local date itself, so this run still counts it as due.
  EXPECT_EQ(app.ok("generate_due_invoices"), Json(1));
  EXPECT_EQ(app.ok("generate_due_invoices"), Json(0));
  EXPECT_EQ(templates(), "RI-1001|2030-07-14|1|\nRI-999|2040-06-11|1|\n");
  // The four runs made 2, 1, 1 and 0 invoices.
  EXPECT_EQ(b.rows("SELECT COUNT(*) FROM invoices"), "4|\n");
}

TEST_F(RecurringInvoices, ARequestKeyRunsTheGenerationOnce) {
  // A run that makes nothing still stores a receipt, with the result 0.
  EXPECT_EQ(app.ok("generate_due_invoices", {{"requestKey", "empty-run"}}), Json(0));
  create();
  EXPECT_EQ(app.ok("generate_due_invoices", {{"requestKey", "k1"}}), Json(1));
  create({{"next_due_date", "2030-04-01"}});  // two intervals behind
  // More fell due since, yet the same key answers the first run's count and makes nothing.
  EXPECT_EQ(app.ok("generate_due_invoices", {{"requestKey", "k1"}, {"anything", 5}}), Json(1));
  // The repeated key left the count at one, although the template from 2030-04-01 was due.
  EXPECT_EQ(b.rows("SELECT COUNT(*) FROM invoices"), "1|\n");
  // The extra argument sent with k1 does not appear in the payload, which is why it did not count
  // as different data.
  EXPECT_EQ(b.rows("SELECT request_key, scope, payload, result FROM mutation_receipts ORDER BY rowid"),
            "empty-run|generate_due_invoices|{}|0|\nk1|generate_due_invoices|{}|1|\n");

  const std::string order = b.order("c-plain", {line(1, 5)});
  const std::string invoice = app.ok("generate_invoice", {{"salesOrderId", order}})["id"];
  b.sql("UPDATE invoices SET status = 'sent' WHERE id = '" + invoice + "'");
  // Uses up the key "paid" under another command, to set up the clash below.
  app.ok("record_payment", {{"invoiceId", invoice}, {"amount", 1}, {"requestKey", "paid"}});
  // Taken after the payment, so its receipt is part of what must stay unchanged.
  const std::string before = state();
  // A key that belongs to another command is refused; the run does not answer with the payment's
  // result.
  EXPECT_EQ(app.err("generate_due_invoices", {{"requestKey", "paid"}}),
            "Request key was already used for different data");
  // A key of nothing but blanks counts as empty and is refused, not treated as a call without a
  // key.
  EXPECT_EQ(app.err("generate_due_invoices", {{"requestKey", " \t"}}), "Empty request key");
  EXPECT_EQ(state(), before);

  // Without a key every call runs.
  EXPECT_EQ(app.ok("generate_due_invoices"), Json(1));
  // The template from 2030-04-01 moves to 2030-05-01 in the first run and to 2030-05-31 in this
  // one, so both find it due.
  EXPECT_EQ(app.ok("generate_due_invoices"), Json(1));
  // The receipts are those of empty-run, k1 and paid; calls without a key store none.
  EXPECT_EQ(b.rows("SELECT COUNT(*) FROM mutation_receipts"), "3|\n");
}

TEST_F(RecurringInvoices, OneBadTemplateRollsTheWholeRunBack) {
  // This valid template has the lower number, so it is invoiced before the bad one fails. Without
  // it there would be no work to roll back.
  create({{"next_due_date", "2030-05-01"}});
  const std::string bad = create({{"next_due_date", "2030-06-01"}});
  struct Case {
    // The part of an UPDATE that follows SET; each one spoils a single column of the bad template.
    const char* sql;
    const char* message;
  } cases[] = {
      {"lines_json = '[]'", "Recurring template contains invalid quantities or interval"},
      {"lines_json = '[{\"qty\":0.0,\"unit_price\":1.0}]'",
       "Recurring template contains invalid quantities or interval"},
      {"lines_json = '[{\"qty\":1.0,\"unit_price\":-1.0}]'",
       "Recurring template contains invalid quantities or interval"},
      {"interval_days = 0", "Recurring template contains invalid quantities or interval"},
      {"lines_json = '{\"qty\":1}'", "invalid type: expected a sequence of RecurringLineItem"},
      {"lines_json = '[{\"unit_price\":1.0}]'", "missing field `qty`"},
      {"next_due_date = '2030-06-01x'", "NOT NULL constraint failed: recurring_invoices.next_due_date"},
  };
  // The date case ends in x yet still sorts before 2030-06-14 as text, so the template is picked
  // as due and fails when its date is moved.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    // Puts the row back to valid values first, so that a case is not affected by the one before
    // it.
    b.sql(std::string("UPDATE recurring_invoices SET interval_days = 30, next_due_date = '2030-06-01', lines_json = "
                      "'[{\"qty\":1.0,\"unit_price\":1.0}]' WHERE id = '") +
          bad + "'");
    b.sql(std::string("UPDATE recurring_invoices SET ") + c.sql + " WHERE id = '" + bad + "'");
    const std::string before = state();
    // The same key serves for each case: a failed run must leave no receipt, or the next call
    // would be answered from it instead of running.
    EXPECT_EQ(app.err("generate_due_invoices", {{"requestKey", "run"}}), c.message);
    EXPECT_EQ(state(), before);
  }
  // Restores the date too, since the last case left one that cannot be moved on.
  b.sql("UPDATE recurring_invoices SET next_due_date = '2030-06-01', lines_json = 'not json' WHERE id = '" + bad + "'");
  const std::string before = state();
  // Looks for a fragment because the rest of the message is the JSON reader's own wording.
  EXPECT_NE(app.err("generate_due_invoices", {{"requestKey", "run"}}).find("parse error"), std::string::npos);
  EXPECT_EQ(state(), before);

  // A row that cannot be read as a template is passed over; pausing the bad one lets the others through.
  b.sql("UPDATE recurring_invoices SET interval_days = 'monthly' WHERE id = '" + bad + "'");
  // The lines are still not JSON, but the unreadable interval drops the row before they are
  // parsed. The key that failed so often now works, and one invoice is made.
  EXPECT_EQ(app.ok("generate_due_invoices", {{"requestKey", "run"}}), Json(1));
  // The number is the first of the sequence, so the failed runs used none up.
  EXPECT_EQ(b.rows("SELECT invoice_number FROM invoices"), "INV-1001|\n");
}

}  // namespace plixa::test
