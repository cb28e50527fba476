/*
 * Changes a part's stock and records each change as a row of `inventory_adjustments`. Both posting
 * functions open a savepoint, check the request, read the part with `part_stock`, append the row,
 * update `parts` and commit last, so an error on the way undoes all of it.
 * `post_inventory_movement` changes the quantity alone, while `post_valued_movement` takes the new
 * quantity and average from `stock_after` and then settles the stock value against what the caller
 * posts.
 */
#include "core/inventory/stock_movements.h"

#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "core/inventory/stock_value.h"
#include "core/platform/savepoint.h"
#include "core/util/error.h"
#include "core/util/ids.h"
#include "core/util/money.h"

namespace plixa {

namespace {

// The order here is the order in which the error message lists the types.
constexpr std::array<std::string_view, 4> kMovementTypes = {movement_type::kReceipt, movement_type::kIssue,
                                                            movement_type::kAdjustment, movement_type::kCount};

// The match is exact, so "Receipt" with a capital is refused.
bool is_movement_type(const std::string& type) {
  for (std::string_view t : kMovementTypes)
    if (type == t) return true;
  return false;
}

// ["receipt", "issue", "adjustment", "count"]
std::string movement_type_list() {
  std::string out = "[";
  for (size_t i = 0; i < kMovementTypes.size(); ++i) {
    if (i > 0) out += ", ";
    out += fmt::format("\"{}\"", kMovementTypes[i]);
  }
  return out + "]";
}

void require_type(const CreateAdjustment& m) {
  if (!is_movement_type(m.adj_type))
    throw Error(fmt::format("Invalid adj_type '{}'. Must be one of: {}", m.adj_type, movement_type_list()));
}

// Adjustments and counts pass with either sign; a zero quantity has already been refused by the
// callers.
void require_sign(const CreateAdjustment& m) {
  if ((m.adj_type == movement_type::kReceipt && m.qty_delta < 0) ||
      (m.adj_type == movement_type::kIssue && m.qty_delta > 0))
    throw Error("Issues must reduce stock and receipts must increase stock; use a count or adjustment for corrections");
}

// Within the quantity tolerance of zero the stock is gone: stored as exactly 0 rather than a rounding residue.
double settled_qty(double qoh) { return qty_equal(qoh, 0.0) ? 0.0 : qoh; }

// Appends the movement's row and answers its id.
std::string append_row(SQLite::Database& db, const CreateAdjustment& m, double unit_cost) {
  const std::string id = new_uuid_v4();
  SQLite::Statement ins(db,
                        "INSERT INTO inventory_adjustments (id, part_id, adj_type, qty_delta, reason, reference, "
                        "unit_cost) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  ins.bind(1, id);
  ins.bind(2, m.part_id);
  ins.bind(3, m.adj_type);
  ins.bind(4, m.qty_delta);
  // A parameter left unbound is null in SQLite, so an absent reason or reference is stored as
  // null.
  if (m.reason) ins.bind(5, *m.reason);
  if (m.reference) ins.bind(6, *m.reference);
  ins.bind(7, unit_cost);
  ins.exec();
  return id;
}

// The stock a movement of `qty` worth `value` leaves, or none when the stock cannot take it.
std::optional<PartStock> stock_after(const PartStock& before, double qty, double value) {
  const double qoh = before.qoh + qty;
  if (!std::isfinite(qoh)) return std::nullopt;
  if (qty > 0) {
    const std::optional<double> average = average_cost_after_receipt(before.qoh, before.avg_cost, qty, value);
    if (!average) return std::nullopt;
    return PartStock{settled_qty(qoh), *average};
  }
  // A shortfall within the tolerance counts as rounding and is brought up to 0 below; a larger one
  // is refused.
  if (qoh < -kStoredQtyTolerance) return std::nullopt;
  // `value` is negative for stock going out. With 10 units at 2, taking 4 worth -12 leaves 20 - 12
  // = 8 over 6 units, an average of about 1.33.
  const double value_left = before.qoh * before.avg_cost + value;
  if (!std::isfinite(value_left)) return std::nullopt;
  // If more value is taken out than the stock holds, the average stops at 0 instead of turning
  // negative. With practically no stock left the old average is kept, which also avoids dividing
  // by a quantity near zero.
  const double average = qoh > kStoredQtyTolerance ? std::max(value_left, 0.0) / qoh : before.avg_cost;
  return PartStock{settled_qty(std::max(qoh, 0.0)), average};
}

}  // namespace

PartStock part_stock(SQLite::Database& db, const std::string& part_id) {
  SQLite::Statement st(db, "SELECT qoh, avg_cost FROM parts WHERE id = ?1");
  st.bind(1, part_id);
  if (!st.executeStep()) throw Error(kNoRows);
  return {st.getColumn(0).getDouble(), st.getColumn(1).getDouble()};
}

PostedMovement post_inventory_movement(SQLite::Database& db, const CreateAdjustment& m) {
  SavepointGuard sp(db);
  require_type(m);
  if (!std::isfinite(m.qty_delta) || m.qty_delta == 0.0) throw Error("qty_delta cannot be zero");

  const PartStock before = part_stock(db, m.part_id);
  const double new_qoh = before.qoh + m.qty_delta;
  // The change is negated to ask whether the stock covers it: -4 against a stock of 3 tests 3
  // against 4 and is refused.
  if (!std::isfinite(new_qoh) || !qty_at_least(before.qoh, -m.qty_delta))
    throw Error(fmt::format("Insufficient stock: available {}, requested change {}", format_number(before.qoh),
                            format_number(m.qty_delta)));
  // Coming after the stock check, a receipt of -5 against a stock of 3 reports insufficient stock,
  // not the wrong sign.
  require_sign(m);

  PostedMovement out;
  // A movement at the average does not alter the average, so the cost read before it is also the
  // one that holds after it.
  out.unit_cost = before.avg_cost;
  out.adjustment_id = append_row(db, m, out.unit_cost);
  out.qoh = settled_qty(new_qoh);

  SQLite::Statement upd(db, "UPDATE parts SET qoh = ?1, updated_at = datetime('now') WHERE id = ?2");
  upd.bind(1, out.qoh);
  upd.bind(2, m.part_id);
  upd.exec();
  sp.commit();
  return out;
}

PostedMovement post_valued_movement(SQLite::Database& db, const ValuedMovement& v) {
  SavepointGuard sp(db);
  const CreateAdjustment& m = v.movement;
  require_type(m);
  if (!std::isfinite(m.qty_delta) || m.qty_delta == 0.0) throw Error(v.refused);
  const PartStock before = part_stock(db, m.part_id);
  require_sign(m);
  // Unlike the unvalued path, the sign has been checked by now, so a wrong sign is reported ahead
  // of a shortage.
  const std::optional<PartStock> after = stock_after(before, m.qty_delta, v.value);
  if (!after) throw Error(v.refused);
  // Without a cost from the document, the row takes the average after the movement, not the one
  // before it.
  const double unit_cost = v.unit_cost.value_or(after->avg_cost);
  // A cost given by the caller has not been checked until here; the test precedes the first write.
  if (!std::isfinite(unit_cost)) throw Error(v.refused);

  PostedMovement out;
  out.unit_cost = unit_cost;
  out.adjustment_id = append_row(db, m, unit_cost);
  SQLite::Statement upd(db, "UPDATE parts SET qoh = ?1, avg_cost = ?2, updated_at = datetime('now') WHERE id = ?3");
  upd.bind(1, after->qoh);
  upd.bind(2, after->avg_cost);
  upd.bind(3, m.part_id);
  upd.exec();
  out.qoh = after->qoh;
  // Needs the stock from before and after, since the change in stock value can differ from
  // `posted`, for example when the average was held at 0. It runs before the commit, so an error
  // here also undoes the row and the update.
  settle_stock_value(db, m.part_id, before.qoh, before.avg_cost, after->qoh, after->avg_cost, v.posted);
  sp.commit();
  return out;
}

}  // namespace plixa
