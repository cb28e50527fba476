#include "core/inventory/stock_movements.h"

#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>

#include <array>
#include <cmath>
#include <string_view>

#include "core/platform/savepoint.h"
#include "core/util/error.h"
#include "core/util/ids.h"
#include "core/util/money.h"

namespace plixa {

namespace {

constexpr std::array<std::string_view, 4> kMovementTypes = {movement_type::kReceipt, movement_type::kIssue,
                                                            movement_type::kAdjustment, movement_type::kCount};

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

}  // namespace

PostedMovement post_inventory_movement(SQLite::Database& db, const CreateAdjustment& m) {
  SavepointGuard sp(db);
  if (!is_movement_type(m.adj_type))
    throw Error(fmt::format("Invalid adj_type '{}'. Must be one of: {}", m.adj_type, movement_type_list()));
  if (!std::isfinite(m.qty_delta) || m.qty_delta == 0.0) throw Error("qty_delta cannot be zero");

  PostedMovement out;
  out.adjustment_id = new_uuid_v4();

  SQLite::Statement part(db, "SELECT avg_cost, qoh FROM parts WHERE id = ?1");
  part.bind(1, m.part_id);
  if (!part.executeStep()) throw Error(kNoRows);
  out.unit_cost = part.getColumn(0).getDouble();
  const double qoh = part.getColumn(1).getDouble();
  part.reset();

  const double new_qoh = qoh + m.qty_delta;
  if (!std::isfinite(new_qoh) || !qty_at_least(qoh, -m.qty_delta))
    throw Error(fmt::format("Insufficient stock: available {}, requested change {}", format_number(qoh),
                            format_number(m.qty_delta)));
  if ((m.adj_type == movement_type::kReceipt && m.qty_delta < 0) ||
      (m.adj_type == movement_type::kIssue && m.qty_delta > 0))
    throw Error("Issues must reduce stock and receipts must increase stock; use a count or adjustment for corrections");

  SQLite::Statement ins(db,
                        "INSERT INTO inventory_adjustments (id, part_id, adj_type, qty_delta, reason, reference, "
                        "unit_cost) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  ins.bind(1, out.adjustment_id);
  ins.bind(2, m.part_id);
  ins.bind(3, m.adj_type);
  ins.bind(4, m.qty_delta);
  if (m.reason) ins.bind(5, *m.reason);
  if (m.reference) ins.bind(6, *m.reference);
  ins.bind(7, out.unit_cost);
  ins.exec();

  // Within the quantity tolerance of zero the stock is gone: store exactly 0 rather than a rounding residue.
  SQLite::Statement upd(db,
                        "UPDATE parts SET qoh = CASE WHEN ?2 THEN 0.0 ELSE qoh + ?1 END, updated_at = datetime('now') "
                        "WHERE id = ?3");
  upd.bind(1, m.qty_delta);
  upd.bind(2, qty_equal(new_qoh, 0.0) ? 1 : 0);
  upd.bind(3, m.part_id);
  upd.exec();

  SQLite::Statement after(db, "SELECT qoh FROM parts WHERE id = ?1");
  after.bind(1, m.part_id);
  if (!after.executeStep()) throw Error(kNoRows);
  out.qoh = after.getColumn(0).getDouble();
  after.reset();

  sp.commit();
  return out;
}

}  // namespace plixa
