/*
 * Records customer payments against an invoice and supplies the balance helpers that credit
 * application shares. A payment is rounded, checked against the invoice as read inside the
 * savepoint, and split into an applied part and an excess; the payment row, the invoice, the
 * customer's credit and the ledger entry all follow from that split. The keyed form runs the same
 * path under a receipt and tells whether it ran.
 */
#include "core/receivables/payments.h"

#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <cmath>

#include "core/ledger/operational_postings.h"
#include "core/platform/mutation_receipts.h"
#include "core/platform/savepoint.h"
#include "core/receivables/customer_credit.h"
#include "core/util/error.h"
#include "core/util/ids.h"
#include "core/util/money.h"

namespace plixa {

InvoiceBalance read_invoice_balance(SQLite::Database& db, const std::string& invoice_id) {
  SQLite::Statement st(db, "SELECT balance_due, amount_paid, customer_id, status FROM invoices WHERE id = ?1");
  st.bind(1, invoice_id);
  if (!st.executeStep()) throw Error(kNoRows);
  return InvoiceBalance{st.getColumn(0).getDouble(), st.getColumn(1).getDouble(), st.getColumn(2).getString(),
                        st.getColumn(3).getString()};
}

double balance_after(const InvoiceBalance& invoice, double applied) {
  const double left = round_cents(invoice.balance_due - applied);
  // Snapping a settled remainder to 0.0 lets callers choose between paid and sent by a plain
  // comparison with 0.
  return is_settled(left) ? 0.0 : left;
}

double record_payment(SQLite::Database& db, const std::string& invoice_id, double amount) {
  if (!std::isfinite(amount) || round_cents(amount) <= 0) throw Error("Amount must be positive and finite");
  const double received = round_cents(amount);

  SavepointGuard sp(db);
  const InvoiceBalance inv = read_invoice_balance(db, invoice_id);
  if (inv.balance_due <= 0 || is_settled(inv.balance_due) || inv.status == "void")
    throw Error("Invoice is void or already settled");

  const double applied = round_cents(std::min(inv.balance_due, received));
  // 150 received on 100 due gives 100 applied and 50 excess. The two must add up to the sum
  // received, or the entry below would not balance.
  const double excess = round_cents(received - applied);
  const double new_balance = balance_after(inv, applied);

  const std::string payment_id = new_uuid_v4();
  SQLite::Statement ins(db,
                        "INSERT INTO invoice_payments (id, invoice_id, amount, received_amount, credit_amount) "
                        "VALUES (?1, ?2, ?3, ?4, ?5)");
  ins.bind(1, payment_id);
  ins.bind(2, invoice_id);
  ins.bind(3, applied);
  ins.bind(4, received);
  ins.bind(5, excess);
  ins.exec();

  SQLite::Statement upd(db,
                        "UPDATE invoices SET amount_paid = ?1, balance_due = ?2, status = ?3, "
                        "updated_at = datetime('now') WHERE id = ?4");
  upd.bind(1, round_cents(inv.amount_paid + applied));
  upd.bind(2, new_balance);
  upd.bind(3, new_balance > 0 ? "sent" : "paid");
  upd.bind(4, invoice_id);
  upd.exec();

  // Without an excess the delta is 0, and the call returns before touching the customer.
  add_customer_credit(db, inv.customer_id, excess);

  const std::string cash = lookup_system_account(db, system_account::kCash);
  const std::string receivable = lookup_system_account(db, system_account::kAccountsReceivable);
  // Looked up even when there is no excess, so a failing lookup refuses a plain payment too.
  const std::string credits = lookup_system_account(db, system_account::kCustomerCredits);
  // Positive amounts are debits and negative ones credits: 150 - 100 - 50 is 0.
  post_balanced_entry(db, source_type::kInvoicePayment, payment_id, "Customer payment",
                      {{cash, received}, {receivable, -applied}, {credits, -excess}});
  sp.commit();
  return new_balance;
}

PaymentReply record_payment_once(SQLite::Database& db, const RequestKey& request_key, const std::string& invoice_id,
                                 double amount) {
  // Set inside the callback, which does not run when a receipt answers, so replayed is simply its
  // opposite.
  bool ran = false;
  const std::string payload = receipt_payload(Json::array({invoice_id, amount}));
  Json result = with_request_key(db, request_key, payload, [&]() -> Json {
    ran = true;
    return record_payment(db, invoice_id, amount);
  });
  return PaymentReply{result.get<double>(), !ran};
}

}  // namespace plixa
