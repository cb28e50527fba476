// Commands of payables: vendor bills (create, list, void), bill payments with their history and reversal, and
// the accounts-payable aging. None of them sends a webhook event.
#include <limits>

#include "app/ipc/dispatcher.h"
#include "app/ipc/handler_kit.h"
#include "app/ipc/ledger/aging_json.h"
#include "app/ipc/record_arrays.h"
#include "core/payables/ap_aging.h"
#include "core/payables/bill_payments.h"
#include "core/payables/vendor_bills.h"
#include "core/platform/savepoint.h"
#include "core/util/clock.h"

namespace plixa {
namespace {

using namespace payables;

// The name list sets the order of the positional form. vendor_invoice_number is not in it and is
// read as optional.
CreateVendorBill read_create_bill(const Args& a) {
  return positional_record(a, "input", "struct CreateVendorBill", {"po_id", "vendor_id", "amount", "due_date", "notes"},
                           [](RecordReader& r) {
                             // Braced initialisation evaluates left to right, so the first bad
                             // field in this order is the one reported. The order must also match
                             // the struct's members: due_date, notes and vendor_invoice_number are
                             // read the same way, and swapping two of them would still compile.
                             return CreateVendorBill{r.opt_text("po_id"), r.text("vendor_id"),
                                                     r.number("amount"),  r.opt_text("due_date"),
                                                     r.opt_text("notes"), r.opt_text("vendor_invoice_number")};
                           });
}

RecordBillPayment read_bill_payment(const Args& a) {
  return a.record("input", "struct RecordBillPayment", [](RecordReader& r) {
    return RecordBillPayment{r.text("bill_id"), r.number("amount"), r.text("payment_date"), r.opt_text("note")};
  });
}

// The optional fields go through opt_json, so every key is present in each bill even when the bill
// has no purchase order or due date.
Json to_json(const VendorBill& b) {
  return Json{{"id", b.id},
              {"bill_number", b.bill_number},
              {"vendor_id", b.vendor_id},
              {"vendor_name", b.vendor_name},
              {"status", b.status},
              {"amount", b.amount},
              {"balance_due", b.balance_due},
              {"due_date", opt_json(b.due_date)},
              {"created_at", b.created_at},
              {"po_id", opt_json(b.po_id)},
              {"po_number", opt_json(b.po_number)},
              {"vendor_invoice_number", opt_json(b.vendor_invoice_number)}};
}

Json to_json(const VendorBillPayment& p) {
  return Json{{"id", p.id},
              {"amount", p.amount},
              {"payment_date", p.payment_date},
              {"reversed_at", opt_json(p.reversed_at)},
              {"reversal_reason", opt_json(p.reversal_reason)}};
}

void register_vendor_bills(CommandTable& t) {
  t.on("create_vendor_bill", [](AppState* state, const Args& a) -> Json {
    // Arguments are decoded before DbLock is taken, so malformed input fails without waiting for
    // the database or holding it. The other handlers here keep the same order.
    CreateVendorBill input = read_create_bill(a);
    DbLock db(*state);
    CreatedBill bill = create_vendor_bill(db.conn(), input);
    return Json{{"id", bill.id}, {"bill_number", bill.bill_number}};
  });

  t.on("list_vendor_bills", [](AppState* state, const Args& a) -> Json {
    // A missing offset counts as 0 and a missing limit as 200. The bounds are just those of a
    // 64-bit integer, so list_vendor_bills receives the numbers as sent.
    VendorBillQuery q{a.opt_text("vendorId"), a.opt_text("statusFilter"),
                      a.opt_whole("offset", "i64", kI64Min, kI64Max).value_or(0),
                      a.opt_whole("limit", "i64", kI64Min, kI64Max).value_or(200)};
    DbLock db(*state);
    return json_array(list_vendor_bills(db.conn(), q), to_json);
  });

  // The two voids differ only in nesting: the first wraps the operation in a savepoint of its own.
  t.on("void_vendor_bill", [](AppState* state, const Args& a) -> Json {
    auto id = a.text("id");
    DbLock db(*state);
    // Declared after the lock, so it is destroyed first and the savepoint ends while the database
    // is still held. If void_vendor_bill throws, commit() is not reached.
    SavepointGuard sp(db.conn());
    void_vendor_bill(db.conn(), id);
    sp.commit();
    return nullptr;
  });

  t.on("void_vendor_bill_with_reversal", by_id("id", void_vendor_bill));
}

void register_bill_payments(CommandTable& t) {
  t.on("record_bill_payment", [](AppState* state, const Args& a) -> Json {
    RecordBillPayment input = read_bill_payment(a);
    // The request key is read apart from the input record and handed to the _once function, which
    // runs entirely under this one lock.
    auto request_key = a.request_key();
    DbLock db(*state);
    return record_bill_payment_once(db.conn(), request_key, input);
  });

  t.on("get_bill_payment_history", [](AppState* state, const Args& a) -> Json {
    auto bill_id = a.text("billId");
    DbLock db(*state);
    return json_array(bill_payment_history(db.conn(), bill_id), to_json);
  });

  t.on("reverse_bill_payment", [](AppState* state, const Args& a) -> Json {
    auto id = a.text("id");
    auto reason = a.text("reason");
    auto request_key = a.request_key();
    DbLock db(*state);
    // id and reason are both plain text, so the compiler would not notice if they were swapped.
    reverse_bill_payment_once(db.conn(), request_key, id, reason);
    return nullptr;
  });

  // Bucketed by today's UTC date.
  t.on("get_ap_aging", [](AppState* state, const Args&) -> Json {
    DbLock db(*state);
    Json out = Json::array();
    // today_utc() is evaluated once, before the first bucket. The receivables aging uses the local
    // date instead, so the two can differ by a day: at 23:30 in a zone five hours behind UTC, this
    // one already counts from tomorrow.
    for (const AgingBucket& b : ap_aging(db.conn(), today_utc()))
      out.push_back(Json{{"bucket", b.bucket}, {"count", b.count}, {"total", b.total}});
    return out;
  });

  // The bills of one bucket of get_ap_aging, aged by the same day.
  t.on_text("list_ap_aging_bills", [](AppState* state, const Args& a, ReplyText& out) {
    auto bucket = a.text("bucket");
    DbLock db(*state);
    // Bills are pushed one at a time through add and formatted by append_aged_document, so no Json
    // array is built here. The lock stays held until the last row is written.
    write_text_rows(out, append_aged_document,
                    [&](const auto& add) { ap_aging_bills(db.conn(), today_utc(), bucket, add); });
  });
}

void register_payables(CommandTable& t) {
  register_vendor_bills(t);
  register_bill_payments(t);
}

// Constructing this object is what hands register_payables to the dispatcher. The function is in
// an unnamed namespace, so no other source file can call it, and removing this line would drop all
// the payables commands.
const CommandRegistration register_payables_registered(register_payables);

}  // namespace
}  // namespace plixa
