/*
 * Reads, adjusts and spends the credit stored on a customer's row. To spend it, the invoice is
 * read through the helpers of payments.h and the request is capped and checked; then the
 * application row, the invoice, the credit and the ledger entry are written inside one savepoint.
 * The request-key form wraps that whole step in a receipt, so a repeat gets the first reply.
 */
#include "core/receivables/customer_credit.h"

#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <cmath>

#include "core/ledger/operational_postings.h"
#include "core/platform/mutation_receipts.h"
#include "core/platform/savepoint.h"
#include "core/receivables/payments.h"
#include "core/util/error.h"
#include "core/util/ids.h"
#include "core/util/money.h"

namespace plixa {

double customer_credit(SQLite::Database& db, const std::string& customer_id) {
  SQLite::Statement st(db, "SELECT credit_balance FROM customers WHERE id = ?1");
  st.bind(1, customer_id);
  if (!st.executeStep()) throw Error(kNoRows);
  return st.getColumn(0).getDouble();
}

void add_customer_credit(SQLite::Database& db, const std::string& customer_id, double delta) {
  if (delta == 0) return;
  SQLite::Statement read(db, "SELECT credit_balance FROM customers WHERE id = ?1");
  read.bind(1, customer_id);
  if (!read.executeStep()) return;
  // Rounding comes before the floor: 99.9995 less 100 is -0.0005, which rounds to zero cents. On a
  // tie std::max returns its first argument, so a negative zero is stored as plain 0.0.
  const double next = std::max(0.0, round_cents(read.getColumn(0).getDouble() + delta));
  read.reset();
  SQLite::Statement upd(db, "UPDATE customers SET credit_balance = ?1 WHERE id = ?2");
  upd.bind(1, next);
  upd.bind(2, customer_id);
  upd.exec();
}

double apply_credit(SQLite::Database& db, const std::string& customer_id, const std::string& invoice_id,
                    double amount) {
  // The rounded value is tested, so 0.004 is refused as zero cents while 0.005 passes as 0.01.
  if (!std::isfinite(amount) || round_cents(amount) <= 0) throw Error("Amount must be positive and finite");
  const double asked = round_cents(amount);

  SavepointGuard sp(db);
  const InvoiceBalance inv = read_invoice_balance(db, invoice_id);
  // Void is the one status refused; a draft or overdue invoice with something due can take credit.
  if (inv.customer_id != customer_id || inv.status == "void" || inv.balance_due <= 0 || is_settled(inv.balance_due))
    throw Error("Credit must apply to this customer's open invoice");

  const double credit = customer_credit(db, customer_id);
  // The cap comes before the credit check: asking 50 on an invoice owing 20, with 30 in credit,
  // applies 20 and passes.
  const double applied = round_cents(std::min(asked, inv.balance_due));
  // A stored credit of 99.9995 covers 100.00.
  if (applied > credit + kAvailableTolerance) throw Error("Insufficient credit balance");
  const double new_balance = balance_after(inv, applied);
  const std::string application_id = new_uuid_v4();
  SQLite::Statement ins(db,
                        "INSERT INTO credit_applications (id, customer_id, invoice_id, amount) "
                        "VALUES (?1, ?2, ?3, ?4)");
  ins.bind(1, application_id);
  ins.bind(2, customer_id);
  ins.bind(3, invoice_id);
  ins.bind(4, applied);
  ins.exec();

  SQLite::Statement upd(db, "UPDATE invoices SET amount_paid = ?1, balance_due = ?2, status = ?3 WHERE id = ?4");
  upd.bind(1, round_cents(inv.amount_paid + applied));
  upd.bind(2, new_balance);
  upd.bind(3, new_balance > 0 ? "sent" : "paid");
  upd.bind(4, invoice_id);
  upd.exec();
  // This may take up to the tolerance more than is stored; the floor in add_customer_credit then
  // leaves 0.
  add_customer_credit(db, customer_id, -applied);

  const std::string credits = lookup_system_account(db, system_account::kCustomerCredits);
  const std::string receivable = lookup_system_account(db, system_account::kAccountsReceivable);
  post_balanced_entry(db, source_type::kCreditApplication, application_id, "Apply customer credit",
                      {{credits, applied}, {receivable, -applied}});
  // Reached only when the posting went through; a throw before it makes the guard undo the writes
  // above.
  sp.commit();
  return new_balance;
}

double apply_credit_once(SQLite::Database& db, const RequestKey& request_key, const std::string& customer_id,
                         const std::string& invoice_id, double amount) {
  const std::string payload = receipt_payload(Json::array({customer_id, invoice_id, amount}));
  return with_request_key(db, request_key, payload,
                          [&]() -> Json { return apply_credit(db, customer_id, invoice_id, amount); })
      .get<double>();
}

}  // namespace plixa
