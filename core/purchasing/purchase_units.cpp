/*
 * Decides in which unit a part is bought and how many stock units that holds. Setting a unit
 * normalizes and checks it, then stores it with the factor and the part's stock unit of that
 * moment. Resolving reads the row back and compares the recorded stock unit with the part's
 * present one, because the factor means nothing once that unit has changed.
 */
#include "core/purchasing/purchase_units.h"

#include <SQLiteCpp/Statement.h>
#include <unicode/uchar.h>

#include <cmath>

#include "core/util/error.h"
#include "core/util/unicode.h"
#include "core/util/utf8.h"

namespace plixa::purchasing {

namespace {

constexpr const char kStale[] = "Stock unit changed; update purchasing units before ordering";
constexpr const char kBadSetup[] = "Enter a purchasing unit and a positive finite conversion factor";
// Counted in UTF-8 bytes after normalizing, so letters outside ASCII use up more than one.
constexpr size_t kMaxUnitBytes = 16;

// Trimmed and fully upper-cased (so "ß" becomes "SS"), with the one spelling "LBS" folded into "LB".
std::string normalize_unit(const std::string& unit) {
  const std::string upper = unicode_upper(trim_unicode_space(unit));
  return upper == "LBS" ? "LB" : upper;
}

// A letter or a digit in the Unicode sense (alphabetic, or any kind of number), "-" or "_".
bool unit_char(char32_t c) {
  if (c == U'-' || c == U'_') return true;
  if (unicode_alphabetic(c)) return true;
  const int8_t type = unicode_char_type(c);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

bool valid_unit(const std::string& unit) {
  if (unit.empty() || unit.size() > kMaxUnitBytes) return false;
  // next_code_point moves `i` past the character it reads, which is why the loop header has no
  // increment.
  for (size_t i = 0; i < unit.size();)
    if (!unit_char(next_code_point(unit, i))) return false;
  return true;
}

// The reciprocal rules out factors so small that dividing by them overflows: 1e-310 is positive
// and finite, but 1 / 1e-310 is not.
bool valid_factor(double f) { return std::isfinite(f) && f > 0 && std::isfinite(1.0 / f); }

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool same_unit(const std::string& a, const std::string& b) {
  const std::string x = trim_unicode_space(a), y = trim_unicode_space(b);
  // Equal lengths also keep the index into `y` within bounds in the loop.
  if (x.size() != y.size()) return false;
  for (size_t i = 0; i < x.size(); ++i)
    if (ascii_lower(x[i]) != ascii_lower(y[i])) return false;
  return true;
}

PurchaseUnits resolve_purchase_units(SQLite::Database& db, const std::optional<std::string>& part_id) {
  // With factor 1 the stock quantity of a free-text line equals its ordered quantity, so callers
  // need no special case.
  if (!part_id) return PurchaseUnits{"", "", 1.0};
  SQLite::Statement st(db,
                       "SELECT COALESCE(u.purchase_uom,p.uom), p.uom, COALESCE(u.stock_per_purchase,1), "
                       "COALESCE(u.stock_uom,p.uom) FROM parts p LEFT JOIN part_purchase_units u ON u.part_id=p.id "
                       "WHERE p.id=?1");
  st.bind(1, *part_id);
  if (!st.executeStep()) throw Error(kNoRows);
  const std::string part_uom = st.getColumn(1).getString();
  // Without a setup row the query returns the part's own unit here as well, so the comparison
  // holds and such a part cannot be stale.
  if (!same_unit(part_uom, st.getColumn(3).getString())) throw Error(kStale);
  return PurchaseUnits{st.getColumn(0).getString(), part_uom, st.getColumn(2).getDouble()};
}

void set_purchase_units(SQLite::Database& db, const std::string& part_id, const std::string& purchase_uom,
                        double stock_per_purchase) {
  const std::string unit = normalize_unit(purchase_uom);

  SQLite::Statement part(db, "SELECT uom FROM parts WHERE id=?1");
  part.bind(1, part_id);
  if (!part.executeStep()) throw Error(kNoRows);
  const std::string part_uom = part.getColumn(0).getString();
  // Ends the read before the write below, so no open cursor on `parts` remains.
  part.reset();

  if (!valid_unit(unit) || !valid_factor(stock_per_purchase)) throw Error(kBadSetup);
  // A unit that equals the stock unit can only hold one of it: for a part kept in OZ, " oz" with
  // 12 is refused and with 1 is stored.
  if (same_unit(unit, part_uom) && stock_per_purchase != 1.0)
    throw Error("Identical purchasing and stock units require a factor of 1");

  // A part has at most one setup row, so saving again replaces unit, factor and recorded stock
  // unit together.
  SQLite::Statement st(db,
                       "INSERT INTO part_purchase_units(part_id,purchase_uom,stock_uom,stock_per_purchase) "
                       "VALUES(?1,?2,?3,?4) ON CONFLICT(part_id) DO UPDATE SET purchase_uom=excluded.purchase_uom,"
                       "stock_uom=excluded.stock_uom,stock_per_purchase=excluded.stock_per_purchase");
  st.bind(1, part_id);
  st.bind(2, unit);
  st.bind(3, part_uom);
  st.bind(4, stock_per_purchase);
  st.exec();
}

}  // namespace plixa::purchasing
