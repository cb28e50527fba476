// Receivables commands: customer payments, credit applied to open invoices, the aging summary and the payment
// terms. A payment announces itself to the webhooks after the database lock
// is released, since the webhook dispatcher takes that lock itself.

#include "app/ipc/dispatcher.h"
#include "app/ipc/handler_kit.h"
#include "app/webhooks.h"
#include "core/receivables/ar_aging.h"
#include "core/receivables/customer_credit.h"
#include "core/receivables/payment_terms.h"
#include "core/receivables/payments.h"
#include "core/util/clock.h"

namespace plixa {
namespace {

void register_receivables(CommandTable& t) {
  t.on("record_payment", [](AppState* state, const Args& a) -> Json {
    auto invoice_id = a.text("invoiceId");
    double amount = a.number("amount");
    auto request_key = a.request_key();
    PaymentReply reply = [&] {
      DbLock db(*state);
      return record_payment_once(db.conn(), request_key, invoice_id, amount);
    }();
    // A replay answered from its receipt recorded nothing, so it announces nothing.
    if (!reply.replayed)
      dispatch_webhook_event(state->db, "payment.recorded", "invoice", invoice_id,
                             Json{{"amount", number_or_null(amount)},
                                  {"invoice_id", invoice_id},
                                  {"remaining_balance", reply.remaining_balance}});
    return reply.remaining_balance;
  });

  t.on("apply_credit", [](AppState* state, const Args& a) -> Json {
    auto customer_id = a.text("customerId");
    auto invoice_id = a.text("invoiceId");
    double amount = a.number("amount");
    auto request_key = a.request_key();
    DbLock db(*state);
    return apply_credit_once(db.conn(), request_key, customer_id, invoice_id, amount);
  });

  // As of today's local date, the day the dashboard figures and the reports count from.
  t.on("get_ar_aging_summary", [](AppState* state, const Args&) -> Json {
    DbLock db(*state);
    ArAgingSummary s = ar_aging_summary(db.conn(), today_local());
    return Json{{"total_overdue", s.total_overdue}, {"overdue_count", s.overdue_count},
                {"aging_current", s.aging_current}, {"aging_1_30", s.aging_1_30},
                {"aging_31_60", s.aging_31_60},     {"aging_61_90", s.aging_61_90},
                {"aging_90_plus", s.aging_90_plus}};
  });

  t.on("list_payment_terms", [](AppState* state, const Args&) -> Json {
    DbLock db(*state);
    Json out = Json::array();
    for (const PaymentTerm& p : list_payment_terms(db.conn()))
      out.push_back(Json{{"id", p.id},
                         {"name", p.name},
                         {"net_days", p.net_days},
                         {"discount_percent", p.discount_percent},
                         {"discount_days", p.discount_days},
                         {"is_default", p.is_default}});
    return out;
  });
}

const CommandRegistration register_receivables_registered(register_receivables);

}  // namespace
}  // namespace plixa
