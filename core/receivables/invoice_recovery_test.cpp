// The read model of an invoice's "Payments and customer credit" card, and the previews before a stock issue and
// a customer payment, through the dispatcher.
#include <gtest/gtest.h>

#include "core/sales/sales_fixture.h"

namespace plixa::test {
namespace {

// Inside plixa::test this name means the fixture, not the read model's struct of the same name in
// the enclosing namespace.
class InvoiceRecovery : public ::testing::Test {
 protected:
  InvoiceRecovery() : b(app) {}

  std::string invoice(double total) {
    std::string order = b.order("c-plain", {line(1, total)}, {{"tax_rate_id", nullptr}});
    return app.ok("generate_invoice", {{"salesOrderId", order}})["id"];
  }

  App app;
  SalesBook b;
};

// Starts from an invoice with no history, whose lists must come back as empty arrays, then adds
// rows by SQL and compares the whole reply as text, key order included.
TEST_F(InvoiceRecovery, ListsPaymentsAndCreditsReversedOnesInPlaceWithKeysInOrder) {
  const std::string id = invoice(100);
  EXPECT_EQ(dump_json(app.ok("get_invoice_recovery", {{"invoiceId", id}})),
            R"({"available_credit":0.0,"credits":[],"payments":[]})");

  // A payment with an excess, one written before the received sum was kept, and an applied credit.
  b.sql("UPDATE customers SET credit_balance = 7.5");
  // pay-1 is inserted first but dated later, so sorting by created_at is what puts pay-0 ahead of
  // it. The invoice is set to match: 30 + 20 + 12.5 is 62.5 paid, which leaves 37.5 of 100.
  b.sql(
      "INSERT INTO invoice_payments (id, invoice_id, amount, received_amount, credit_amount, payment_date, "
      "created_at) VALUES ('pay-1', '" +
      id +
      "', 30, 45, 15, '2026-03-01', '2026-03-01 09:00:00'), "
      "('pay-0', '" +
      id +
      "', 20, NULL, 0, '2026-02-01', '2026-02-01 09:00:00'); "
      "INSERT INTO credit_applications (id, customer_id, invoice_id, amount, created_at) VALUES "
      "('ca-1', 'c-plain', '" +
      id +
      "', 12.5, '2026-03-02 10:11:12'); "
      "UPDATE invoices SET amount_paid = 62.5, balance_due = 37.5");
  // pay-0 put nothing to credit, so its reversal leaves the 7.5 available as it was.
  app.ok("reverse_invoice_payment", {{"id", "pay-0"}, {"reason", "Wrong invoice"}});

  Json reply = app.ok("get_invoice_recovery", {{"invoiceId", id}});
  // The reversal time depends on the clock, so it is taken from the reply, checked for the 19
  // characters of a date and time, and pasted into the expected text.
  const std::string reversed_at = reply["payments"][0]["reversed_at"];
  EXPECT_EQ(reversed_at.size(), 19u);
  EXPECT_EQ(dump_json(reply),
            R"({"available_credit":7.5,)"
            R"("credits":[{"amount":12.5,"date":"2026-03-02 10:11:12","id":"ca-1","reason":null,"reversed_at":null}],)"
            R"("payments":[{"applied":20.0,"credit":0.0,"date":"2026-02-01","id":"pay-0","reason":"Wrong invoice",)"
            R"("received":20.0,"reversed_at":")" +
                reversed_at +
                R"("},)"
                R"({"applied":30.0,"credit":15.0,"date":"2026-03-01","id":"pay-1","reason":null,"received":45.0,)"
                R"("reversed_at":null}]})");

  EXPECT_EQ(app.err("get_invoice_recovery", {{"invoiceId", "nope"}}), "Query returned no rows");
  EXPECT_EQ(app.err("get_invoice_recovery", Json::object()),
            "invalid args `invoiceId` for command `get_invoice_recovery`: command get_invoice_recovery missing "
            "required key invoiceId");
}

// A quantity or amount that is too large comes back as a flag in the reply; an unknown part or
// invoice is still an error.
TEST_F(InvoiceRecovery, ThePreviewsReportWithoutRefusingOrWriting) {
  b.sql("UPDATE parts SET qoh = 5 WHERE id = 'p1'");
  // Each case reports 5 on hand, which shows that the ones before it changed nothing. Issuing 5.5
  // gives -0.5 and raises the flag, ending at exactly 0 does not, and a quantity of -2 previews 7.
  struct QohCase {
    double qty;
    const char* reply;
  } qoh_cases[] = {
      {5, R"({"current_qoh":5.0,"would_go_negative":false,"result_qoh":0.0})"},
      {5.5, R"({"current_qoh":5.0,"would_go_negative":true,"result_qoh":-0.5})"},
      {-2, R"({"current_qoh":5.0,"would_go_negative":false,"result_qoh":7.0})"},
  };
  for (const QohCase& c : qoh_cases)
    EXPECT_EQ(dump_json(app.ok("check_qoh_before_issue", {{"partId", "p1"}, {"qtyToIssue", c.qty}})), c.reply);
  EXPECT_EQ(app.err("check_qoh_before_issue", {{"partId", "nope"}, {"qtyToIssue", 1}}), "Part not found");

  const std::string id = invoice(100);
  const std::string settled = invoice(40);
  // Settled by a real payment, so that amount_paid reads 40 and the preview can report
  // already_paid.
  app.ok("record_payment", {{"invoiceId", settled}, {"amount", 40}});
  // Against 100 due, 100.004 does not count as an overpayment, while a full cent more does.
  struct PaymentCase {
    std::string invoice;
    double amount;
    const char* reply;
  } payment_cases[] = {
      {id, 100.004, R"({"balance_due":100.0,"amount_paid":0.0,"already_paid":false,"would_overpay":false})"},
      {id, 100.01, R"({"balance_due":100.0,"amount_paid":0.0,"already_paid":false,"would_overpay":true})"},
      {settled, 0.01, R"({"balance_due":0.0,"amount_paid":40.0,"already_paid":true,"would_overpay":true})"},
  };
  for (const PaymentCase& c : payment_cases)
    EXPECT_EQ(dump_json(app.ok("check_payment_safety", {{"invoiceId", c.invoice}, {"paymentAmount", c.amount}})),
              c.reply);
  EXPECT_EQ(app.err("check_payment_safety", {{"invoiceId", "nope"}, {"paymentAmount", 1}}), "Invoice not found");
}

}  // namespace
}  // namespace plixa::test
