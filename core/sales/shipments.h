// Goods leaving against sales order lines: one line at a time, or as a numbered shipment ("SHP-1001") with a line
// per order line shipped. Both raise the line's shipped quantity, never beyond what was ordered, and take the
// stock of lines with a part out through the movement engine. Neither changes the order's status.
#pragma once
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plixa {

struct ShipSoLine {
  std::string line_id;
  double qty = 0.0;
};

struct ShipmentLine {
  std::string so_line_id;
  double qty = 0.0;
};

struct CreateShipment {
  std::string sales_order_id;
  std::optional<std::string> carrier;
  std::optional<std::string> tracking_number;
  std::optional<std::string> ship_date;  // today's local date when absent
  std::optional<std::string> notes;
  std::vector<ShipmentLine> lines;
};

struct ShipmentCreated {
  std::string id;
  std::string shipment_number;
};

struct ShipmentSummary {
  std::string id;
  std::string shipment_number;
  std::string carrier;
  std::string tracking_number;
  std::string ship_date;
  std::optional<std::string> notes;
  int64_t line_count = 0;
  std::string created_at;
};

// Ships up to what is left of the line; a quantity that is not above 0 changes nothing. The issue and the
// shipped quantity are written in one savepoint, so a refused issue leaves the line as it was. Errors: "Line not
// found", "Line already fully shipped", the movement engine's "Insufficient stock: ...".
void ship_so_line(SQLite::Database& db, const ShipSoLine& input);

// All or nothing, in one savepoint: a line already fully shipped is skipped, the others are clamped to what is
// left (each element sees the ones before it). Errors: "Shipment must have at least one line", "Sales order not
// found", "Shipment quantity must be positive", "SO line {id} not found", "Insufficient stock for shipment".
ShipmentCreated create_shipment(SQLite::Database& db, const CreateShipment& input);

// The order's shipments, newest first, with their line counts; unreadable rows are left out.
std::vector<ShipmentSummary> list_shipments(SQLite::Database& db, const std::string& sales_order_id);

}  // namespace plixa
