/*
 * Looks up the number behind each reference with one prepared statement that is reset and bound
 * again per reference, and gathers the hits in a map keyed by reference.
 */
#include "core/inventory/stock_references.h"

#include <SQLiteCpp/Statement.h>

namespace plixa {

std::map<std::string, std::string> stock_reference_numbers(SQLite::Database& db,
                                                           const std::vector<std::string>& references) {
  // Ids are UUIDs, so one reference names at most one of these documents.
  SQLite::Statement lookup(db,
                           "SELECT COALESCE("
                           "(SELECT po_number FROM native_purchase_orders WHERE id = ?1), "
                           "(SELECT o.po_number FROM native_po_lines l JOIN native_purchase_orders o ON o.id = l.po_id "
                           "WHERE l.id = ?1), "
                           "(SELECT o.order_number FROM sales_order_lines l JOIN sales_orders o ON o.id = "
                           "l.sales_order_id WHERE l.id = ?1), "
                           "(SELECT shipment_number FROM shipments WHERE id = ?1), "
                           "(SELECT rma_number FROM return_authorizations WHERE id = ?1), "
                           "(SELECT w.wo_number FROM production_reports r JOIN work_orders w ON w.id = r.wo_id "
                           "WHERE r.id = ?1))");
  std::map<std::string, std::string> numbers;
  for (const std::string& reference : references) {
    // A repeat of a resolved reference skips the query; a repeat of one that named nothing runs it
    // again, since misses are not recorded.
    if (numbers.count(reference)) continue;
    lookup.reset();
    lookup.bind(1, reference);
    // The outer SELECT has no FROM, so it gives a row even when nothing matches; a NULL there is
    // the miss.
    if (lookup.executeStep() && !lookup.getColumn(0).isNull())
      numbers.emplace(reference, lookup.getColumn(0).getString());
  }
  return numbers;
}

}  // namespace plixa
