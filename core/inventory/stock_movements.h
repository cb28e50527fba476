// The inventory movement engine: every change of a part's quantity on hand that is not a purchase receipt, a
// customer return or a receipt correction goes through `post_inventory_movement`.
//
// How other subsystems move stock (inside their own SavepointGuard, on the locked connection):
//   // shipping a sales-order line
//   post_inventory_movement(db, {part_id, movement_type::kIssue, -qty, movement_reason::kSoShipment, line_id});
//   // a production report's component, then its good output
//   post_inventory_movement(db, {component_id, movement_type::kIssue, -qty, report_reason, report_id});
//   post_inventory_movement(db, {output_id, movement_type::kReceipt, good_qty, movement_reason::kProductionOutput,
//                                report_id});
// The engine moves quantities only: it never changes `avg_cost` and never posts to the ledger. Callers post their
// own entries (or leave issues to the back-posting), and set a new average cost themselves before a receipt.
// A refused movement throws plixa::Error and leaves nothing; when the caller's savepoint rolls back later, the
// movement goes with it.
//
// Rows of `inventory_adjustments` (append-only):
//   adj_type   "receipt" (qty_delta > 0), "issue" (< 0), "adjustment" or "count" (either sign, never 0)
//   reason     free text; callers use the fixed texts below
//   reference  id of the document that caused the movement (sales-order line, shipment, production report, ...)
//   unit_cost  the part's avg_cost as it stood before the movement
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

}  // namespace plixa
