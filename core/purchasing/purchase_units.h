// Purchase units: the unit a part is bought in and how many stock units one of them holds. A part without a
// setup row is bought in its own unit with factor 1.
#pragma once
#include <SQLiteCpp/Database.h>

#include <optional>
#include <string>

namespace plixa::purchasing {

// The resolved units of one part (or of a line without a part: '', '' and 1).
struct PurchaseUnits {
  std::string purchase_uom;
  std::string stock_uom;
  double stock_per_purchase = 1.0;
};

// The units a new purchase-order line of the part must use. Fails with "Query returned no rows" for an unknown
// part and with "Stock unit changed; update purchasing units before ordering" when the part's own unit no longer
// matches the one recorded with its setup (compared trimmed, ASCII case ignored).
PurchaseUnits resolve_purchase_units(SQLite::Database& db, const std::optional<std::string>& part_id);

// Stores the part's setup: the unit trimmed and upper-cased ("LBS" becomes "LB"), 1 to 16 bytes of letters,
// digits, "-" and "_"; the factor positive with a finite reciprocal, exactly 1 when the unit is the part's own.
// Recording the part's current unit with it clears a stale setup.
void set_purchase_units(SQLite::Database& db, const std::string& part_id, const std::string& purchase_uom,
                        double stock_per_purchase);

// Whether two unit texts name the same unit: trimmed, same bytes, ASCII letters compared without case.
bool same_unit(const std::string& a, const std::string& b);

}  // namespace plixa::purchasing
