/*
 * Creates, lists and voids vendor bills through SQLite statements on the connection passed in.
 * Creation and voiding both open a savepoint first and commit it as their last database step, so a
 * throw from a check, an insert or a posting undoes what came before it. The status column ties
 * them together: voiding a bill takes it out of the sum that limits new bills on the same purchase
 * order, and a second void is refused by reading that status. Ledger entries are written here only
 * by a void, as the mirror of what was posted for the bill earlier.
 */
#include "core/payables/vendor_bills.h"

#include <SQLiteCpp/Statement.h>

#include <cmath>

#include "core/ledger/operational_postings.h"
#include "core/ledger/posting.h"
#include "core/platform/bind.h"
#include "core/platform/numbers.h"
#include "core/platform/savepoint.h"
#include "core/purchasing/purchase_orders.h"
#include "core/util/clock.h"
#include "core/util/error.h"
#include "core/util/ids.h"
#include "core/util/input_checks.h"
#include "core/util/money.h"

namespace plixa::payables {

namespace {

// Used both as the description of the voiding entry and as the text on each of its lines.
constexpr const char kVoidDescription[] = "Vendor bill void";

// Refuses a bill that the order cannot take.
void check_order_ceiling(SQLite::Database& db, const std::string& po_id, const std::string& vendor_id, double amount) {
  SQLite::Statement po(db, "SELECT vendor_id, status FROM native_purchase_orders WHERE id = ?1");
  po.bind(1, po_id);
  if (!po.executeStep()) throw Error(kNoRows);
  // The received value goes into the status test as well as the ceiling, because an order
  // cancelled after a partial receipt still takes bills for what arrived.
  const double received = purchasing::po_received_value(db, po_id);
  if (po.getColumn(0).getString() != vendor_id || !purchasing::po_takes_bills(po.getColumn(1).getString(), received))
    throw Error("PO must belong to this vendor and not be cancelled");

  // Paid bills stay in the sum, so paying one does not free its claim. SUM over no rows is NULL,
  // and COALESCE makes that 0 for the first bill of an order.
  SQLite::Statement billed(db,
                           "SELECT COALESCE(SUM(amount), 0) FROM vendor_bills WHERE po_id = ?1 AND status != 'void'");
  billed.bind(1, po_id);
  billed.executeStep();
  // With 125.00 received and 100.00 billed, 25.00 passes and 25.01 is refused. The tolerance
  // absorbs the floating-point residue of the subtraction.
  if (amount > received - billed.getColumn(0).getDouble() + kBalanceTolerance)
    throw Error("Bill exceeds the unbilled received value of this PO");
}

}  // namespace

CreatedBill create_vendor_bill(SQLite::Database& db, const CreateVendorBill& input) {
  SavepointGuard sp(db);
  // NaN compares false with everything, so it needs the finite test. The rounded value is tested
  // too, because 0.004 is positive but rounds to 0.00.
  if (!std::isfinite(input.amount) || input.amount <= 0 || round_cents(input.amount) <= 0)
    throw Error("Bill amount must be positive");
  const double amount = round_cents(input.amount);
  check_optional_date("Due date", input.due_date);
  check_optional_note_text("Notes", input.notes);
  check_optional_text("Vendor invoice number", input.vendor_invoice_number);
  // The ceiling sees the rounded amount, the same value that is stored: against 125.00 received,
  // 125.004 counts as 125.00 and passes, while 125.006 counts as 125.01 and fails.
  if (input.po_id) check_order_ceiling(db, *input.po_id, input.vendor_id, amount);

  // The number is drawn inside the savepoint, so an insert that fails, as for an unknown vendor,
  // gives it back.
  CreatedBill bill{new_uuid_v4(), next_document_number(db, "vendor_bill")};
  // ?4 is bound once and fills both amount and balance_due, so a new bill owes its whole amount.
  // The status is left to the column's default.
  SQLite::Statement ins(db,
                        "INSERT INTO vendor_bills (id, bill_number, vendor_id, amount, balance_due, due_date, notes, "
                        "po_id, vendor_invoice_number) VALUES (?1, ?2, ?3, ?4, ?4, ?5, ?6, ?7, ?8)");
  ins.bind(1, bill.id);
  ins.bind(2, bill.bill_number);
  ins.bind(3, input.vendor_id);
  ins.bind(4, amount);
  bind_opt(ins, 5, input.due_date);
  bind_opt(ins, 6, input.notes);
  bind_opt(ins, 7, input.po_id);
  bind_opt(ins, 8, input.vendor_invoice_number);
  ins.exec();
  sp.commit();
  return bill;
}

std::vector<VendorBill> list_vendor_bills(SQLite::Database& db, const VendorBillQuery& q) {
  // The LEFT JOIN keeps expense bills, which have no order. WHERE 1=1 lets each filter be appended
  // with a plain AND.
  std::string sql =
      "SELECT vb.id, vb.bill_number, vb.vendor_id, v.name, vb.status, vb.amount, vb.balance_due, vb.due_date, "
      "vb.created_at, vb.po_id, po.po_number, vb.vendor_invoice_number FROM vendor_bills vb JOIN vendors v ON "
      "vb.vendor_id = v.id "
      "LEFT JOIN native_purchase_orders po ON po.id = vb.po_id WHERE 1=1";
  std::vector<std::string> params;
  // Stores a filter value and returns its placeholder, so the value itself stays out of the SQL
  // text. With only a status filter, that is ?1, the limit ?2 and the offset ?3.
  auto next = [&](const std::string& value) {
    params.push_back(value);
    return "?" + std::to_string(params.size());
  };
  if (q.vendor_id) sql += " AND vb.vendor_id = " + next(*q.vendor_id);
  if (q.status_filter) sql += " AND vb.status = " + next(*q.status_filter);
  const int limit_index = static_cast<int>(params.size()) + 1;
  sql += " ORDER BY vb.created_at DESC, vb.rowid DESC LIMIT ?" + std::to_string(limit_index) + " OFFSET ?" +
         std::to_string(limit_index + 1);

  SQLite::Statement st(db, sql);
  for (size_t i = 0; i < params.size(); ++i) st.bind(static_cast<int>(i + 1), params[i]);
  st.bind(limit_index, q.limit);
  st.bind(limit_index + 1, q.offset);
  std::vector<VendorBill> rows;
  // The fields are filled by position, so the SELECT list and the VendorBill members must keep the
  // same order.
  while (st.executeStep())
    rows.push_back(VendorBill{st.getColumn(0).getString(), st.getColumn(1).getString(), st.getColumn(2).getString(),
                              st.getColumn(3).getString(), st.getColumn(4).getString(), st.getColumn(5).getDouble(),
                              st.getColumn(6).getDouble(), opt_column(st.getColumn(7)), st.getColumn(8).getString(),
                              opt_column(st.getColumn(9)), opt_column(st.getColumn(10)), opt_column(st.getColumn(11))});
  return rows;
}

void void_vendor_bill(SQLite::Database& db, const std::string& bill_id) {
  SavepointGuard sp(db);
  SQLite::Statement bill(db, "SELECT status FROM vendor_bills WHERE id = ?1");
  bill.bind(1, bill_id);
  if (!bill.executeStep()) throw Error(kNoRows);
  if (bill.getColumn(0).getString() == "void") throw Error("Bill is already void");

  // A reversed payment keeps its row with reversed_at set, so the sum counts just the payments
  // that still stand.
  SQLite::Statement standing(db,
                             "SELECT COALESCE(SUM(amount), 0) FROM vendor_bill_payments "
                             "WHERE bill_id = ?1 AND reversed_at IS NULL");
  standing.bind(1, bill_id);
  standing.executeStep();
  if (standing.getColumn(0).getDouble() > kPaymentTraceTolerance)
    throw Error("Reverse vendor payments before voiding this bill");

  // The mirror of the bill's own posting: each line with its sides exchanged. A bill never posted has none.
  SQLite::Statement posted(db,
                           "SELECT l.account_id, l.credit, l.debit FROM journal_entry_lines l "
                           "JOIN journal_entries j ON j.id = l.journal_entry_id "
                           "WHERE j.source_type = ?1 AND j.source_id = ?2 ORDER BY j.rowid, l.sort_order");
  posted.bind(1, source_type::kVendorBill);
  posted.bind(2, bill_id);
  // Selecting credit before debit does the exchange: a bill posted as debit 6900 50.00, credit
  // 2100 50.00 is mirrored as credit 6900 50.00, debit 2100 50.00.
  std::vector<JeLineInput> mirror;
  while (posted.executeStep())
    mirror.push_back(JeLineInput{posted.getColumn(0).getString(), posted.getColumn(1).getDouble(),
                                 posted.getColumn(2).getDouble(), std::string(kVoidDescription)});
  // Skipping the posting for an unposted bill also spares it the posting refusals, so it can be
  // voided while the current month is locked.
  if (!mirror.empty())
    create_journal_entry(db, today_local(), kVoidDescription, std::string(source_type::kVendorBillVoid), bill_id,
                         mirror);

  // The amount stays as a record of what was billed; just the balance is cleared. A refused
  // posting throws before this point, so the bill keeps its status.
  SQLite::Statement upd(db,
                        "UPDATE vendor_bills SET status = 'void', balance_due = 0, updated_at = datetime('now') "
                        "WHERE id = ?1");
  upd.bind(1, bill_id);
  upd.exec();
  sp.commit();
}

}  // namespace plixa::payables
