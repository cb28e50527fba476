// The checks the page runs before deactivating a customer, vendor or part, the restores that bring one back,
// and the previews before a stock issue or a customer payment.
#include "app/ipc/dispatcher.h"
#include "app/ipc/handler_kit.h"
#include "core/corrections/pre_checks.h"
#include "core/corrections/safety_checks.h"
#include "core/master_data/reactivations.h"

namespace plixa {
namespace {

Json to_json(const SafetyCheckResult& result) {
  return Json{{"warnings", result.warnings}, {"blocking", result.blocking}};
}

void register_safety(CommandTable& t) {
  t.on("check_customer_safety", by_id("id", check_customer_safety, to_json));
  t.on("check_vendor_safety", by_id("id", check_vendor_safety, to_json));
  t.on("check_part_safety", by_id("id", check_part_safety, to_json));
  t.on("check_qoh_before_issue", [](AppState* state, const Args& a) -> Json {
    auto part_id = a.text("partId");
    auto qty = a.number("qtyToIssue");
    DbLock db(*state);
    QohPreview p = check_qoh_before_issue(db.conn(), part_id, qty);
    return Json{
        {"current_qoh", p.current_qoh}, {"would_go_negative", p.would_go_negative}, {"result_qoh", p.result_qoh}};
  });
  t.on("check_payment_safety", [](AppState* state, const Args& a) -> Json {
    auto invoice_id = a.text("invoiceId");
    auto amount = a.number("paymentAmount");
    DbLock db(*state);
    PaymentPreview p = check_payment_safety(db.conn(), invoice_id, amount);
    return Json{{"balance_due", p.balance_due},
                {"amount_paid", p.amount_paid},
                {"already_paid", p.already_paid},
                {"would_overpay", p.would_overpay}};
  });
  // Writes: a session sent with them must be allowed to change records.
  t.on("restore_customer", by_id("id", restore_customer));
  t.on("restore_vendor", by_id("id", restore_vendor));
  t.on("restore_part", by_id("id", restore_part));
}

const CommandRegistration register_safety_registered(register_safety);

}  // namespace
}  // namespace plixa
