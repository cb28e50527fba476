// Corrections of customer money through the dispatcher: reversing a payment, refunding available credit,
// reversing an applied credit and crediting a return. Each one's rows, balances and mirrored or new entries, the
// request-key receipt, the order in which they depend on each other, and refusals that leave nothing behind.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "core/sales/sales_fixture.h"
#include "core/util/clock.h"

namespace plixa::test {
namespace {

// Drives the money corrections through dispatcher commands and checks them by reading rows back as
// text, a "|" after each column and a newline after each row. Each test starts from its own App,
// builds invoices, payments, applications or returns with the helpers, and plants by direct SQL
// the states it needs but does not reach by command. The balances belong to the one customer
// 'c-plain', so a figure asserted late in a test depends on the steps before it. Repeated and
// refused commands are checked by comparing footprint() before and after. The month lock stays in
// force once set, which is why tests that use it do so last.
class MoneyCorrections : public ::testing::Test {
 protected:
  MoneyCorrections() : b(app) {}

  // An untaxed "sent" invoice of 'c-plain' for `total`.
  std::string invoice(double total) {
    // The null tax rate keeps the invoice total equal to the line price, so the tests can assert
    // round balances.
    std::string order = b.order("c-plain", {line(1, total)}, {{"tax_rate_id", nullptr}});
    return app.ok("generate_invoice", {{"salesOrderId", order}})["id"];
  }
  // Records a payment; returns its id.
  std::string pay(const std::string& invoice_id, double amount) {
    app.ok("record_payment", {{"invoiceId", invoice_id}, {"amount", amount}});
    // The newest rowid is the payment just recorded. The text read back is the id followed by "|"
    // and a newline, and the first 36 characters cut it down to the id.
    return b.rows("SELECT id FROM invoice_payments ORDER BY rowid DESC LIMIT 1").substr(0, 36);
  }
  // Applies credit; returns the application's id.
  std::string apply(const std::string& invoice_id, double amount) {
    app.ok("apply_credit", {{"customerId", "c-plain"}, {"invoiceId", invoice_id}, {"amount", amount}});
    return b.rows("SELECT id FROM credit_applications ORDER BY rowid DESC LIMIT 1").substr(0, 36);
  }
  // Writes the balance directly and posts no entry, so the ledger does not follow it. The amount
  // is spliced into the SQL as text, which lets a test set a fraction of a cent such as 49.9995.
  void give_credit(const std::string& amount) {
    b.sql("UPDATE customers SET credit_balance = " + amount + " WHERE id = 'c-plain'");
  }
  std::string invoice_row(const std::string& id) {
    return b.rows("SELECT amount_paid, balance_due, status FROM invoices WHERE id = '" + id + "'");
  }
  std::string credit() { return b.rows("SELECT credit_balance FROM customers WHERE id = 'c-plain'"); }
  // The entries of a source type: source id, description, then account, debit and credit of each line.
  std::string entries(const std::string& source_type) {
    // Rows come in posting order, then in line order, so the expected strings also fix the order
    // of the lines within an entry. The inner joins mean an entry without lines would not appear.
    return b.rows(
        "SELECT e.source_id, e.description, a.account_number, l.debit, l.credit FROM journal_entries e "
        "JOIN journal_entry_lines l ON l.journal_entry_id = e.id JOIN accounts a ON a.id = l.account_id "
        "WHERE e.source_type = '" +
        source_type + "' ORDER BY e.rowid, l.sort_order");
  }
  // Everything a money correction may write.
  std::string footprint() {
    // Sorting by id keeps two snapshots comparable. Refunds, journal entries and receipts enter
    // only as counts, so what an entry contains has to be checked with entries().
    return b.rows("SELECT amount_paid, balance_due, status FROM invoices ORDER BY id") + credit() +
           b.rows("SELECT id, reversed_at, reversal_reason FROM invoice_payments ORDER BY id") +
           b.rows("SELECT id, reversed_at, reversal_reason FROM credit_applications ORDER BY id") +
           b.rows("SELECT status, credit_issued FROM return_authorizations ORDER BY id") +
           b.rows(
               "SELECT (SELECT COUNT(*) FROM credit_refunds), (SELECT COUNT(*) FROM journal_entries), "
               "(SELECT COUNT(*) FROM mutation_receipts)");
  }
  void lock_this_month() {
    // The date is cut by position as YYYY-MM-DD, and std::stoi drops the leading zero:
    // "2030-01-15" would give year 2030 and month 1.
    const std::string today = today_local();
    b.sql("INSERT INTO fiscal_periods (id, year, month, is_locked) VALUES ('fp', " +
          std::to_string(std::stoi(today.substr(0, 4))) + ", " + std::to_string(std::stoi(today.substr(5, 2))) +
          ", 1)");
  }
  // SQLite turns autocommit off while a transaction or an outermost savepoint is open, so true
  // here means the command closed what it opened.
  bool autocommit() { return sqlite3_get_autocommit(app.db().getHandle()) != 0; }

