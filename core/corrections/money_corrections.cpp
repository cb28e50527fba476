/*
 * Posts corrections to customer money: reversing a payment or a credit application, refunding
 * credit and crediting a return. Each one checks the reason, opens a savepoint, reads the current
 * state, and then writes the ledger entry, the record and the customer's credit together. The
 * commit comes last, so an exception on the way leaves none of these changes in place. The two
 * reversals treat a repeat as done, while a second credit for the same return is an error.
 */
#include "core/corrections/money_corrections.h"

#include <SQLiteCpp/Statement.h>

#include <cmath>

#include "core/ledger/operational_postings.h"
#include "core/ledger/sync_gl.h"
#include "core/platform/reasons.h"
#include "core/platform/savepoint.h"
#include "core/receivables/customer_credit.h"
#include "core/receivables/payments.h"
#include "core/receivables/returns.h"
#include "core/util/error.h"
#include "core/util/ids.h"
#include "core/util/money.h"

namespace plixa {

namespace {

// The amount in cents; Error("Amount must be positive and finite") unless it is at least a cent.
double positive_cents(double amount) {
  // Rounding comes before the test, so 0.004 becomes zero and is refused. Infinite and NaN amounts
  // are mapped to zero to meet the same error.
  const double cents = std::isfinite(amount) ? round_cents(amount) : 0.0;
  if (!(cents > 0)) throw Error("Amount must be positive and finite");
  return cents;
}

// Marks a payment or credit application reversed, with the reason as sent.
void mark_reversed(SQLite::Database& db, const char* table, const std::string& id, const std::string& reason) {
  // A table name cannot be a bound parameter, so it is joined into the text. Pass literals for
  // `table`, as the callers here do; id and reason are bound.
  SQLite::Statement st(
      db, std::string("UPDATE ") + table + " SET reversed_at = datetime('now'), reversal_reason = ?2 WHERE id = ?1");
  st.bind(1, id);
  st.bind(2, reason);
  st.exec();
}

void set_invoice_amounts(SQLite::Database& db, const std::string& invoice_id, double amount_paid, double balance_due,
                         const std::string& status) {
  SQLite::Statement st(db, "UPDATE invoices SET amount_paid = ?2, balance_due = ?3, status = ?4 WHERE id = ?1");
  st.bind(1, invoice_id);
  st.bind(2, amount_paid);
  st.bind(3, balance_due);
  st.bind(4, status);
  st.exec();
}

// The stored state both reversals start from. Each fills the field it does not use with an empty
// value.
struct Reversible {
  std::string invoice_id;
  double amount = 0.0;
  double credit_amount = 0.0;  // payments only
  std::string customer_id;     // credit applications only
  bool reversed = false;
};

}  // namespace

// Undoes a payment: its ledger entries are mirrored, the invoice owes the applied part again and
// the excess leaves the customer's credit.
void post_payment_reversal(SQLite::Database& db, const std::string& payment_id, const std::string& reason) {
  require_reason(reason);
  SavepointGuard sp(db);
  Reversible payment;
  {
    SQLite::Statement st(db,
                         "SELECT invoice_id, amount, credit_amount, reversed_at IS NOT NULL FROM invoice_payments "
                         "WHERE id = ?1");
    st.bind(1, payment_id);
    if (!st.executeStep()) throw Error(kNoRows);
    payment = {st.getColumn(0).getString(), st.getColumn(1).getDouble(), st.getColumn(2).getDouble(), "",
               st.getColumn(3).getInt() != 0};
  }
  // A repeated request succeeds without posting or changing amounts again.
  if (payment.reversed) {
    sp.commit();
    return;
  }
  const InvoiceBalance invoice = read_invoice_balance(db, payment.invoice_id);
  // If a payment left 20.00 as credit and 15.00 remains, reversing it would take credit already
  // spent, so the test below refuses. The tolerance absorbs floating-point noise.
  const double credit = customer_credit(db, invoice.customer_id);
  // The invoice must still carry the applied part and the customer's credit the excess.
  if (payment.amount > invoice.amount_paid + kAvailableTolerance ||
      payment.credit_amount > credit + kAvailableTolerance || invoice.status == "void")
    throw Error("Payment cannot be reversed while its credit is spent or invoice is void");

  // A payment recorded before its entry was posted gets it here, so that the mirror has something to mirror.
  const GlSyncResult synced = post_unposted_to_gl(db);
  // The sync covers other records too. Just a failure on this payment stops the reversal.
  if (const GlSyncFailure* failed = synced.failure_for(source_type::kInvoicePayment, payment_id))
    throw Error(failed->error);
  reverse_source_entries(db, source_type::kInvoicePayment, payment_id, source_type::kPaymentReversal, reason);

  mark_reversed(db, "invoice_payments", payment_id, reason);
  // With 100.00 paid, nothing due and a payment of 100.00, the invoice returns to 0.00 paid and
  // 100.00 due.
  set_invoice_amounts(db, payment.invoice_id, round_cents(invoice.amount_paid - payment.amount),
                      round_cents(invoice.balance_due + payment.amount), "sent");
  add_customer_credit(db, invoice.customer_id, -payment.credit_amount);
  sp.commit();
}

// Pays unused credit back to the customer in cash, up to the credit available.
void post_credit_refund(SQLite::Database& db, const std::string& customer_id, double amount,
                        const std::string& reason) {
  require_reason(reason);
  const double refund = positive_cents(amount);
  SavepointGuard sp(db);
  if (refund > customer_credit(db, customer_id) + kAvailableTolerance)
    throw Error("Refund exceeds available customer credit");

  // The id is made first because it ties the refund row to its ledger entry.
  const std::string refund_id = new_uuid_v4();
  SQLite::Statement ins(db, "INSERT INTO credit_refunds (id, customer_id, amount, reason) VALUES (?1, ?2, ?3, ?4)");
  ins.bind(1, refund_id);
  ins.bind(2, customer_id);
  ins.bind(3, refund);
  ins.bind(4, reason);
  ins.exec();

  const std::string credits = lookup_system_account(db, system_account::kCustomerCredits);
  const std::string cash = lookup_system_account(db, system_account::kCash);
  // The two lines must cancel out: a refund of 25.00 posts 25.00 to the credits account and -25.00
  // to cash.
  post_balanced_entry(db, source_type::kCreditRefund, refund_id, reason, {{credits, refund}, {cash, -refund}});
  add_customer_credit(db, customer_id, -refund);
  sp.commit();
}

// Takes applied credit off an invoice and returns it to the customer. Unlike a payment reversal,
// this is allowed on a void invoice.
void post_credit_reversal(SQLite::Database& db, const std::string& application_id, const std::string& reason) {
  require_reason(reason);
  SavepointGuard sp(db);
  Reversible application;
  {
    SQLite::Statement st(db,
                         "SELECT customer_id, invoice_id, amount, reversed_at IS NOT NULL FROM credit_applications "
                         "WHERE id = ?1");
    st.bind(1, application_id);
    if (!st.executeStep()) throw Error(kNoRows);
    application = {st.getColumn(1).getString(), st.getColumn(2).getDouble(), 0.0, st.getColumn(0).getString(),
                   st.getColumn(3).getInt() != 0};
  }
  if (application.reversed) {
    sp.commit();
    return;
  }
  reverse_source_entries(db, source_type::kCreditApplication, application_id, source_type::kCreditReversal, reason);

  const InvoiceBalance invoice = read_invoice_balance(db, application.invoice_id);
  // The paid amount drops in both cases below; they differ in what happens to the balance and
  // status.
  const double amount_paid = round_cents(invoice.amount_paid - application.amount);
  if (invoice.status == "void") {
    // Voiding zeroed what the invoice owes; the credit goes back to the customer without reviving the invoice.
    set_invoice_amounts(db, application.invoice_id, amount_paid, invoice.balance_due, invoice.status);
  } else {
    // The amount goes in negative, as a payment taken back. A balance above zero reopens the
    // invoice as "sent"; otherwise it stays "paid".
    const double balance = balance_after(invoice, -application.amount);
    set_invoice_amounts(db, application.invoice_id, amount_paid, balance, balance > 0 ? "sent" : "paid");
  }
  add_customer_credit(db, application.customer_id, application.amount);
  mark_reversed(db, "credit_applications", application_id, reason);
  sp.commit();
}

// Gives the customer credit for returned goods, once per return and up to the value of its lines.
// A partial credit uses up that one chance.
void post_rma_credit(SQLite::Database& db, const std::string& rma_id, double amount, const std::string& reason) {
  require_reason(reason);
  const double credit = positive_cents(amount);
  SavepointGuard sp(db);
  std::string customer_id, status;
  double credit_issued = 0.0;
  {
    SQLite::Statement st(db, "SELECT customer_id, status, credit_issued FROM return_authorizations WHERE id = ?1");
    st.bind(1, rma_id);
    if (!st.executeStep()) throw Error(kNoRows);
    customer_id = st.getColumn(0).getString();
    status = st.getColumn(1).getString();
    credit_issued = st.getColumn(2).getDouble();
  }
  // A return closed before its goods came back has nothing to credit.
  if ((status != "received" && status != "closed") || !rma_goods_received(db, rma_id) || credit_issued > 0)
    throw Error("Return must be received and not already credited");

  // A return without lines sums to NULL, which becomes 0, so any credit on it is refused.
  SQLite::Statement value(db, "SELECT COALESCE(SUM(quantity * unit_price), 0) FROM rma_lines WHERE rma_id = ?1");
  value.bind(1, rma_id);
  value.executeStep();
  // Both sides are rounded to cents, so three items at 19.99 allow 59.97 and refuse 59.98.
  if (credit > round_cents(value.getColumn(0).getDouble())) throw Error("Credit exceeds the return's line value");
  value.reset();

  const std::string revenue = lookup_system_account(db, system_account::kSalesRevenue);
  const std::string credits = lookup_system_account(db, system_account::kCustomerCredits);
  // Reduces sales revenue and raises what is owed to the customer by the same amount, keeping the
  // entry balanced.
  post_balanced_entry(db, source_type::kRmaCredit, rma_id, reason, {{revenue, credit}, {credits, -credit}});
  add_customer_credit(db, customer_id, credit);
  // The stored amount is what makes the check above refuse a second credit.
  SQLite::Statement upd(db, "UPDATE return_authorizations SET credit_issued = ?2 WHERE id = ?1");
  upd.bind(1, rma_id);
  upd.bind(2, credit);
  upd.exec();
  sp.commit();
}

}  // namespace plixa
