/*
 * Turns parts that have run low into draft purchase orders, one per preferred vendor. The low
 * parts are read into memory, split into one list per vendor, and each list is converted into
 * purchase units and passed to create_native_po. One savepoint spans the run, so an error at a
 * later vendor also undoes the orders made for earlier ones.
 */
#include "core/purchasing/reorder.h"

#include <SQLiteCpp/Statement.h>

#include <map>

#include "core/platform/bind.h"
#include "core/platform/savepoint.h"
#include "core/purchasing/purchase_units.h"

namespace plixa::purchasing {

namespace {

// The comparison is strict: with a reorder point of 10, a part at 9 is read and one at 10 is not.
std::vector<ReorderCandidate> read_candidates(SQLite::Database& db) {
  SQLite::Statement st(db,
                       "SELECT id, preferred_vendor_id, avg_cost, reorder_point, description FROM parts "
                       "WHERE is_active = 1 AND preferred_vendor_id IS NOT NULL AND reorder_point > 0 "
                       "AND qoh < reorder_point");
  std::vector<ReorderCandidate> out;
  while (st.executeStep())
    out.push_back(ReorderCandidate{st.getColumn(0).getString(), st.getColumn(1).getString(),
                                   st.getColumn(2).getDouble(), st.getColumn(3).getDouble(),
                                   opt_column(st.getColumn(4))});
  return out;
}

}  // namespace

std::vector<NativePoLineInput> convert_reorder_lines(SQLite::Database& db,
                                                     const std::vector<ReorderCandidate>& candidates) {
  std::vector<NativePoLineInput> lines;
  for (const ReorderCandidate& c : candidates) {
    const PurchaseUnits units = resolve_purchase_units(db, c.part_id);
    // The whole reorder point is ordered, not the gap up to it: 10 ft at 2.00 with 12 ft per spool
    // gives 0.8333 spools at 24.00, even when stock stands at -4.
    lines.push_back(NativePoLineInput{c.part_id, c.description, c.reorder_point / units.stock_per_purchase,
                                      c.avg_cost * units.stock_per_purchase, std::nullopt});
  }
  return lines;
}

int64_t create_reorder_pos(SQLite::Database& db) {
  SavepointGuard sp(db);
  const std::vector<ReorderCandidate> candidates = read_candidates(db);
  if (candidates.empty()) return 0;

  // Vendors in the order their first part was read, each with its parts in reading order.
  std::vector<std::string> vendors;
  std::map<std::string, std::vector<ReorderCandidate>> by_vendor;
  for (const ReorderCandidate& c : candidates) {
    auto& group = by_vendor[c.preferred_vendor_id];
    // An empty group marks a vendor's first part; the map itself would iterate by vendor id.
    if (group.empty()) vendors.push_back(c.preferred_vendor_id);
    group.push_back(c);
  }
  for (const std::string& vendor : vendors)
    create_native_po(db, CreateNativePo{vendor, std::nullopt, "Auto-generated reorder PO",
                                        convert_reorder_lines(db, by_vendor[vendor])});
  sp.commit();
  return static_cast<int64_t>(vendors.size());
}

}  // namespace plixa::purchasing
