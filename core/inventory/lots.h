// Lots: records of one batch of a part with its number, dates, source document and status. They never move
// stock, change a cost or post anything; stock moves through the inventory engine on its own.
//
//   available --reserve--> reserved;  available, reserved --quarantine--> quarantine (final)
//   available, reserved, expired --consume all--> consumed (final); consuming part keeps the status
#pragma once
#include <SQLiteCpp/Database.h>

#include <optional>
#include <string>
#include <vector>

namespace plixa {

struct CreateLot {
  std::string part_id;
  std::string lot_number;
  std::optional<std::string> serial_number;
  double qty = 0.0;
  std::optional<std::string> received_date;
  std::optional<std::string> expiry_date;
  std::optional<std::string> reference_type;
  std::optional<std::string> reference_id;
};

struct Lot {
  std::string id;
  std::string part_id;
  std::string lot_number;
  std::string serial_number;
  double qty = 0.0;
  std::optional<std::string> received_date;
  std::optional<std::string> expiry_date;
  std::string status;
  std::optional<std::string> reference_type;
  std::optional<std::string> reference_id;
  std::string created_at;
};

// Checks, in order: "qty must be positive", "Lot number is required", "Lot dates must be valid YYYY-MM-DD dates"
// (receipt, then expiry), "Expiry date cannot precede receipt date", "Part not found". Returns the new lot's id.
std::string create_lot(SQLite::Database& db, const CreateLot& input);

// Takes qty out of the lot; the whole remaining quantity (within the quantity tolerance) leaves exactly 0 and
// the status "consumed". "qty must be positive", "Lot not found", "Cannot consume a quarantined lot",
// "Lot is already fully consumed", "Cannot consume {} — only {} available".
void consume_lot(SQLite::Database& db, const std::string& lot_id, double qty);

// available → reserved; "Lot not found or not in available status" otherwise.
void reserve_lot(SQLite::Database& db, const std::string& lot_id);

// available or reserved → quarantine; "Lot not found or cannot be quarantined in current status" otherwise.
void quarantine_lot(SQLite::Database& db, const std::string& lot_id);

// Every lot of the part, newest first.
std::vector<Lot> list_lots_for_part(SQLite::Database& db, const std::string& part_id);

}  // namespace plixa
