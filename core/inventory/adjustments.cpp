/*
 * Changes a part's stock by hand and keeps the ledger's inventory account in step with it.
 * Requests enter through create_adjustment, which wraps apply_stock_adjustment in a request key.
 * Within one savepoint the stock is read, a physical count is turned into a difference, the
 * average cost is settled and the movement is written; the journal entry comes last, because it
 * needs the figures from both sides of the movement.
 */
#include "core/inventory/adjustments.h"

#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>

#include <cmath>

#include "core/inventory/stock_value.h"
#include "core/ledger/operational_postings.h"
#include "core/ledger/part_postings.h"
#include "core/ledger/posting.h"
#include "core/platform/bind.h"
#include "core/platform/mutation_receipts.h"
#include "core/platform/savepoint.h"
#include "core/util/clock.h"
#include "core/util/error.h"
#include "core/util/json.h"
#include "core/util/money.h"

namespace plixa {

namespace {

constexpr int kAdjustmentListLimit = 500;

// JSON has no number for NaN or infinity, so these are written as null, the same as an absent
// value.
Json number_or_null(std::optional<double> v) {
  if (!v || !std::isfinite(*v)) return nullptr;
  return *v;
}

// The receipt payload: [movement with its keys in this order, countedQty, expectedQoh].
std::string adjustment_payload(const CreateAdjustment& m, std::optional<double> counted,
                               std::optional<double> expected) {
  // Built from the request as it came, before a count replaces its type and quantity, so a
  // repeated request gives the same text even when the stock has moved since.
  Json input = Json{{"adj_type", m.adj_type},
                    {"part_id", m.part_id},
                    {"qty_delta", number_or_null(m.qty_delta)},
                    {"reason", opt_json(m.reason)},
                    {"reference", opt_json(m.reference)}};
  return receipt_payload(Json::array({std::move(input), number_or_null(counted), number_or_null(expected)}));
}

// Dr inventory / Cr cost of sales for a rise of the stock value, the reverse for a fall.
void post_movement_value(SQLite::Database& db, const CreateAdjustment& m, const std::string& adjustment_id,
                         double change) {
  const std::string inventory = part_inventory_account(db, m.part_id);
  const std::string cost_of_sales = class_or_system_account(db, m.part_id, ClassAccountSlot::Cos);
  const bool stock_in = change > 0;
  // The sign of the change only picks the sides: -6 gives a value of 6, credited to inventory and
  // debited to cost of sales.
  const double value = std::fabs(change);
  std::vector<JeLineInput> lines{
      JeLineInput{inventory, stock_in ? value : 0.0, stock_in ? 0.0 : value, m.reason},
      JeLineInput{cost_of_sales, stock_in ? 0.0 : value, stock_in ? value : 0.0, m.reason},
  };
  const char* source =
      m.adj_type == movement_type::kIssue ? source_type::kInventoryIssue : source_type::kInventoryAdjustment;
  create_journal_entry(db, today_local(), "Manual inventory movement", std::string(source), adjustment_id, lines);
}

}  // namespace

double apply_stock_adjustment(SQLite::Database& db, const CreateAdjustment& movement, std::optional<double> counted_qty,
                              std::optional<double> expected_qoh) {
  SavepointGuard sp(db);
  // The value change further down is measured from these figures, so they must be read before any
  // write.
  const auto [qoh, avg_cost] = part_stock(db, movement.part_id);

  CreateAdjustment m = movement;
  if (counted_qty) {
    if (!std::isfinite(*counted_qty) || *counted_qty < 0) throw Error("Physical count must be finite and nonnegative");
    // A count without an expected quantity is refused like a stale one.
    if (!expected_qoh || !qty_equal(*expected_qoh, qoh))
      throw Error(fmt::format("Stock changed since this count was opened (now {}). Refresh and recount before saving.",
                              format_number(qoh)));
    m.adj_type = movement_type::kCount;
    m.qty_delta = *counted_qty - qoh;
    // Returns ahead of the cost check, so a count that confirms the stock goes through even when
    // the part's cost would be refused.
    if (qty_equal(*counted_qty, qoh)) {
      sp.commit();
      return qoh;
    }
  } else if (m.adj_type == movement_type::kCount) {
    throw Error("Physical count requires an absolute quantity and expected stock");
  }
  if (!std::isfinite(avg_cost) || avg_cost < 0) throw Error("Part cost must be finite and nonnegative");

  // A gain is a receipt into stock at the part's own cost; below zero that cost is what the stock takes.
  double new_avg = avg_cost;
  if (m.qty_delta > 0) {
    const std::optional<double> received =
        average_cost_after_receipt(qoh, avg_cost, m.qty_delta, m.qty_delta * avg_cost);
    if (!received) throw Error("Adjustment value exceeds supported range");
    // Stored before the movement, which is handed no cost of its own. new_avg has to match the
    // stored cost, as the value change below is computed from it.
    if (*received != avg_cost) {
      new_avg = *received;
      SQLite::Statement avg(db, "UPDATE parts SET avg_cost = ?2 WHERE id = ?1");
      avg.bind(1, m.part_id);
      avg.bind(2, new_avg);
      avg.exec();
    }
  }
  const PostedMovement moved = post_inventory_movement(db, m);

  // The change of the part's value as the books carry it, so the inventory account stays equal to the sum of the
  // parts' rounded stock values whatever the sequence of movements and cost changes.
  const double change = stock_value_change(qoh, avg_cost, moved.qoh, new_avg);
  if (!std::isfinite(change)) throw Error("Adjustment value exceeds supported range");
  // No entry when the rounded value stays put, as for any quantity at cost zero.
  if (change != 0.0) post_movement_value(db, m, moved.adjustment_id, change);

  sp.commit();
  return moved.qoh;
}

double create_adjustment(SQLite::Database& db, const CreateAdjustment& movement, std::optional<double> counted_qty,
                         std::optional<double> expected_qoh, const RequestKey& request_key) {
  const std::string payload = adjustment_payload(movement, counted_qty, expected_qoh);
  // The body is skipped when the key already has a receipt for the same payload; the caller then
  // gets the stored quantity, which may differ from the stock by now.
  Json result = with_request_key(db, request_key, payload, [&]() -> Json {
    return apply_stock_adjustment(db, movement, counted_qty, expected_qoh);
  });
  return result.get<double>();
}

std::vector<AdjustmentRow> list_adjustments(SQLite::Database& db, const std::optional<std::string>& part_id) {
  // An unbound parameter is NULL in SQLite, so without a part id the first condition holds for
  // every row. The rowid orders rows that share a created_at.
  SQLite::Statement st(db,
                       "SELECT a.id, a.part_id, p.part_number, a.adj_type, a.qty_delta, a.reason, a.reference, "
                       "a.created_at FROM inventory_adjustments a JOIN parts p ON p.id = a.part_id "
                       "WHERE ?1 IS NULL OR a.part_id = ?1 ORDER BY a.created_at DESC, a.rowid DESC LIMIT ?2");
  if (part_id) st.bind(1, *part_id);
  st.bind(2, kAdjustmentListLimit);
  std::vector<AdjustmentRow> rows;
  while (st.executeStep())
    rows.push_back(AdjustmentRow{st.getColumn(0).getString(), st.getColumn(1).getString(), st.getColumn(2).getString(),
                                 st.getColumn(3).getString(), st.getColumn(4).getDouble(), opt_column(st.getColumn(5)),
                                 opt_column(st.getColumn(6)), st.getColumn(7).getString()});
  return rows;
}

}  // namespace plixa
