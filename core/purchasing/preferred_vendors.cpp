/*
 * Fills in missing preferred vendors with one correlated UPDATE that ranks vendors by purchase
 * order lines.
 */
#include "core/purchasing/preferred_vendors.h"

namespace plixa {

int64_t backfill_preferred_vendors(SQLite::Database& db) {
  // The EXISTS test keeps parts never ordered out of the update and its count.
  return db.exec(
      "UPDATE parts SET preferred_vendor_id = ("
      "  SELECT po.vendor_id FROM native_po_lines pol JOIN native_purchase_orders po ON pol.po_id = po.id"
      "  WHERE pol.part_id = parts.id GROUP BY po.vendor_id ORDER BY COUNT(*) DESC, po.vendor_id ASC LIMIT 1) "
      "WHERE preferred_vendor_id IS NULL AND EXISTS ("
      "  SELECT 1 FROM native_po_lines pol JOIN native_purchase_orders po ON pol.po_id = po.id"
      "  WHERE pol.part_id = parts.id)");
}

}  // namespace plixa
