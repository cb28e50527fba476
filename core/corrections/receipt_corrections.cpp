#include "core/corrections/receipt_corrections.h"

#include <SQLiteCpp/Statement.h>

#include <cmath>
#include <optional>

#include "core/inventory/stock_movements.h"
#include "core/ledger/operational_postings.h"
#include "core/ledger/sync_gl.h"
#include "core/platform/bind.h"
#include "core/platform/reasons.h"
#include "core/platform/savepoint.h"
#include "core/purchasing/purchase_orders.h"
#include "core/util/error.h"
#include "core/util/money.h"

namespace plixa {

namespace {

constexpr const char kConsumed[] = "Received material has already been consumed; reconcile its downstream cost first";

struct ReceivedLine {
  std::string po_id;
  std::optional<std::string> part_id;
  double qty_received = 0.0;
  double qty_ordered = 0.0;
  double unit_cost = 0.0;  // per purchase unit
  double stock_per_purchase = 1.0;
};

ReceivedLine read_line(SQLite::Database& db, const std::string& line_id) {
  SQLite::Statement st(db,
                       "SELECT po_id, part_id, qty_received, qty_ordered, unit_cost, stock_per_purchase "
                       "FROM native_po_lines WHERE id = ?1");
  st.bind(1, line_id);
  if (!st.executeStep()) throw Error(kNoRows);
  return {st.getColumn(0).getString(), opt_column(st.getColumn(1)), st.getColumn(2).getDouble(),
          st.getColumn(3).getDouble(), st.getColumn(4).getDouble(), st.getColumn(5).getDouble()};
}

// What the order's non-void bills claim.
double po_billed_total(SQLite::Database& db, const std::string& po_id) {
  SQLite::Statement st(db, "SELECT COALESCE(SUM(amount), 0) FROM vendor_bills WHERE po_id = ?1 AND status <> 'void'");
  st.bind(1, po_id);
  st.executeStep();
  return st.getColumn(0).getDouble();
}

}  // namespace

void post_receipt_correction(SQLite::Database& db, const std::string& line_id, double received_qty,
                             const std::string& reason) {
  require_reason(reason);
  SavepointGuard sp(db);
  const ReceivedLine line = read_line(db, line_id);
  if (!std::isfinite(received_qty) || received_qty < 0 || received_qty > line.qty_ordered)
    throw Error("Corrected receipt must be between zero and ordered quantity");
  received_qty += 0.0;                                    // a negative zero is stored as zero
  const double delta = received_qty - line.qty_received;  // purchase units
  if (std::fabs(delta) < kStoredQtyTolerance) {
    sp.commit();
    return;
  }

  // Applies to raises too: whatever the correction, the order's received value must still cover its bills.
  const double billed = po_billed_total(db, line.po_id);
  const double received_value = purchasing::po_received_value(db, line.po_id);
  if (billed > round_cents(received_value + delta * line.unit_cost) + kAvailableTolerance)
    throw Error("Void or correct the linked vendor bill before reducing this receipt");

  // The line's earlier receipts reach the ledger first; this line must be among what was posted.
  const GlSyncResult synced = post_unposted_to_gl(db);
  if (const GlSyncFailure* failed = synced.failure_for(source_type::kPoReceipt, line_id)) throw Error(failed->error);

  if (!line.part_id) throw Error("Receipt correction requires an inventory part");
  const PartStock stock = part_stock(db, *line.part_id);
  const double stock_delta = delta * line.stock_per_purchase;
  const double new_qoh = stock.qoh + stock_delta;
  const double new_value = stock.qoh * stock.avg_cost + delta * line.unit_cost;
  if (!std::isfinite(new_qoh) || !std::isfinite(new_value) || new_value < -kBalanceTolerance ||
      new_qoh < -kStoredQtyTolerance ||
      (std::fabs(new_qoh) < kStoredQtyTolerance && std::fabs(new_value) > kBalanceTolerance))
    throw Error(kConsumed);

  // A raise is a receipt into stock at the line's cost; a reduction takes its own value back out. The correction's
  // entry below moves the line's value in the ledger from its received quantity's value in cents before to that
  // after, as the back-posting values a line; what that leaves against the part's stock value, either way, is
  // settled with the movement.
  const double value = round_cents(received_qty * line.unit_cost) - round_cents(line.qty_received * line.unit_cost);
  const PostedMovement moved =
      post_valued_movement(db, {{*line.part_id, movement_type::kAdjustment, stock_delta, reason, line_id},
                                delta * line.unit_cost,
                                line.unit_cost / line.stock_per_purchase,
                                value,
                                kConsumed});

  // The correction row and its stock movement share one id, which also ends the entry's source id.
  const std::string correction_id = moved.adjustment_id;
  {
    SQLite::Statement ins(db,
                          "INSERT INTO receipt_corrections (id, line_id, old_qty, new_qty, reason) "
                          "VALUES (?1, ?2, ?3, ?4, ?5)");
    ins.bind(1, correction_id);
    ins.bind(2, line_id);
    ins.bind(3, line.qty_received);
    ins.bind(4, received_qty);
    ins.bind(5, reason);
    ins.exec();
  }
  {
    SQLite::Statement upd(db, "UPDATE native_po_lines SET qty_received = ?1 WHERE id = ?2");
    upd.bind(1, received_qty);
    upd.bind(2, line_id);
    upd.exec();
  }
  purchasing::recompute_native_po_status(db, line.po_id);

  const std::string inventory = part_inventory_account(db, line.part_id);
  const std::string goods_received = lookup_system_account(db, system_account::kGoodsReceivedNotInvoiced);
  post_balanced_entry(db, source_type::kPoReceipt, line_id + "@correction-" + correction_id, reason,
                      {{inventory, value}, {goods_received, -value}});
  sp.commit();
}

}  // namespace plixa
