// Commands of the corrections of posted stock and money, and the read models of their panels. Each correction
// runs in the shared frame of correction_frame.h.
#include "app/ipc/corrections/correction_frame.h"
#include "app/ipc/dispatcher.h"
#include "app/ipc/handler_kit.h"
#include "core/corrections/money_corrections.h"
#include "core/corrections/receipt_corrections.h"
#include "core/production/production_history.h"
#include "core/production/production_reports.h"
#include "core/receivables/invoice_recovery.h"

namespace plixa {
namespace {

// Keys in ascending byte order, as every free-standing object of the correction panels.
Json to_json(const ProductionHistoryLine& l) {
  // Ascending byte order puts a shorter key before a longer one that begins with it, so "rework"
  // precedes "rework_scrap", and "recovered_good" precedes both because c sorts before w. A new
  // key has to be slotted in by the same comparison.
  return Json{{"date", l.date},     {"good", l.good},
              {"held", l.held},     {"id", l.id},
              {"reason", l.reason}, {"recovered_good", l.recovered_good},
              {"rework", l.rework}, {"rework_scrap", l.rework_scrap},
              {"scrap", l.scrap}};
}

// Each nested object keeps the same ascending key order as the outer one, so "reason" comes before
// "received" in a payment.
Json to_json(const InvoiceRecovery& r) {
  // Starting from an explicit array makes an invoice without credits answer [] instead of null,
  // which is what a default Json value would give.
  Json credits = Json::array();
  for (const RecoveryCredit& c : r.credits)
    credits.push_back(Json{{"amount", c.amount},
                           {"date", c.date},
                           {"id", c.id},
                           {"reason", opt_json(c.reason)},
                           {"reversed_at", opt_json(c.reversed_at)}});
  // The payments start as an explicit array for the same reason. Entries keep the order in which
  // the query returned them; nothing is sorted here.
  Json payments = Json::array();
  for (const RecoveryPayment& p : r.payments)
    payments.push_back(Json{{"applied", p.applied},
                            {"credit", p.credit},
                            {"date", p.date},
                            {"id", p.id},
                            {"reason", opt_json(p.reason)},
                            {"received", p.received},
                            {"reversed_at", opt_json(p.reversed_at)}});
  // The two lists are finished before this object is built, because it takes copies of them: an
  // entry pushed afterwards would not reach the reply.
  return Json{{"available_credit", r.available_credit}, {"credits", credits}, {"payments", payments}};
}

// Commands that post something go through correction() and so get the request key and the receipt;
// the two reads at the end are attached without it, since repeating them changes nothing. Every
// name used here has a record in the command table, which holds its access need.
void register_corrections(CommandTable& t) {
  // The order of this list is also the order of the receipt payload, for example
  // ["W1",5.0,1.0,0.0,"late shift"]. Reordering, adding or removing an argument changes that text,
  // so a retry of a request stored before the change would no longer match its receipt. Each key
  // the body asks for must be declared here; an undeclared one throws std::logic_error when the
  // command runs, not when it is compiled.
  t.on("report_production", correction({text_arg("woId"), number_arg("goodQty"), number_arg("scrapQty"),
                                        number_arg("reworkQty"), text_arg("reason")},
                                       [](SQLite::Database& db, const CorrectionArgs& a) -> Json {
                                         // The only correction here whose body returns a value:
                                         // the result of the post becomes the reply, and a replay
                                         // with the same request key gets that stored reply.
                                         return post_production_report(db, a.text("woId"), a.number("goodQty"),
                                                                       a.number("scrapQty"), a.number("reworkQty"),
                                                                       a.text("reason"));
                                       }));
  t.on("resolve_rework",
       correction({text_arg("reportId"), number_arg("goodQty"), number_arg("scrapQty"), text_arg("reason")},
                  [](SQLite::Database& db, const CorrectionArgs& a) -> Json {
                    post_rework_disposition(db, a.text("reportId"), a.number("goodQty"), a.number("scrapQty"),
                                            a.text("reason"));
                    return nullptr;
                  }));

  t.on("correct_po_receipt", correction({text_arg("lineId"), number_arg("receivedQty"), text_arg("reason")},
                                        [](SQLite::Database& db, const CorrectionArgs& a) -> Json {
                                          post_receipt_correction(db, a.text("lineId"), a.number("receivedQty"),
                                                                  a.text("reason"));
                                          return nullptr;
                                        }));
  // The payload holds values only, so this command and reverse_invoice_credit produce the same
  // text for the same id and reason.
  t.on("reverse_invoice_payment",
       correction({text_arg("id"), text_arg("reason")}, [](SQLite::Database& db, const CorrectionArgs& a) -> Json {
         post_payment_reversal(db, a.text("id"), a.text("reason"));
         return nullptr;
       }));
  t.on("refund_customer_credit", correction({text_arg("customerId"), number_arg("amount"), text_arg("reason")},
                                            [](SQLite::Database& db, const CorrectionArgs& a) -> Json {
                                              post_credit_refund(db, a.text("customerId"), a.number("amount"),
                                                                 a.text("reason"));
                                              return nullptr;
                                            }));
  t.on("reverse_invoice_credit",
       correction({text_arg("id"), text_arg("reason")}, [](SQLite::Database& db, const CorrectionArgs& a) -> Json {
         post_credit_reversal(db, a.text("id"), a.text("reason"));
         return nullptr;
       }));
  t.on("issue_rma_credit", correction({text_arg("id"), number_arg("amount"), text_arg("reason")},
                                      [](SQLite::Database& db, const CorrectionArgs& a) -> Json {
                                        post_rma_credit(db, a.text("id"), a.number("amount"), a.text("reason"));
                                        return nullptr;
                                      }));

  // The query and the conversion are passed as functions; to_json is overloaded here, so the one
  // for InvoiceRecovery has to be selected by type.
  t.on("get_invoice_recovery", by_id("invoiceId", invoice_recovery, to_json));
  t.on("get_production_history", [](AppState* state, const Args& a) -> Json {
    // Read before the lock, so a missing or mistyped woId fails without waiting for the
    // connection.
    std::string wo_id = a.text("woId");
    DbLock db(*state);
    // The lock is still held while the rows are queried and converted, as db lives until the
    // handler returns. No history gives an empty list.
    return json_array(production_history(db.conn(), wo_id), to_json);
  });
}

// Nothing calls register_corrections directly. Constructing this object during static
// initialisation hands the function over, so its commands are attached only if this object file is
// linked into the program.
const CommandRegistration register_corrections_registered(register_corrections);

}  // namespace
}  // namespace plixa