  // Runs each refusal under a request key and checks that it wrote nothing, the receipt included.
  struct Refusal {
    const char* command;
    Json args;
    std::string error;
  };
  void expect_refusals(const std::vector<Refusal>& cases) {
    // One snapshot serves the whole list: each case must leave the state as it was, so the next
    // starts from the same state.
    const std::string before = footprint();
    for (const Refusal& c : cases) {
      Json keyed = c.args;
      // With a key the command could leave a receipt. The receipt count in footprint() would then
      // grow and fail the case.
      keyed["requestKey"] = "k-refused";
      EXPECT_EQ(app.err(c.command, keyed), c.error) << c.command << " " << c.args.dump();
      EXPECT_EQ(footprint(), before) << c.command << " " << c.args.dump();
      EXPECT_TRUE(autocommit());
    }
  }

  // Must stay declared before `b`: members are constructed in declaration order, and `b` is built
  // from this App.
  App app;
  SalesBook b;
};

// ---------------------------------------------------------------- payment reversal

TEST_F(MoneyCorrections, AReversedPaymentGivesBackTheBalanceTakesBackTheExcessAndMirrorsItsEntry) {
  const std::string id = invoice(100);
  // Of the 150, the invoice takes 100 and the remaining 50 becomes available credit, so the
  // reversal has two balances to undo.
  const std::string payment = pay(id, 150);
  ASSERT_EQ(invoice_row(id), "100.0|0.0|paid|\n");
  ASSERT_EQ(credit(), "50.0|\n");

  // The spaces around the reason are deliberate: the row and the entry below must carry them
  // untrimmed.
  EXPECT_TRUE(app.ok("reverse_invoice_payment", {{"id", payment}, {"reason", " Bounced "}}).is_null());
  EXPECT_EQ(invoice_row(id), "0.0|100.0|sent|\n");
  EXPECT_EQ(credit(), "0.0|\n");
  // The time of the reversal cannot be known in advance, so only its shape is matched; GLOB yields
  // 1 when it fits.
  EXPECT_EQ(
      b.rows("SELECT reversed_at GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]', "
             "reversal_reason FROM invoice_payments"),
      "1| Bounced |\n");
  // Each line swaps the sides of the payment's own entry: cash 1010 is credited the full 150,
  // while 1100 is debited the applied 100 and 2250 the excess 50.
  EXPECT_EQ(entries("payment_reversal"), payment + "| Bounced |1010|0.0|150.0|\n" + payment +
                                             "| Bounced |1100|100.0|0.0|\n" + payment + "| Bounced |2250|50.0|0.0|\n");

  // Reversing it again changes nothing; a new payment then pays the invoice as before.
  const std::string after = footprint();
  EXPECT_TRUE(app.ok("reverse_invoice_payment", {{"id", payment}, {"reason", "again"}}).is_null());
  EXPECT_EQ(footprint(), after);
  pay(id, 100);
  EXPECT_EQ(invoice_row(id), "100.0|0.0|paid|\n");
  // The back-posting leaves the reversed payment alone: its entry and the mirror net to zero.
  EXPECT_EQ(app.ok("sync_gl")["payments_posted"], 0);
  // Cash over the whole test: 150 received, 150 mirrored out and 100 from the new payment leave
  // 100.
  EXPECT_EQ(b.rows("SELECT SUM(l.debit) - SUM(l.credit) FROM journal_entries e JOIN journal_entry_lines l ON "
                   "l.journal_entry_id = e.id JOIN accounts a ON a.id = l.account_id WHERE a.account_number = '1010'"),
            "100.0|\n");
}

// The payment's excess of 50 pays part of the second invoice, so the customer has no credit left
// for the reversal to take back. The application has to be reversed first, and then the same
// payment reversal goes through.
TEST_F(MoneyCorrections, APaymentWhoseCreditWasSpentWaitsForThatCreditToComeBack) {
  const std::string first = invoice(100);
  const std::string second = invoice(80);
  const std::string payment = pay(first, 150);
  const std::string application = apply(second, 50);
  ASSERT_EQ(credit(), "0.0|\n");
  expect_refusals({{"reverse_invoice_payment",
                    {{"id", payment}, {"reason", "r"}},
                    "Payment cannot be reversed while its credit is spent or invoice is void"}});

  EXPECT_TRUE(app.ok("reverse_invoice_credit", {{"id", application}, {"reason", "Applied by mistake"}}).is_null());
  // The second invoice owed 30 after the application (80 - 50), and the returned 50 brings it back
  // to 80.
  EXPECT_EQ(invoice_row(second), "0.0|80.0|sent|\n");
  EXPECT_EQ(credit(), "50.0|\n");
  EXPECT_EQ(entries("credit_reversal"), application + "|Applied by mistake|2250|0.0|50.0|\n" + application +
                                            "|Applied by mistake|1100|50.0|0.0|\n");
  // The credit is 50 again, which covers the excess exactly and ends at zero.
  EXPECT_TRUE(app.ok("reverse_invoice_payment", {{"id", payment}, {"reason", "r"}}).is_null());
  EXPECT_EQ(credit(), "0.0|\n");

  // Reversing the application again changes nothing.
  const std::string after = footprint();
  EXPECT_TRUE(app.ok("reverse_invoice_credit", {{"id", application}, {"reason", "again"}}).is_null());
  EXPECT_EQ(footprint(), after);
}

TEST_F(MoneyCorrections, CreditShortOfTheExcessByLessThanATenthOfACentStillReversesAndStopsAtZero) {
  const std::string payment = pay(invoice(100), 150);
  // The reversal has to take 50 from 49.9995. The shortfall of 0.0005 is tolerated, and the
  // balance ends at 0 instead of -0.0005.
  give_credit("49.9995");
  EXPECT_TRUE(app.ok("reverse_invoice_payment", {{"id", payment}, {"reason", "r"}}).is_null());
  EXPECT_EQ(credit(), "0.0|\n");
}

TEST_F(MoneyCorrections, AnUnpostedPaymentIsBackPostedThenMirrored) {
  const std::string id = invoice(60);
  // Inserting the payment by SQL skips record_payment, so no entry exists for it. The update has
  // no WHERE because this test holds a single invoice.
  b.sql("INSERT INTO invoice_payments (id, invoice_id, amount, payment_date) VALUES ('old', '" + id +
        "', 60, date('now')); UPDATE invoices SET amount_paid = 60, balance_due = 0, status = 'paid'");
  EXPECT_TRUE(app.ok("reverse_invoice_payment", {{"id", "old"}, {"reason", "Entered twice"}}).is_null());
  // Debit minus credit per source type and account shows both entries at once: 60 into cash and
  // out of 1100, then the same with opposite signs. The payment equals the invoice, so there is no
  // excess and no 2250 line.
  EXPECT_EQ(b.rows("SELECT e.source_type, a.account_number, SUM(l.debit - l.credit) FROM journal_entries e "
                   "JOIN journal_entry_lines l ON l.journal_entry_id = e.id JOIN accounts a ON a.id = l.account_id "
                   "WHERE e.source_id = 'old' GROUP BY 1, 2 ORDER BY 1, 2"),
            "invoice_payment|1010|60.0|\ninvoice_payment|1100|-60.0|\n"
            "payment_reversal|1010|-60.0|\npayment_reversal|1100|60.0|\n");
  EXPECT_EQ(invoice_row(id), "0.0|60.0|sent|\n");
}

TEST_F(MoneyCorrections, PaymentReversalRefusals) {
  const std::string open = invoice(100);
  const std::string payment = pay(open, 40);
  const std::string voided = invoice(50);
  const std::string on_void = pay(voided, 50);
  // Voided only after the payment was recorded, so the payment is a posted one and the invoice's
  // status is what refuses the reversal.
  b.sql("UPDATE invoices SET status = 'void' WHERE id = '" + voided + "'");
  const std::string unposted = invoice(70);
  // This payment has no entry and is dated in a locked month, so its reversal stops at the
  // back-posting step. The message names 2030-01, unlike the one for the current month at the end
  // of this test.
  b.sql("INSERT INTO invoice_payments (id, invoice_id, amount, payment_date) VALUES ('jan', '" + unposted +
        "', 70, '2030-01-15'); UPDATE invoices SET amount_paid = 70, balance_due = 0 WHERE id = '" + unposted +
        "'; INSERT INTO fiscal_periods (id, year, month, is_locked) VALUES ('jan', 2030, 1, 1)");
  expect_refusals({
      {"reverse_invoice_payment", {{"id", payment}, {"reason", "  "}}, "A reason is required"},
      {"reverse_invoice_payment", {{"id", "nope"}, {"reason", "r"}}, "Query returned no rows"},
      {"reverse_invoice_payment",
       {{"id", on_void}, {"reason", "r"}},
       "Payment cannot be reversed while its credit is spent or invoice is void"},
      // The back-posting cannot post this payment: its month is locked.
      {"reverse_invoice_payment", {{"id", "jan"}, {"reason", "r"}}, "Accounting period 2030-01 is locked"},
  });
  // The invoice no longer carries the applied part.
  b.sql("UPDATE invoices SET amount_paid = 39.99 WHERE id = '" + open + "'");
  // The payment applied 40 and the invoice now shows 39.99 paid; one cent short is already too
  // much.
  expect_refusals({{"reverse_invoice_payment",
                    {{"id", payment}, {"reason", "r"}},
                    "Payment cannot be reversed while its credit is spent or invoice is void"}});
  // Restores the paid amount, so that the lock is the only thing left to refuse the reversal.
  b.sql("UPDATE invoices SET amount_paid = 40 WHERE id = '" + open + "'");
  lock_this_month();
  expect_refusals(
      {{"reverse_invoice_payment", {{"id", payment}, {"reason", "r"}}, "Current accounting period is locked"}});
}

// ---------------------------------------------------------------- credit refund

TEST_F(MoneyCorrections, ARefundTakesCentsOutOfTheCreditAndPaysThemFromCash) {
  give_credit("50");
  // The amount of 20.004 becomes 20.00 in cents. Both calls carry the same request key, so the
  // second must not refund again: the credit ends at 30, not 10.
  Json args{{"customerId", "c-plain"}, {"amount", 20.004}, {"reason", "Cheque sent"}, {"requestKey", "k-1"}};
  EXPECT_TRUE(app.ok("refund_customer_credit", args).is_null());
  EXPECT_TRUE(app.ok("refund_customer_credit", args).is_null());
  EXPECT_EQ(credit(), "30.0|\n");
  EXPECT_EQ(b.rows("SELECT customer_id, amount, reason FROM credit_refunds"), "c-plain|20.0|Cheque sent|\n");
  const std::string id = b.rows("SELECT id FROM credit_refunds").substr(0, 36);
  EXPECT_EQ(entries("credit_refund"), id + "|Cheque sent|2250|20.0|0.0|\n" + id + "|Cheque sent|1010|0.0|20.0|\n");
  // The payload keeps the amount as sent.
  EXPECT_EQ(b.rows("SELECT payload FROM mutation_receipts"), "[\"c-plain\",20.004,\"Cheque sent\"]|\n");

  // All of what is left, and a tenth of a cent more, is accepted; the credit stops at zero.
  EXPECT_TRUE(
      app.ok("refund_customer_credit", {{"customerId", "c-plain"}, {"amount", 29.0}, {"reason", "r"}}).is_null());
  // The refund of 29 left 1.00. Setting 0.9995 instead puts the next refund of 1 over the balance
  // by 0.0005, within what is tolerated.
  give_credit("0.9995");
  EXPECT_TRUE(app.ok("refund_customer_credit", {{"customerId", "c-plain"}, {"amount", 1}, {"reason", "r"}}).is_null());
  EXPECT_EQ(credit(), "0.0|\n");
}

TEST_F(MoneyCorrections, RefundRefusals) {
  give_credit("10");
  // The amount is taken as Json, so each case passes its number on with the type it was written
  // in.
  auto refund = [](Json amount, const std::string& reason = "r", const std::string& customer = "c-plain") {
    return Json{{"customerId", customer}, {"amount", std::move(amount)}, {"reason", reason}};
  };
  // The first case has a blank reason and a zero amount, which proves that the reason is checked
  // first. The amount 0.004 is positive but comes to zero cents, and 10.01 is one cent over the
  // credit of 10. The last case leaves the amount out and is refused for its arguments.
  expect_refusals({
      {"refund_customer_credit", refund(0, "\n"), "A reason is required"},
      {"refund_customer_credit", refund(0.004), "Amount must be positive and finite"},
      {"refund_customer_credit", refund(-5), "Amount must be positive and finite"},
      {"refund_customer_credit", refund(5, "r", "nobody"), "Query returned no rows"},
      {"refund_customer_credit", refund(10.01), "Refund exceeds available customer credit"},
      {"refund_customer_credit", Json{{"customerId", "c-plain"}, {"reason", "r"}},
       "invalid args `amount` for command `refund_customer_credit`: command refund_customer_credit missing required "
       "key amount"},
  });
  // A refund of 5 fits the credit of 10, so only the lock can refuse it.
  lock_this_month();
  expect_refusals({{"refund_customer_credit", refund(5), "Current accounting period is locked"}});
}

// ---------------------------------------------------------------- credit-application reversal

TEST_F(MoneyCorrections, AReversedApplicationStoresCentsAndKeepsAVoidInvoiceVoid) {
  // 0.3 - 0.1 and 0.1 + 0.2 do not come out in cents in binary.
  give_credit("0.3");
  const std::string id = invoice(0.3);
  const std::string small = apply(id, 0.1);
  const std::string rest = apply(id, 0.2);
  ASSERT_EQ(invoice_row(id), "0.3|0.0|paid|\n");
  app.ok("reverse_invoice_credit", {{"id", small}, {"reason", "r"}});
  // Comparing inside SQL keeps the check independent of how a double is printed: 0.3 - 0.1 gives
  // 0.19999999999999998 in binary, which is not equal to 0.2 and would yield 0 here.
  EXPECT_EQ(b.rows("SELECT amount_paid = 0.2, balance_due = 0.1, status FROM invoices"), "1|1|sent|\n");
  app.ok("reverse_invoice_credit", {{"id", rest}, {"reason", "r"}});
  // Same check for the sum: 0.1 + 0.2 gives 0.30000000000000004 unless the balance is brought back
  // to cents.
  EXPECT_EQ(b.rows("SELECT credit_balance = 0.3 FROM customers WHERE id = 'c-plain'"), "1|\n");
  EXPECT_EQ(invoice_row(id), "0.0|0.3|sent|\n");

  // An invoice voided while a credit stood on it (as older data may hold) stays void and owes nothing.
  give_credit("40");
  const std::string voided = invoice(40);
  const std::string application = apply(voided, 40);
  // The application is left unreversed on the void invoice. Its reversal must lower the paid
  // amount from 40 to 0 and return the credit, yet leave the balance due at 0.
  b.sql("UPDATE invoices SET status = 'void', balance_due = 0 WHERE id = '" + voided + "'");
  app.ok("reverse_invoice_credit", {{"id", application}, {"reason", "r"}});
  EXPECT_EQ(invoice_row(voided), "0.0|0.0|void|\n");
  EXPECT_EQ(credit(), "40.0|\n");
}

TEST_F(MoneyCorrections, CreditReversalRefusals) {
  give_credit("40");
  const std::string application = apply(invoice(40), 40);
  expect_refusals({
      {"reverse_invoice_credit", {{"id", application}, {"reason", ""}}, "A reason is required"},
      {"reverse_invoice_credit", {{"id", "nope"}, {"reason", "r"}}, "Query returned no rows"},
  });
  // The application is still unreversed after the refusals above. Had it been reversed, another
  // reversal would succeed without posting and never meet the lock.
  lock_this_month();
  expect_refusals(
      {{"reverse_invoice_credit", {{"id", application}, {"reason", "r"}}, "Current accounting period is locked"}});
}

// ---------------------------------------------------------------- return credit

class ReturnCredits : public MoneyCorrections {
 protected:
  // A return of 'c-plain' with lines 2 x 12.50 and 1 x 5.00 of p1, authorized and received.
  std::string received_return() {
    // The steps follow the life of a return: created, given its lines, authorized, received. The
    // lines are worth 2 x 12.50 + 1 x 5.00 = 30, the most that can be credited.
    const std::string id = app.ok("create_rma", {{"input", {{"customer_id", "c-plain"}}}})["id"];
    for (auto [qty, price] : {std::pair{2.0, 12.5}, std::pair{1.0, 5.0}})
      app.ok("add_rma_line",
             {{"input", {{"rma_id", id}, {"part_id", "p1"}, {"quantity", qty}, {"unit_price", price}}}});
    app.ok("authorize_rma", {{"id", id}});
    app.ok("receive_rma", {{"id", id}});
    return id;
  }
  static Json credit_args(const std::string& id, Json amount, const std::string& reason = "Damaged in transit") {
    return Json{{"id", id}, {"amount", std::move(amount)}, {"reason", reason}};
  }
};

TEST_F(ReturnCredits, AReceivedReturnIsCreditedOnceUpToItsLineValue) {
  const std::string id = received_return();
  // Tried before any credit is issued, so the one cent over 30 is what refuses it.
  expect_refusals({{"issue_rma_credit", credit_args(id, 30.01), "Credit exceeds the return's line value"}});
  Json args = credit_args(id, 30);
  // The key makes the second call a repeat that succeeds without crediting again. A new request on
  // the credited return is refused, as shown further down.
  args["requestKey"] = "k-1";
  EXPECT_TRUE(app.ok("issue_rma_credit", args).is_null());
  EXPECT_TRUE(app.ok("issue_rma_credit", args).is_null());
  EXPECT_EQ(credit(), "30.0|\n");
  EXPECT_EQ(app.ok("get_rma_detail", {{"id", id}})["credit_issued"], 30.0);
  EXPECT_EQ(entries("rma_credit"),
            id + "|Damaged in transit|4100|30.0|0.0|\n" + id + "|Damaged in transit|2250|0.0|30.0|\n");
  expect_refusals({{"issue_rma_credit", credit_args(id, 1), "Return must be received and not already credited"}});

  // Closing a credited return keeps its credit; a closed return whose goods came back can still be credited once.
  app.ok("close_rma", {{"id", id}});
  EXPECT_EQ(app.ok("get_rma_detail", {{"id", id}})["credit_issued"], 30.0);
  const std::string closed = received_return();
  app.ok("close_rma", {{"id", closed}});
  // The amount 12.344 is stored as 12.34, and with the 30 from the first return the customer's
  // credit comes to 42.34.
  EXPECT_TRUE(app.ok("issue_rma_credit", credit_args(closed, 12.344)).is_null());
  EXPECT_EQ(b.rows("SELECT credit_issued FROM return_authorizations WHERE id = '" + closed + "'"), "12.34|\n");
  EXPECT_EQ(credit(), "42.34|\n");
}

TEST_F(ReturnCredits, RefusalsLeaveTheReturnAndTheCreditAsTheyWere) {
  const std::string received = received_return();
  const std::string draft = app.ok("create_rma", {{"input", {{"customer_id", "c-plain"}}}})["id"];
  app.ok("add_rma_line", {{"input", {{"rma_id", draft}, {"part_id", "p1"}, {"quantity", 1}, {"unit_price", 9}}}});
  const std::string authorized = app.ok("create_rma", {{"input", {{"customer_id", "c-plain"}}}})["id"];
  app.ok("add_rma_line", {{"input", {{"rma_id", authorized}, {"part_id", "p1"}, {"quantity", 1}, {"unit_price", 9}}}});
  app.ok("authorize_rma", {{"id", authorized}});
  // Closed before its goods came back: nothing was returned to credit.
  const std::string unreturned = app.ok("create_rma", {{"input", {{"customer_id", "c-plain"}}}})["id"];
  app.ok("add_rma_line", {{"input", {{"rma_id", unreturned}, {"part_id", "p1"}, {"quantity", 1}, {"unit_price", 9}}}});
  // Closed straight from draft. It ends in the same status as a return closed after receipt, so
  // the status alone cannot decide whether a credit is allowed.
  app.ok("close_rma", {{"id", unreturned}});
  // Received before lines were required: worth nothing.
  const std::string empty = app.ok("create_rma", {{"input", {{"customer_id", "c-plain"}}}})["id"];
  // The status is set by SQL to get a received return without lines. Its line value is 0, so even
  // a single cent exceeds it.
  b.sql("UPDATE return_authorizations SET status = 'received' WHERE id = '" + empty + "'");

  // The reason and amount cases use the received return, which could otherwise be credited, so
  // each is refused for its own argument. The first also has a zero amount and shows that the
  // reason comes first.
  expect_refusals({
      {"issue_rma_credit", credit_args(received, 0, " "), "A reason is required"},
      {"issue_rma_credit", credit_args(received, 0), "Amount must be positive and finite"},
      {"issue_rma_credit", credit_args(received, -3), "Amount must be positive and finite"},
      {"issue_rma_credit", credit_args(received, 0.004), "Amount must be positive and finite"},
      {"issue_rma_credit", credit_args("nope", 5), "Query returned no rows"},
      {"issue_rma_credit", credit_args(draft, 5), "Return must be received and not already credited"},
      {"issue_rma_credit", credit_args(authorized, 5), "Return must be received and not already credited"},
      {"issue_rma_credit", credit_args(unreturned, 5), "Return must be received and not already credited"},
      {"issue_rma_credit", credit_args(empty, 0.01), "Credit exceeds the return's line value"},
  });
  // The received return is still uncredited and 5 is within its 30, which leaves the lock as the
  // only obstacle.
  lock_this_month();
  expect_refusals({{"issue_rma_credit", credit_args(received, 5), "Current accounting period is locked"}});
}

}  // namespace
}  // namespace plixa::test
