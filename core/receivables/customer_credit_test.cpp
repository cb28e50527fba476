// Customer credit spent on open invoices through the dispatcher: the cap at the balance due, the credit check,
// the entry posted at once, the request-key receipt, and refusals that leave nothing behind.
#include <gtest/gtest.h>

#include "core/sales/sales_fixture.h"

namespace plixa::test {

namespace {

// Drives apply_credit through the app's commands and checks the result in the tables. The credit
// spent is that of c-plain in each test; another customer appears only as the owner of an invoice.
class CustomerCredit : public ::testing::Test {
 protected:
  CustomerCredit() : b(app) {}

  // An untaxed "sent" invoice of the customer for `total`.
  std::string invoice(double total, const std::string& customer = "c-plain", const std::string& status = "sent") {
    std::string order = b.order(customer, {line(1, total)}, {{"tax_rate_id", nullptr}});
    std::string id = app.ok("generate_invoice", {{"salesOrderId", order}})["id"];
    // The status is forced by SQL after generation, which gives a draft or void invoice without
    // further commands.
    b.sql("UPDATE invoices SET status = '" + status + "' WHERE id = '" + id + "'");
    return id;
  }
  void give_credit(const std::string& amount, const std::string& customer = "c-plain") {
    b.sql("UPDATE customers SET credit_balance = " + amount + " WHERE id = '" + customer + "'");
  }
  Json args(const std::string& id, Json amount, Json extra = Json::object()) {
    Json a{{"customerId", "c-plain"}, {"invoiceId", id}, {"amount", std::move(amount)}};
    a.update(extra);
    return a;
  }
  std::string invoice_row(const std::string& id) {
    return b.rows("SELECT amount_paid, balance_due, status FROM invoices WHERE id = '" + id + "'");
  }
  std::string credit() { return b.rows("SELECT credit_balance FROM customers WHERE id = 'c-plain'"); }
  std::string entries() {
    return b.rows(
        "SELECT a.account_number, l.debit, l.credit, l.description FROM journal_entries e "
        "JOIN journal_entry_lines l ON l.journal_entry_id = e.id JOIN accounts a ON a.id = l.account_id "
        "WHERE e.source_type = 'credit_application' ORDER BY e.rowid, l.sort_order");
  }
  // Covers every invoice, not only the one passed in, along with the counts of applications,
  // entries and receipts. One string comparison then shows a stray change anywhere among them,
  // even a touched updated_at.
  std::string state(const std::string& id) {
    return b.rows("SELECT amount_paid, balance_due, status, updated_at FROM invoices ORDER BY id") + credit() +
           b.rows("SELECT COUNT(*) FROM credit_applications") + b.rows("SELECT COUNT(*) FROM journal_entries") +
           b.rows("SELECT COUNT(*) FROM mutation_receipts") + invoice_row(id);
  }

