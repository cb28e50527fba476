// The inventory movement engine: every change of a part's quantity on hand goes through here. A movement at the
// part's own average cost (a shipment, a manual movement or count, a production report's components) goes through
// `post_inventory_movement`; one that brings a value of its own into stock or takes it out (a purchase receipt, a
// customer return, the correction of a purchase receipt, a production report's output) through
// `post_valued_movement`. Nothing else writes a part's `qoh` or `avg_cost` after the part is created, except a
// revaluation of its average (`revalue_stock`, stock_value.h).
//
// How other subsystems move stock (inside their own SavepointGuard, on the locked connection):
//   // shipping a sales-order line
//   post_inventory_movement(db, {part_id, movement_type::kIssue, -qty, movement_reason::kSoShipment, line_id});
//   // a production report's component, then its good output
//   post_inventory_movement(db, {component_id, movement_type::kIssue, -qty, report_reason, report_id});
//   post_valued_movement(db, {{output_id, movement_type::kReceipt, good_qty, movement_reason::kProductionOutput,
//                              report_id}, value, std::nullopt, value, "..."});
// `post_inventory_movement` moves quantities only: it never changes `avg_cost` and never posts to the ledger.
// Callers post their own entries (or leave issues to the back-posting). `post_valued_movement` sets the new average
// itself and posts what the stock value moves beyond the caller's own entry.
// A refused movement throws plixa::Error and leaves nothing; when the caller's savepoint rolls back later, the
// movement goes with it.
//
// Rows of `inventory_adjustments` (append-only):
//   adj_type   "receipt" (qty_delta > 0), "issue" (< 0), "adjustment" or "count" (either sign, never 0)
//   reason     free text; callers use the fixed texts below
//   reference  id of the document that caused the movement (sales-order line, shipment, production report, ...)
//   unit_cost  a movement at the average: the part's avg_cost, which the movement leaves as it was; a movement with
//              a value of its own: the document's cost per stock unit (the order line's cost over its conversion,
//              the cost at which returned units were issued), or, for a production output, the average the
//              receipt leaves
#pragma once
#include <SQLiteCpp/Database.h>

#include <optional>
#include <string>

namespace plixa {

// A movement request, fields in their declared order.
struct CreateAdjustment {
  std::string part_id;
  std::string adj_type;
  double qty_delta = 0.0;
  std::optional<std::string> reason;
  std::optional<std::string> reference;
};

namespace movement_type {
inline constexpr const char kReceipt[] = "receipt";
inline constexpr const char kIssue[] = "issue";
inline constexpr const char kAdjustment[] = "adjustment";
inline constexpr const char kCount[] = "count";
}  // namespace movement_type

// The fixed reason texts of the callers outside stock adjustments ("Shipment " + number for a shipment).
namespace movement_reason {
inline constexpr const char kSoShipment[] = "SO shipment";
inline constexpr const char kShipmentPrefix[] = "Shipment ";
inline constexpr const char kProductionOutput[] = "Production output";
inline constexpr const char kPoReceipt[] = "PO receipt";
inline constexpr const char kRmaReturn[] = "RMA return";
}  // namespace movement_reason

// What one movement wrote.
struct PostedMovement {
  std::string adjustment_id;  // the new inventory_adjustments row
  double qoh = 0.0;           // the part's quantity on hand after the movement, read back
  double unit_cost = 0.0;     // the average cost stored on the row
};

// Checks, in this order: the type ("Invalid adj_type '{}'. Must be one of: [\"receipt\", \"issue\",
// \"adjustment\", \"count\"]"), the quantity ("qty_delta cannot be zero", also when not finite), the part
// ("Query returned no rows"), the stock ("Insufficient stock: available {}, requested change {}", with the small
// quantity tolerance, so a result within it of zero lands on exactly 0), the sign ("Issues must reduce stock and
// receipts must increase stock; use a count or adjustment for corrections"). Then appends the row and adds
// qty_delta to the part's qoh, in one savepoint nested in the caller's.
PostedMovement post_inventory_movement(SQLite::Database& db, const CreateAdjustment& movement);

// A part's stock as it stands: quantity on hand and average cost.
struct PartStock {
  double qoh = 0.0;
  double avg_cost = 0.0;
};

// The one read of a part's stock. No such part: "Query returned no rows".
PartStock part_stock(SQLite::Database& db, const std::string& part_id);

// A movement with a value of its own, fields in their declared order.
struct ValuedMovement {
  CreateAdjustment movement;
  double value = 0.0;  // what the movement brings into stock (below zero: takes out), not rounded
  // The row's cost per stock unit, as the document states it; none: the average the movement leaves.
  std::optional<double> unit_cost;
  double posted = 0.0;  // what the caller's own entry, or the back-posting for it, moves the inventory account by
  std::string refused;  // the caller's message when the stock cannot take the movement
};

// Checks the type as `post_inventory_movement` does, then the quantity (not zero and finite), the part ("Query
// returned no rows") and the sign. Then the part's new stock: a movement into stock averages its value in
// (average_cost_after_receipt); one out of stock takes its value out of the stock's, and leaves the average as it
// was when no stock remains; a quantity within the small tolerance of zero lands on exactly 0. Refuses with
// `refused` when the quantity is zero or not finite, the new quantity is not finite, the average cannot be carried,
// or a movement out of stock would take it below zero. Writes the row, the part's quantity and average, and settles
// the stock value against `posted` (settle_stock_value), in one savepoint nested in the caller's.
PostedMovement post_valued_movement(SQLite::Database& db, const ValuedMovement& movement);

}  // namespace plixa
