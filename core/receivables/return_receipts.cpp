/*
 * Puts returned goods back into stock and moves their value from cost of sales to inventory. The
 * return and its order are checked first; then each part's summed quantity is held against what
 * the order shipped and earlier returns brought back, costed, and posted as a stock movement.
 * Ledger lines gather along the way and become one entry after the loop, followed by the receipt
 * row and the new status. A single savepoint spans these steps, so a refusal at a late part also
 * undoes the movements of earlier ones.
 */
#include "core/receivables/return_receipts.h"

#include <SQLiteCpp/Statement.h>

#include <cmath>
#include <vector>

#include "core/inventory/stock_movements.h"
#include "core/ledger/operational_postings.h"
#include "core/platform/savepoint.h"
#include "core/receivables/returns.h"
#include "core/sales/sales_documents.h"
#include "core/util/error.h"
#include "core/util/money.h"

namespace plixa {

namespace {

struct ReturnedPart {
  std::string part_id;
  double qty = 0.0;
};

// The return's parts with their summed quantities, in the order their first lines were added.
std::vector<ReturnedPart> returned_parts(SQLite::Database& db, const std::string& rma_id) {
  // Lines without a part drop out, and lines of the same part merge: quantities 2 and 3 of one
  // part become a single 5, so the limit is tested on the total.
  SQLite::Statement st(db,
                       "SELECT part_id, SUM(quantity) FROM rma_lines WHERE rma_id = ?1 AND part_id IS NOT NULL "
                       "GROUP BY part_id ORDER BY MIN(rowid)");
  st.bind(1, rma_id);
  std::vector<ReturnedPart> out;
  while (st.executeStep()) out.push_back({st.getColumn(0).getString(), st.getColumn(1).getDouble()});
  return out;
}

std::string part_number_of(SQLite::Database& db, const std::string& part_id) {
  SQLite::Statement st(db, "SELECT part_number FROM parts WHERE id = ?1");
  st.bind(1, part_id);
  if (!st.executeStep()) throw Error(kNoRows);
  return st.getColumn(0).getString();
}

// An aggregate without GROUP BY yields one row even over no input, and both callers wrap their sum
// in COALESCE, so no match reads as 0 and not as NULL.
double single_number(SQLite::Statement& st) {
  if (!st.executeStep()) throw Error(kNoRows);
  return st.getColumn(0).getDouble();
}

}  // namespace

double get_shipped_qty_for_part(SQLite::Database& db, const std::string& sales_order_id, const std::string& part_id) {
  SQLite::Statement st(db,
                       "SELECT COALESCE(SUM(qty_shipped), 0.0) FROM sales_order_lines "
                       "WHERE sales_order_id = ?1 AND part_id = ?2");
  st.bind(1, sales_order_id);
  st.bind(2, part_id);
  return single_number(st);
}

double get_returned_qty_for_part(SQLite::Database& db, const std::string& sales_order_id, const std::string& part_id,
                                 const std::string& rma_id) {
  // The return being received is excluded through ?3 because receive_rma adds its quantity itself.
  // The appended condition refers to the alias r, so the join must keep that name.
  SQLite::Statement st(db, std::string("SELECT COALESCE(SUM(l.quantity), 0.0) FROM rma_lines l "
                                       "JOIN return_authorizations r ON r.id = l.rma_id "
                                       "WHERE r.original_so_id = ?1 AND l.part_id = ?2 AND r.id <> ?3 AND ") +
                               kRmaGoodsReceivedSql);
  st.bind(1, sales_order_id);
  st.bind(2, part_id);
  st.bind(3, rma_id);
  return single_number(st);
}

std::optional<double> get_original_issue_cost(SQLite::Database& db, const std::string& sales_order_id,
                                              const std::string& part_id) {
  // Shipping references the order line (one line shipped) or the shipment (a numbered shipment).
  SQLite::Statement st(db,
                       "SELECT 1.0 * SUM(-a.qty_delta * a.unit_cost) / SUM(-a.qty_delta) FROM inventory_adjustments a "
                       "WHERE a.part_id = ?2 AND a.adj_type = 'issue' AND a.unit_cost IS NOT NULL AND ("
                       "a.reference IN (SELECT id FROM sales_order_lines WHERE sales_order_id = ?1) OR "
                       "a.reference IN (SELECT id FROM shipments WHERE sales_order_id = ?1))");
  // Issues carry a negative qty_delta, hence the minus signs in the query: 6 at 2.00 and 4 at 3.00
  // give 24 / 10 = 2.40. The factor 1.0 keeps SQLite from dividing as integers.
  st.bind(1, sales_order_id);
  st.bind(2, part_id);
  // With no matching issue the sums are NULL, which must stay distinct from a genuine cost of
  // zero.
  if (!st.executeStep() || st.getColumn(0).isNull()) return std::nullopt;
  return st.getColumn(0).getDouble();
}

void receive_rma(SQLite::Database& db, const std::string& rma_id) {
  SavepointGuard sp(db);
  std::string status, customer_id;
  std::optional<std::string> order_id;
  {
    SQLite::Statement st(db, "SELECT status, original_so_id, customer_id FROM return_authorizations WHERE id = ?1");
    st.bind(1, rma_id);
    if (!st.executeStep()) throw Error(kNoRows);
    status = st.getColumn(0).getString();
    if (!st.getColumn(1).isNull()) order_id = st.getColumn(1).getString();
    customer_id = st.getColumn(2).getString();
  }
  if (status != "authorized") throw Error("RMA must be authorized before receiving");
  // create_rma stores the order without comparing customers, so the match is enforced here, before
  // the lines are looked at.
  if (order_id) {
    SQLite::Statement st(db, "SELECT customer_id FROM sales_orders WHERE id = ?1");
    st.bind(1, *order_id);
    if (!st.executeStep()) throw Error(kNoRows);
    if (st.getColumn(0).getString() != customer_id) throw Error("Sales order belongs to another customer");
  }
  const std::vector<ReturnedPart> parts = returned_parts(db, rma_id);
  if (parts.empty()) throw Error("Add an inventory part before receiving a return");

  std::vector<AccountAmount> lines;
  for (const ReturnedPart& p : parts) {
    const double q = p.qty;
    // add_rma_line accepts only finite positive quantities, but their sum can still overflow to
    // infinity.
    if (!std::isfinite(q) || q <= 0) throw Error("Return quantity must be positive");
    const PartStock stock = part_stock(db, p.part_id);

    double cost = stock.avg_cost;
    if (order_id) {
      const double shipped = get_shipped_qty_for_part(db, *order_id, p.part_id);
      const double returned = get_returned_qty_for_part(db, *order_id, p.part_id, rma_id);
      // The tolerance absorbs rounding in stored quantities: with 10 shipped and 4 already back,
      // 6.0000005 passes and 6.001 does not.
      if (returned + q > shipped + kStoredQtyTolerance)
        throw Error("Return exceeds the quantity shipped on this sales order");
      std::optional<double> issued = get_original_issue_cost(db, *order_id, p.part_id);
      // A return against an order never falls back to the current average cost.
      if (!issued) throw Error("Original shipment cost is unavailable; reconcile its cost before returning this order");
      cost = *issued;
    }
    // The stock after the return must be a positive quantity.
    const std::string refused = "Part " + part_number_of(db, p.part_id) + " has " + format_number(stock.qoh) +
                                " on hand; count its stock before receiving this return";
    // Written as a negated comparison so that a NaN is refused too; a result of exactly zero, such
    // as -7 + 7, is refused as well.
    if (!(stock.qoh + q > 0)) throw Error(refused);
    const double value = round_cents(cost * q);
    post_valued_movement(
        db,
        {{p.part_id, movement_type::kReceipt, q, movement_reason::kRmaReturn, rma_id}, cost * q, cost, value, refused});

    // A positive amount is a debit and a negative one a credit; using the same rounded value twice
    // keeps each part's pair balanced.
    lines.push_back({part_inventory_account(db, p.part_id), value});
    lines.push_back({class_or_system_account(db, p.part_id, ClassAccountSlot::Cos), -value});
  }
  post_balanced_entry(db, source_type::kRmaReceipt, rma_id, "Returned goods restored to inventory", lines);

  // This row outlives the status: after close_rma it is what still marks the goods as received.
  SQLite::Statement receipt(db, "INSERT INTO rma_receipts (rma_id) VALUES (?1)");
  receipt.bind(1, rma_id);
  receipt.exec();
  SQLite::Statement done(db,
                         "UPDATE return_authorizations SET status = 'received', updated_at = datetime('now') "
                         "WHERE id = ?1");
  done.bind(1, rma_id);
  done.exec();
  sp.commit();
}

}  // namespace plixa
