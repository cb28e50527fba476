/*
 * Books goods received on purchase orders, turning purchase units into stock movements and raising
 * each line's received quantity. Both receive_native_po and the keyed variant end in
 * receive_native_po_lines, which checks the order's status, books the lines one after another and
 * then recomputes the status, inside one savepoint. Progress lives in the database: a line is read
 * afresh before it is booked, so earlier bookings of the same call count.
 */
#include "core/purchasing/po_receiving.h"

#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "core/inventory/stock_movements.h"
#include "core/platform/mutation_receipts.h"
#include "core/platform/savepoint.h"
#include "core/purchasing/purchase_orders.h"
#include "core/util/error.h"
#include "core/util/money.h"

namespace plixa::purchasing {

namespace {

constexpr const char kOutOfRange[] = "Converted receipt exceeds supported range";

struct OrderLine {
  std::optional<std::string> part_id;
  double qty_ordered = 0.0;
  double qty_received = 0.0;
  double unit_cost = 0.0;
  double stock_per_purchase = 1.0;
};

// A failed query is reported like a missing row, so callers see one error for both.
std::string order_status(SQLite::Database& db, const std::string& po_id) {
  try {
    SQLite::Statement st(db, "SELECT status FROM native_purchase_orders WHERE id = ?1");
    st.bind(1, po_id);
    if (st.executeStep()) return st.getColumn(0).getString();
  } catch (const std::exception&) {
  }
  throw Error("PO not found");
}

OrderLine order_line(SQLite::Database& db, const std::string& po_id, const std::string& line_id) {
  try {
    // Matching on po_id too keeps a line of another order from being received through this one.
    SQLite::Statement st(db,
                         "SELECT part_id, qty_ordered, qty_received, unit_cost, stock_per_purchase "
                         "FROM native_po_lines WHERE id = ?1 AND po_id = ?2");
    st.bind(1, line_id);
    st.bind(2, po_id);
    if (st.executeStep()) {
      std::optional<std::string> part;
      if (!st.getColumn(0).isNull()) part = st.getColumn(0).getString();
      return OrderLine{part, st.getColumn(1).getDouble(), st.getColumn(2).getDouble(), st.getColumn(3).getDouble(),
                       st.getColumn(4).getDouble()};
    }
  } catch (const std::exception&) {
  }
  throw Error("Line not found");
}

// Raises the part's stock by `stock_qty` at `stock_unit_cost` and journals the movement against the order; the
// back-posting will move the inventory by `journaled` for it.
void receive_into_stock(SQLite::Database& db, const std::string& po_id, const std::string& part_id, double stock_qty,
                        double received_value, double stock_unit_cost, double journaled) {
  post_valued_movement(db, {{part_id, movement_type::kReceipt, stock_qty, movement_reason::kPoReceipt, po_id},
                            received_value,
                            stock_unit_cost,
                            journaled,
                            kOutOfRange});
}

void receive_line(SQLite::Database& db, const std::string& po_id, const ReceivePoLine& in) {
  // NaN needs its own test: comparing it with 0 is false, so the sign check would let it through.
  if (std::isnan(in.qty) || std::isinf(in.qty) || in.qty < 0)
    throw Error("Receipt quantity must be finite and nonnegative");
  // Returns before the lookup, so complete lines, which receive_native_po lists with quantity 0,
  // cost no read.
  if (in.qty == 0) return;

  // Read for each entry, so a line listed twice sees its first booking: with 3 ordered, entries of
  // 2 and 2 book 2, then 1.
  const OrderLine line = order_line(db, po_id, in.line_id);
  const double remaining = line.qty_ordered - line.qty_received;
  if (remaining <= 0) return;
  // With 0.3 ordered and 0.1 received, 0.19999999999999998 remains in binary, so a receipt of 0.2
  // completes the line.
  const bool completes = in.qty >= remaining;
  const double accepted = completes ? remaining : in.qty;

  // With a factor of 12, 5 boxes at 30.00 become 60 stock units at 2.50, still worth 150.00.
  const double stock_qty = accepted * line.stock_per_purchase;
  const double stock_unit_cost = line.unit_cost / line.stock_per_purchase;
  // A factor of 0 makes the unit cost infinite or NaN and is refused here, before stock or line
  // change.
  if (!std::isfinite(stock_qty) || !std::isfinite(stock_unit_cost)) throw Error(kOutOfRange);
  // The back-posting journals a line at its received quantity times its cost in cents, net of what it has
  // journaled before: this receipt moves that by the difference of the two roundings.
  const double received_after = completes ? line.qty_ordered : line.qty_received + accepted;
  // At a cost of 0.333, going from 1 to 2 received gives 0.67 - 0.33 = 0.34, so successive
  // receipts add up to the rounded total.
  const double journaled = line.unit_cost > 0 ? round_cents(received_after * line.unit_cost) -
                                                    round_cents(line.qty_received * line.unit_cost)
                                              : 0.0;
  if (line.part_id)
    receive_into_stock(db, po_id, *line.part_id, stock_qty, accepted * line.unit_cost, stock_unit_cost, journaled);

  // The last units of a line land exactly on the ordered quantity, so no rounding residue keeps it open.
  SQLite::Statement up(db, completes ? "UPDATE native_po_lines SET qty_received = qty_ordered WHERE id = ?1"
                                     : "UPDATE native_po_lines SET qty_received = qty_received + ?2 WHERE id = ?1");
  up.bind(1, in.line_id);
  // The completing statement has no second parameter to bind.
  if (!completes) up.bind(2, accepted);
  up.exec();
}

}  // namespace

void receive_native_po_lines(SQLite::Database& db, const std::string& po_id, const std::vector<ReceivePoLine>& lines) {
  SavepointGuard sp(db);
  const std::string status = order_status(db, po_id);
  if (status == "received" || status == "cancelled")
    throw Error(fmt::format("Cannot receive PO with status '{}'", status));
  for (const ReceivePoLine& line : lines) receive_line(db, po_id, line);
  // Must follow the loop, since it judges the new quantities; an empty list gets here too.
  recompute_native_po_status(db, po_id, WhenShort::KeepStatus);
  sp.commit();
}

void receive_native_po(SQLite::Database& db, const std::string& po_id) {
  std::vector<ReceivePoLine> outstanding;
  {
    // An unknown order yields an empty list, and receive_native_po_lines then refuses it. The
    // enclosing block finalizes this read before the updates start.
    SQLite::Statement st(db,
                         "SELECT id, MAX(0, qty_ordered - qty_received) FROM native_po_lines WHERE po_id = ?1 "
                         "ORDER BY sort_order");
    st.bind(1, po_id);
    while (st.executeStep()) outstanding.push_back({st.getColumn(0).getString(), st.getColumn(1).getDouble()});
  }
  receive_native_po_lines(db, po_id, outstanding);
}

std::string receive_lines_payload(const std::string& po_id, const std::vector<ReceivePoLine>& lines) {
  Json items = Json::array();
  // Entries keep the caller's order, so the same lines rearranged under one key make a different
  // payload.
  for (const ReceivePoLine& l : lines) items.push_back(Json{{"line_id", l.line_id}, {"qty", l.qty}});
  return receipt_payload(Json::array({po_id, std::move(items)}));
}

void receive_native_po_lines_once(SQLite::Database& db, const std::string& po_id,
                                  const std::vector<ReceivePoLine>& lines, const RequestKey& request_key) {
  with_request_key(db, request_key, receive_lines_payload(po_id, lines), [&]() -> Json {
    receive_native_po_lines(db, po_id, lines);
    return nullptr;
  });
}

}  // namespace plixa::purchasing
