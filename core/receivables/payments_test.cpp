// Customer payments through the dispatcher: the applied part and the excess to credit, the invoice's status,
// the entry posted at once, the request-key receipt, and refusals that leave nothing behind.
#include <gtest/gtest.h>

#include "core/sales/sales_fixture.h"

namespace plixa::test {

namespace {

// Pays invoices of c-plain through the record_payment command and reads the tables back. The
// string helpers end each column with a bar and each row with a newline, so a whole row is
// compared at once.
class Payments : public ::testing::Test {
 protected:
  Payments() : b(app) {}

  // An untaxed invoice of 'c-plain' for `total`, in `status`.
  std::string invoice(double total, const std::string& status = "sent") {
    std::string order = b.order("c-plain", {line(1, total)}, {{"tax_rate_id", nullptr}});
    std::string id = app.ok("generate_invoice", {{"salesOrderId", order}})["id"];
    b.sql("UPDATE invoices SET status = '" + status + "' WHERE id = '" + id + "'");
    return id;
  }
  // For payments expected to succeed; refusals go through app.err instead. Since extra is merged
  // last, it can add a request key.
  Json pay(const std::string& id, Json amount, Json extra = Json::object()) {
    Json args{{"invoiceId", id}, {"amount", std::move(amount)}};
    args.update(extra);
    return app.ok("record_payment", args);
  }
  std::string invoice_row(const std::string& id) {
    return b.rows("SELECT amount_paid, balance_due, status FROM invoices WHERE id = '" + id + "'");
  }
  // Has no WHERE clause, so a test also sees a payment that should not be there.
  std::string payments() { return b.rows("SELECT amount, received_amount, credit_amount FROM invoice_payments"); }
  std::string credit() { return b.rows("SELECT credit_balance FROM customers WHERE id = 'c-plain'"); }
  // Every posted line of customer payments: account number, debit, credit, memo.
  std::string entries() {
    return b.rows(
        "SELECT a.account_number, l.debit, l.credit, l.description FROM journal_entries e "
        "JOIN journal_entry_lines l ON l.journal_entry_id = e.id JOIN accounts a ON a.id = l.account_id "
        "WHERE e.source_type = 'invoice_payment' ORDER BY e.rowid, l.sort_order");
  }
  // Everything a refused payment must leave as it was.
  std::string state(const std::string& id) {
    return invoice_row(id) + payments() + credit() + b.rows("SELECT COUNT(*) FROM journal_entries") +
           b.rows("SELECT COUNT(*) FROM mutation_receipts");
  }