  // Must stay above b, which is constructed from it: members are initialised in declaration order.
  App app;
  SalesBook b;
};

}  // namespace

// The cases are a part payment, a request above the balance, half a cent, and a credit just under
// the amount. With 250 in credit and 150 asked, only the 100 due is applied, which leaves 150. The
// 0.005 case applies 0.01 and turns a draft into sent, because the new status depends only on
// whether a balance remains.
TEST_F(CustomerCredit, SpendsCreditUpToTheBalanceDue) {
  struct Case {
    const char* credit;
    double amount;
    const char* status;
    double reply;
    const char* invoice;
    const char* credit_after;
    const char* applied;
  } cases[] = {
      {"250", 40, "sent", 60, "40.0|60.0|sent|\n", "210.0|\n", "40.0"},
      {"250", 150, "sent", 0, "100.0|0.0|paid|\n", "150.0|\n", "100.0"},
      {"10", 0.005, "draft", 99.99, "0.01|99.99|sent|\n", "9.99|\n", "0.01"},
      // Within the credit tolerance, and the credit ends at zero rather than a fraction below it.
      {"99.9995", 100, "sent", 0, "100.0|0.0|paid|\n", "0.0|\n", "100.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    // The checks below read whole tables, so rows of the previous case have to go first; the
    // customer stays, and give_credit overwrites the balance.
    b.sql("DELETE FROM journal_entry_lines; DELETE FROM journal_entries; DELETE FROM credit_applications");
    give_credit(c.credit);
    std::string id = invoice(100, "c-plain", c.status);
    std::string updated = b.rows("SELECT updated_at FROM invoices WHERE id = '" + id + "'");
    EXPECT_EQ(app.ok("apply_credit", args(id, c.amount)), Json(c.reply));
    EXPECT_EQ(invoice_row(id), c.invoice);
    EXPECT_EQ(credit(), c.credit_after);
    EXPECT_EQ(b.rows("SELECT customer_id, invoice_id = '" + id + "', amount FROM credit_applications"),
              std::string("c-plain|1|") + c.applied + "|\n");
    EXPECT_EQ(entries(), std::string("2250|") + c.applied + "|0.0|Apply customer credit|\n1100|0.0|" + c.applied +
                             "|Apply customer credit|\n");
    // Unlike a payment, a credit application leaves the invoice's updated_at as it was.
    EXPECT_EQ(b.rows("SELECT updated_at FROM invoices WHERE id = '" + id + "'"), updated);
  }
}

TEST_F(CustomerCredit, RefusalsLeaveEverythingAsItWas) {
  // With 30 in credit, 40 is too much but 10 is affordable, so the cases asking 10 are refused for
  // a reason other than the credit.
  give_credit("30");
  std::string open = invoice(100);
  std::string voided = invoice(100, "c-plain", "void");
  std::string settled = invoice(100);
  // The status stays sent, so it is the zero balance that gets this invoice refused.
  b.sql("UPDATE invoices SET balance_due = 0 WHERE id = '" + settled + "'");
  std::string theirs = invoice(10, "c-taxed");
  std::string small = invoice(20);
  struct Case {
    Json args;
    const char* message;
  } cases[] = {
      {args(open, 40), "Insufficient credit balance"},
      {args(open, 0.004), "Amount must be positive and finite"},
      {args(open, -1), "Amount must be positive and finite"},
      {args(voided, 10), "Credit must apply to this customer's open invoice"},
      {args(settled, 10), "Credit must apply to this customer's open invoice"},
      {args(theirs, 10), "Credit must apply to this customer's open invoice"},
      {args("no-such-invoice", 10), "Query returned no rows"},
      {args(open, 10, {{"requestKey", "   "}}), "Empty request key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::string before = state(open);
    EXPECT_EQ(app.err("apply_credit", c.args), c.message);
    EXPECT_EQ(state(open), before);
  }
  // Asking for more than the credit is fine when the invoice's balance is within it.
  EXPECT_EQ(app.ok("apply_credit", args(small, 50)), Json(0.0));
  // The request for 50 was capped at the 20 due: 30 less 20 leaves 10.
  EXPECT_EQ(credit(), "10.0|\n");
}

TEST_F(CustomerCredit, APostingRefusalRollsTheApplicationBack) {
  give_credit("100");
  std::string id = invoice(100);
  // The lock covers the current local month and is added once the invoice exists. The refusal then
  // comes from the posting, after the application, the invoice and the credit have been written.
  b.sql(
      "INSERT INTO fiscal_periods (id, year, month, is_locked) VALUES ('fp', "
      "CAST(strftime('%Y', 'now', 'localtime') AS INTEGER), CAST(strftime('%m', 'now', 'localtime') AS INTEGER), 1)");
  std::string before = state(id);
  EXPECT_EQ(app.err("apply_credit", args(id, 40, {{"requestKey", "k"}})), "Current accounting period is locked");
  EXPECT_EQ(state(id), before);
  // With the period open again, the account lookup is what fails. Reusing key k also shows that
  // the first refusal stored no receipt.
  b.sql("DELETE FROM fiscal_periods; UPDATE accounts SET is_active = 0 WHERE account_number = '2250'");
  EXPECT_EQ(app.err("apply_credit", args(id, 40, {{"requestKey", "k"}})),
            "System account 2250 not found — chart of accounts may need setup");
  EXPECT_EQ(state(id), before);
}

TEST_F(CustomerCredit, ARequestKeyAppliesTheCreditOnce) {
  give_credit("100");
  std::string id = invoice(100);
  EXPECT_EQ(app.ok("apply_credit", args(id, 50, {{"requestKey", "key-a"}})), Json(50.0));
  // A second run would bring the balance to 0; the repeated 50.0 comes from the receipt.
  EXPECT_EQ(app.ok("apply_credit", args(id, 50, {{"requestKey", "key-a"}})), Json(50.0));
  EXPECT_EQ(credit(), "50.0|\n");
  EXPECT_EQ(b.rows("SELECT COUNT(*) FROM credit_applications"), "1|\n");
  EXPECT_EQ(b.rows("SELECT scope, payload, result FROM mutation_receipts"),
            "apply_credit|[\"c-plain\",\"" + id + "\",50.0]|50.0|\n");
  std::string before = state(id);
  // The amount is part of the stored payload, so 60 under the same key is a conflict, not a second
  // application.
  EXPECT_EQ(app.err("apply_credit", args(id, 60, {{"requestKey", "key-a"}})),
            "Request key was already used for different data");
  EXPECT_EQ(state(id), before);
}

}  // namespace plixa::test
