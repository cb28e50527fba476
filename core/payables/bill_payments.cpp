/*
 * Moves money against a vendor bill in either direction while keeping three records in step: the
 * payment row, the bill's stored balance and status, and the journal entry. Recording checks the
 * amount against the balance, writes the three and returns what is left. Reversing finds the
 * payment, its bill and the posted entry before it writes. Both do their writes inside a savepoint
 * committed at the end, so a throw on the way undoes them. The keyed variants run the same
 * operations under a mutation receipt.
 */
#include "core/payables/bill_payments.h"

#include <SQLiteCpp/Statement.h>

#include <cmath>

#include "core/ledger/operational_postings.h"
#include "core/ledger/posting.h"
#include "core/platform/bind.h"
#include "core/platform/mutation_receipts.h"
#include "core/platform/savepoint.h"
#include "core/util/error.h"
#include "core/util/ids.h"
#include "core/util/input_checks.h"
#include "core/util/json.h"
#include "core/util/money.h"
#include "core/util/utf8.h"

namespace plixa::payables {

namespace {

// The balance of a bill that still takes payments; "Vendor bill not found" for any other.
double payable_balance(SQLite::Database& db, const std::string& bill_id) {
  try {
    SQLite::Statement st(db, "SELECT balance_due FROM vendor_bills WHERE id = ?1 AND status NOT IN ('void', 'paid')");
    st.bind(1, bill_id);
    if (st.executeStep()) return st.getColumn(0).getDouble();
  } catch (const std::exception&) {
    // An unreadable balance is no bill to pay.
  }
  // Reached when no row matches and also when the read fails, so the caller gets one message for
  // both.
  throw Error("Vendor bill not found");
}

}  // namespace

double record_bill_payment(SQLite::Database& db, const RecordBillPayment& in) {
  SavepointGuard sp(db);
  // The finite check is needed for NaN, which would pass `<= 0` because comparisons with it are
  // false.
  if (!std::isfinite(in.amount) || in.amount <= 0) throw Error("Payment amount must be positive");
  check_date("Payment date", in.payment_date);
  check_optional_text("Note", in.note);
  // Everything below uses the rounded amount: 0.005 becomes 0.01, while 0.004 passes the first
  // check, becomes 0 and is refused here.
  const double amount = round_cents(in.amount);
  if (amount <= 0) throw Error("Payment must be at least one cent");

  const double balance = payable_balance(db, in.bill_id);
  if (amount > balance + kAvailableTolerance)
    throw Error("Payment exceeds the bill balance; vendor prepayments require a separate accounting entry");

  const std::string payment_id = new_uuid_v4();
  SQLite::Statement ins(db,
                        "INSERT INTO vendor_bill_payments (id, bill_id, amount, payment_date, note) "
                        "VALUES (?1, ?2, ?3, ?4, ?5)");
  ins.bind(1, payment_id);
  ins.bind(2, in.bill_id);
  ins.bind(3, amount);
  ins.bind(4, in.payment_date);
  bind_opt(ins, 5, in.note);
  ins.exec();

  // Rounding removes binary residue: 0.3 - 0.1 gives 0.19999999999999998 and is stored as 0.2. A
  // payment over the balance but within the tolerance can end at or below zero; the bill then
  // stores 0.0 and becomes paid.
  const double left = round_cents(balance - amount);
  const double new_balance = left <= 0 ? 0.0 : left;
  SQLite::Statement upd(db,
                        "UPDATE vendor_bills SET balance_due = ?2, status = ?3, updated_at = datetime('now') "
                        "WHERE id = ?1");
  upd.bind(1, in.bill_id);
  upd.bind(2, new_balance);
  upd.bind(3, left <= 0 ? "paid" : "open");
  upd.exec();

  // These lookups and the posting can still refuse after the rows are written; the uncommitted
  // savepoint takes the rows back.
  const std::string payable = lookup_system_account(db, system_account::kAccountsPayable);
  const std::string cash = lookup_system_account(db, system_account::kCash);
  // The payment id is the entry's source id, by which a reversal later finds it.
  create_journal_entry(db, in.payment_date, "Vendor payment", std::string(source_type::kBillPayment), payment_id,
                       {JeLineInput{payable, amount, 0.0, in.note}, JeLineInput{cash, 0.0, amount, in.note}});
  sp.commit();
  return new_balance;
}

double record_bill_payment_once(SQLite::Database& db, const RequestKey& request_key, const RecordBillPayment& in) {
  // The payload holds the amount as sent, before rounding, so 40 and 40.001 under one key count as
  // different data although both would be stored as 40.00.
  const std::string payload = receipt_payload(Json{
      {"bill_id", in.bill_id}, {"amount", in.amount}, {"payment_date", in.payment_date}, {"note", opt_json(in.note)}});
  Json result = with_request_key(db, request_key, payload, [&]() -> Json { return record_bill_payment(db, in); });
  // On a replay the reply comes from the stored receipt and not from the lambda, so its type is
  // checked before it is read.
  if (!result.is_number()) throw Error(invalid_type(result, "f64"));
  return result.get<double>();
}

std::vector<VendorBillPayment> bill_payment_history(SQLite::Database& db, const std::string& bill_id) {
  // Ids made here are random UUIDs, so payments of one day come in a stable order, but not in the
  // order of entry.
  SQLite::Statement st(db,
                       "SELECT id, amount, payment_date, reversed_at, reversal_reason FROM vendor_bill_payments "
                       "WHERE bill_id = ?1 ORDER BY payment_date, id");
  st.bind(1, bill_id);
  std::vector<VendorBillPayment> rows;
  while (st.executeStep())
    rows.push_back(VendorBillPayment{st.getColumn(0).getString(), st.getColumn(1).getDouble(),
                                     st.getColumn(2).getString(), opt_column(st.getColumn(3)),
                                     opt_column(st.getColumn(4))});
  return rows;
}

void reverse_bill_payment(SQLite::Database& db, const std::string& payment_id, const std::string& reason) {
  // Trimming serves this test alone; the reason is stored and posted with its spaces.
  if (trim_unicode_space(reason).empty()) throw Error("A reversal reason is required");
  check_text("Reversal reason", reason);
  SavepointGuard sp(db);

  SQLite::Statement payment(db, "SELECT bill_id, amount, reversed_at FROM vendor_bill_payments WHERE id = ?1");
  payment.bind(1, payment_id);
  if (!payment.executeStep()) throw Error(kNoRows);
  if (!payment.getColumn(2).isNull()) {  // reversed before: nothing more to do
    sp.commit();
    return;
  }
  const std::string bill_id = payment.getColumn(0).getString();
  const double amount = payment.getColumn(1).getDouble();

  SQLite::Statement bill(db, "SELECT status, balance_due FROM vendor_bills WHERE id = ?1");
  bill.bind(1, bill_id);
  if (!bill.executeStep()) throw Error(kNoRows);
  if (bill.getColumn(0).getString() == "void") throw Error("Cannot reverse a payment on a void bill");
  // Adds to the balance as it is now, so other payments stay counted: a bill of 100 with two
  // payments of 40 has 20 left and goes to 60.
  const double reopened_balance = round_cents(bill.getColumn(1).getDouble() + amount);

  // Without a posted entry there is nothing to mirror. EXISTS yields one row either way, so the
  // value is tested and not the step.
  SQLite::Statement posted(db,
                           "SELECT EXISTS(SELECT 1 FROM journal_entries WHERE source_type = ?1 AND source_id = ?2)");
  posted.bind(1, source_type::kBillPayment);
  posted.bind(2, payment_id);
  posted.executeStep();
  if (posted.getColumn(0).getInt() == 0) throw Error("Sync the general ledger before reversing this legacy payment");

  // The mirror first: a refused posting leaves the payment and the bill as they were.
  reverse_source_entries(db, source_type::kBillPayment, payment_id, source_type::kBillPaymentReversal, reason);

  SQLite::Statement stamp(db,
                          "UPDATE vendor_bill_payments SET reversed_at = datetime('now'), reversal_reason = ?2 "
                          "WHERE id = ?1");
  stamp.bind(1, payment_id);
  stamp.bind(2, reason);
  stamp.exec();

  // The status must go back to open along with the balance, because payable_balance turns away a
  // paid bill.
  SQLite::Statement reopen(db,
                           "UPDATE vendor_bills SET balance_due = ?2, status = 'open', "
                           "updated_at = datetime('now') WHERE id = ?1");
  reopen.bind(1, bill_id);
  reopen.bind(2, reopened_balance);
  reopen.exec();
  sp.commit();
}

void reverse_bill_payment_once(SQLite::Database& db, const RequestKey& request_key, const std::string& payment_id,
                               const std::string& reason) {
  // The null result gives the receipt a reply to store, although the caller gets nothing back.
  with_request_key(db, request_key, receipt_payload(Json::array({payment_id, reason})), [&]() -> Json {
    reverse_bill_payment(db, payment_id, reason);
    return nullptr;
  });
}

}  // namespace plixa::payables