  // Declared before b because b is constructed from it.
  App app;
  SalesBook b;
};

}  // namespace

// The last field holds the expected ledger lines: 150 on 100 due gives cash 150, receivable 100
// and credits 50, while without an excess no 2250 line appears. A draft of 80 paid with 30 ends as
// sent, and 12.3456 is rounded to 12.35 before use, which leaves 87.65.
TEST_F(Payments, AppliesWhatTheInvoiceOwesAndMovesTheExcessToCredit) {
  struct Case {
    double total;
    const char* status;
    double amount;
    double reply;
    const char* invoice;
    const char* payment;
    const char* credit;
    const char* entry;
  } cases[] = {
      {100, "sent", 40, 60, "40.0|60.0|sent|\n", "40.0|40.0|0.0|\n", "0.0|\n",
       "1010|40.0|0.0|Customer payment|\n1100|0.0|40.0|Customer payment|\n"},
      {100, "sent", 150, 0, "100.0|0.0|paid|\n", "100.0|150.0|50.0|\n", "50.0|\n",
       "1010|150.0|0.0|Customer payment|\n1100|0.0|100.0|Customer payment|\n2250|0.0|50.0|Customer payment|\n"},
      {80, "draft", 30, 50, "30.0|50.0|sent|\n", "30.0|30.0|0.0|\n", "0.0|\n",
       "1010|30.0|0.0|Customer payment|\n1100|0.0|30.0|Customer payment|\n"},
      {80, "overdue", 80, 0, "80.0|0.0|paid|\n", "80.0|80.0|0.0|\n", "0.0|\n",
       "1010|80.0|0.0|Customer payment|\n1100|0.0|80.0|Customer payment|\n"},
      {100, "sent", 12.3456, 87.65, "12.35|87.65|sent|\n", "12.35|12.35|0.0|\n", "0.0|\n",
       "1010|12.35|0.0|Customer payment|\n1100|0.0|12.35|Customer payment|\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    // payments() and entries() read whole tables and the credit would carry over, so each case
    // starts with them cleared.
    b.sql(
        "DELETE FROM journal_entry_lines; DELETE FROM journal_entries; DELETE FROM invoice_payments; "
        "UPDATE customers SET credit_balance = 0");
    std::string id = invoice(c.total, c.status);
    EXPECT_EQ(pay(id, c.amount), Json(c.reply));
    EXPECT_EQ(invoice_row(id), c.invoice);
    EXPECT_EQ(payments(), c.payment);
    EXPECT_EQ(credit(), c.credit);
    EXPECT_EQ(entries(), c.entry);
  }
}

// In doubles 0.3 - 0.1 - 0.2 is not exactly 0, yet rounding to cents after each payment must end
// at exactly 0 with status paid.
TEST_F(Payments, CentsThatAddUpSettleTheInvoice) {
  std::string id = invoice(0.3);
  EXPECT_NEAR(pay(id, 0.1).get<double>(), 0.2, 1e-12);
  EXPECT_EQ(pay(id, 0.2), Json(0.0));
  EXPECT_EQ(invoice_row(id), "0.3|0.0|paid|\n");
  // Once the invoice is settled even one cent is refused; it does not turn into credit.
  EXPECT_EQ(app.err("record_payment", {{"invoiceId", id}, {"amount", 0.01}}), "Invoice is void or already settled");
}

TEST_F(Payments, RefusalsLeaveEverythingAsItWas) {
  std::string open = invoice(100);
  std::string voided = invoice(100, "void");
  std::string settled = invoice(100);
  // The balance is zeroed while the status stays sent, so the refusal rests on balance_due.
  b.sql("UPDATE invoices SET balance_due = 0 WHERE id = '" + settled + "'");
  struct Case {
    std::string id;
    Json amount;
    const char* message;
  } cases[] = {
      {open, 0.004, "Amount must be positive and finite"}, {open, 0, "Amount must be positive and finite"},
      {open, -5, "Amount must be positive and finite"},    {voided, 10, "Invoice is void or already settled"},
      {settled, 10, "Invoice is void or already settled"}, {"no-such-invoice", 10, "Query returned no rows"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::string before = state(c.id);
    // The cases share key k-1: a refusal that left a receipt would make the next case fail with a
    // message about the key.
    EXPECT_EQ(app.err("record_payment", {{"invoiceId", c.id}, {"amount", c.amount}, {"requestKey", "k-1"}}), c.message);
    EXPECT_EQ(state(c.id), before);
  }
}

// Both refusals come late: the payment row, the invoice and the credit have been written by the
// time the account lookup or the posting fails, so it takes the rollback to bring the state back.
TEST_F(Payments, APostingRefusalRollsTheWholePaymentBack) {
  std::string id = invoice(100);
  b.sql("INSERT INTO customers (id, customer_number, name) VALUES ('c-x', 'C-9', 'X')");
  struct Case {
    const char* setup;
    const char* undo;
    const char* message;
  } cases[] = {
      {"UPDATE accounts SET is_active = 0 WHERE account_number = '2250'",
       "UPDATE accounts SET is_active = 1 WHERE account_number = '2250'",
       "System account 2250 not found — chart of accounts may need setup"},
      {"INSERT INTO fiscal_periods (id, year, month, is_locked) VALUES "
       "('fp', CAST(strftime('%Y', 'now', 'localtime') AS INTEGER), "
       "CAST(strftime('%m', 'now', 'localtime') AS INTEGER), 1)",
       "DELETE FROM fiscal_periods", "Current accounting period is locked"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    b.sql(c.setup);
    std::string before = state(id);
    // An overpayment touches every table a payment writes.
    EXPECT_EQ(app.err("record_payment", {{"invoiceId", id}, {"amount", 150}, {"requestKey", "k-2"}}), c.message);
    EXPECT_EQ(state(id), before);
    // Undone after each case, so that the next one fails for its own reason and the retry at the
    // end can succeed.
    b.sql(c.undo);
  }
  EXPECT_EQ(pay(id, 150, {{"requestKey", "k-2"}}), Json(0.0));  // the failed key is free for the retry
}

TEST_F(Payments, ARequestKeyRecordsThePaymentOnce) {
  std::string id = invoice(100);
  EXPECT_EQ(pay(id, 40, {{"requestKey", "key-a"}}), Json(60.0));
  // Recorded again, the payment would leave 20, not 60.
  EXPECT_EQ(pay(id, 40, {{"requestKey", "key-a"}}), Json(60.0));
  EXPECT_EQ(payments(), "40.0|40.0|0.0|\n");
  EXPECT_EQ(b.rows("SELECT request_key, scope, payload, result FROM mutation_receipts"),
            "key-a|record_payment|[\"" + id + "\",40.0]|60.0|\n");

  std::string before = state(id);
  EXPECT_EQ(app.err("record_payment", {{"invoiceId", id}, {"amount", 41}, {"requestKey", "key-a"}}),
            "Request key was already used for different data");
  // A key made of blanks is refused as empty; it is not treated as a call without a key.
  EXPECT_EQ(app.err("record_payment", {{"invoiceId", id}, {"amount", 41}, {"requestKey", " \t "}}),
            "Empty request key");
  EXPECT_EQ(state(id), before);

  // The receipt answers even once the invoice has moved on.
  EXPECT_EQ(pay(id, 60, {{"requestKey", "key-b"}}), Json(0.0));
  // key-a still answers 60.0, the balance after its own payment, though the invoice now stands at
  // 0.
  EXPECT_EQ(pay(id, 40, {{"requestKey", "key-a"}}), Json(60.0));
  EXPECT_EQ(b.rows("SELECT result FROM mutation_receipts WHERE request_key = 'key-b'"), "0.0|\n");
}

// Two equal payments of 10 are both kept, since a repeat is recognised by its key and not by its
// content.
TEST_F(Payments, WithoutARequestKeyEachCallIsAPayment) {
  std::string id = invoice(100);
  EXPECT_EQ(pay(id, 10), Json(90.0));
  EXPECT_EQ(pay(id, 10), Json(80.0));
  EXPECT_EQ(payments(), "10.0|10.0|0.0|\n10.0|10.0|0.0|\n");
  EXPECT_EQ(b.rows("SELECT COUNT(*) FROM mutation_receipts"), "0|\n");
}

// The payment posted its entry when it was recorded, so running sync_gl twice must not add
// another. The invoice likewise ends with a single entry after both runs.
TEST_F(Payments, TheBackPostingLeavesAPostedPaymentAlone) {
  std::string id = invoice(100);
  pay(id, 150);
  app.ok("sync_gl");
  app.ok("sync_gl");
  EXPECT_EQ(b.rows("SELECT COUNT(*) FROM journal_entries WHERE source_type = 'invoice_payment'"), "1|\n");
  EXPECT_EQ(b.rows("SELECT COUNT(*) FROM journal_entries WHERE source_type = 'invoice'"), "1|\n");
}

}  // namespace plixa::test
