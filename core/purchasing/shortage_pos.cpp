/*
 * Works out what a work order still lacks once its own open orders are counted, and orders the
 * rest from each part's vendor. generate_shortage_pos drives it: shortages_on_order pairs each
 * shortage with the open quantity, group_by_vendor keeps the uncovered remainder per vendor, and
 * order_from writes one order with its link row. Those link rows are the shared state:
 * on_order_by_part and open_shortage_pos find the orders through them, so a repeated run sees what
 * the last one ordered. Quantities stay in stock units until order_from converts them.
 */
#include "core/purchasing/shortage_pos.h"

#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <map>

#include "core/platform/mutation_receipts.h"
#include "core/platform/savepoint.h"
#include "core/purchasing/material_shortages.h"
#include "core/purchasing/purchase_orders.h"
#include "core/purchasing/purchase_units.h"
#include "core/util/error.h"
#include "core/util/ids.h"
#include "core/util/money.h"

namespace plixa::purchasing {

namespace {

constexpr const char kCatchAllCode[] = "UNASSIGNED";
constexpr const char kCatchAllName[] = "Unassigned";

struct ToOrder {
  std::string part_id;
  double qty = 0.0;  // stock units
};

struct VendorGroup {
  std::optional<std::string> vendor_id;  // none: the catch-all vendor
  std::string vendor_name;
  std::vector<ToOrder> parts;
};

double avg_cost(SQLite::Database& db, const std::string& part_id) {
  try {
    SQLite::Statement st(db, "SELECT avg_cost FROM parts WHERE id = ?1");
    st.bind(1, part_id);
    if (st.executeStep()) return st.getColumn(0).getDouble();
  } catch (const SQLite::Exception&) {
  }
  return 0.0;
}

// The catch-all vendor: the one holding its code whether or not someone deactivated it (the code is unique,
// so a second one could never be made), else a new active one.
std::string catch_all_vendor(SQLite::Database& db) {
  {
    SQLite::Statement st(db, "SELECT id FROM vendors WHERE vendor_code = ?1");
    st.bind(1, kCatchAllCode);
    if (st.executeStep()) return st.getColumn(0).getString();
  }
  // Runs inside the caller's savepoint, so a vendor made here disappears again if a later order
  // fails.
  const std::string id = new_uuid_v4();
  SQLite::Statement ins(db, "INSERT INTO vendors (id, vendor_code, name, is_active) VALUES (?1, ?2, ?3, 1)");
  ins.bind(1, id);
  ins.bind(2, kCatchAllCode);
  ins.bind(3, kCatchAllName);
  ins.exec();
  return id;
}

// Groups stand in the order of their first uncovered shortage, which is also the order the
// purchase orders are created and numbered in.
std::vector<VendorGroup> group_by_vendor(SQLite::Database& db, const std::string& wo_id) {
  std::vector<VendorGroup> groups;
  for (const ShortageOnOrder& row : shortages_on_order(db, wo_id)) {
    const MaterialShortage& s = row.shortage;
    // The open quantity was divided by the pack size when ordered and multiplied back when read,
    // so 25 / 12 * 12 need not be exactly 25. A plain comparison could leave a sliver to order
    // again.
    if (qty_at_least(row.on_order, s.shortage)) continue;
    // Two empty optionals compare equal, so all parts without a preferred vendor fall into one
    // group.
    auto group = std::find_if(groups.begin(), groups.end(),
                              [&](const VendorGroup& g) { return g.vendor_id == s.preferred_vendor_id; });
    if (group == groups.end()) {
      std::string name = s.preferred_vendor_id ? s.preferred_vendor_name.value_or("Unknown") : kCatchAllName;
      group = groups.insert(groups.end(), VendorGroup{s.preferred_vendor_id, std::move(name), {}});
    }
    // Only the remainder is ordered: short 7 with 5 still open gives 2.
    group->parts.push_back(ToOrder{s.part_id, s.shortage - row.on_order});
  }
  return groups;
}

// The work order as people know it, by its number: an order's notes name it so.
std::string wo_number(SQLite::Database& db, const std::string& wo_id) {
  SQLite::Statement st(db, "SELECT wo_number FROM work_orders WHERE id = ?1");
  st.bind(1, wo_id);
  return st.executeStep() ? st.getColumn(0).getString() : wo_id;
}

// Makes one group's order and ties it to the work order. The catch-all vendor is looked up or made
// only here, so a run without vendorless parts never creates it.
GeneratedPo order_from(SQLite::Database& db, const std::string& wo_id, const VendorGroup& group) {
  CreateNativePo po;
  po.vendor_id = group.vendor_id ? *group.vendor_id : catch_all_vendor(db);
  po.notes = "Auto-generated from WO " + wo_number(db, wo_id) + " shortages";
  for (const ToOrder& part : group.parts) {
    // Bought in purchase units, but the value is that of the stock units needed.
    const PurchaseUnits units = resolve_purchase_units(db, part.part_id);
    const double cost = avg_cost(db, part.part_id);
    // With 25 short at 2.50 and boxes of 12, this gives 2.0833 boxes at 30.00. The line value is
    // passed separately as 25 * 2.50 = 62.50, so it does not depend on multiplying the fractional
    // quantity back.
    po.lines.push_back(NativePoLineInput{part.part_id, std::nullopt, part.qty / units.stock_per_purchase,
                                         cost * units.stock_per_purchase, part.qty * cost});
  }
  const CreatedPo made = create_native_po(db, po);
  // Without this row the next run would not count the order and would buy the same parts again.
  SQLite::Statement link(db, "INSERT INTO work_order_purchase_orders (po_id, wo_id) VALUES (?1, ?2)");
  link.bind(1, made.id);
  link.bind(2, wo_id);
  link.exec();
  // The name comes from the group, so a catch-all order answers "Unassigned" even if the vendor
  // row carries another name.
  return GeneratedPo{made.id, made.po_number, group.vendor_name, group.parts.size()};
}

// A stored list read back into its records, so a replay answers with exactly the fields of a first run.
std::vector<GeneratedPo> from_json(const Json& stored) {
  std::vector<GeneratedPo> out;
  // A missing field or a wrong type raises a Json::exception, which leaves here as the program's
  // own Error.
  try {
    for (const Json& p : stored)
      out.push_back(GeneratedPo{p.at("po_id").get<std::string>(), p.at("po_number").get<std::string>(),
                                p.at("vendor_name").get<std::string>(), p.at("line_count").get<uint64_t>()});
  } catch (const Json::exception& e) {
    throw Error(std::string("invalid stored result, expected a sequence of struct GeneratedPo: ") + e.what());
  }
  return out;
}

}  // namespace

std::vector<PartOnOrder> on_order_by_part(SQLite::Database& db, const std::string& wo_id) {
  // MAX applies to each line before the sum, so an over-received line counts as 0 instead of
  // hiding what another still brings. The pack size is the one kept on the line: 5 boxes of 12
  // with 3 received still bring 24.
  SQLite::Statement st(db,
                       "SELECT l.part_id, SUM(MAX(0, l.qty_ordered - l.qty_received) * l.stock_per_purchase) "
                       "FROM native_po_lines l JOIN work_order_purchase_orders w ON w.po_id = l.po_id "
                       "JOIN native_purchase_orders p ON p.id = l.po_id "
                       "WHERE l.part_id IS NOT NULL AND w.wo_id = ?1 AND p.status IN ('draft', 'sent') "
                       "GROUP BY l.part_id ORDER BY l.part_id");
  st.bind(1, wo_id);
  std::vector<PartOnOrder> out;
  while (st.executeStep()) out.push_back(PartOnOrder{st.getColumn(0).getString(), st.getColumn(1).getDouble()});
  return out;
}

std::vector<ShortageOnOrder> shortages_on_order(SQLite::Database& db, const std::string& wo_id) {
  std::map<std::string, double> open;
  // The query groups by part, so each id occurs once and emplace drops nothing.
  for (PartOnOrder& p : on_order_by_part(db, wo_id)) open.emplace(std::move(p.part_id), p.on_order);
  std::vector<ShortageOnOrder> out;
  for (MaterialShortage& s : compute_material_shortages(db, wo_id)) {
    // The lookup has to finish before s is moved into the result below, because it reads
    // s.part_id.
    const auto found = open.find(s.part_id);
    const double on_order = found == open.end() ? 0.0 : found->second;
    out.push_back(ShortageOnOrder{std::move(s), on_order});
  }
  return out;
}

std::vector<GeneratedPo> open_shortage_pos(SQLite::Database& db, const std::string& wo_id) {
  // The LEFT JOIN keeps an order whose vendor row is gone, with an empty name. The line count
  // covers all lines, including those already received.
  SQLite::Statement st(db,
                       "SELECT p.id, p.po_number, COALESCE(v.name, ''), "
                       "(SELECT COUNT(*) FROM native_po_lines l WHERE l.po_id = p.id) "
                       "FROM work_order_purchase_orders w JOIN native_purchase_orders p ON p.id = w.po_id "
                       "LEFT JOIN vendors v ON v.id = p.vendor_id "
                       "WHERE w.wo_id = ?1 AND p.status IN ('draft', 'sent') ORDER BY p.po_number");
  st.bind(1, wo_id);
  std::vector<GeneratedPo> out;
  while (st.executeStep())
    out.push_back(GeneratedPo{st.getColumn(0).getString(), st.getColumn(1).getString(), st.getColumn(2).getString(),
                              static_cast<uint64_t>(st.getColumn(3).getInt64())});
  return out;
}

Json to_json(const std::vector<GeneratedPo>& pos) {
  // Starting from an explicit array makes an empty list come out as [] and not null.
  Json out = Json::array();
  for (const GeneratedPo& p : pos)
    out.push_back(Json{
        {"po_id", p.po_id}, {"po_number", p.po_number}, {"vendor_name", p.vendor_name}, {"line_count", p.line_count}});
  return out;
}

// The work order id is the receipt's payload, so reusing a key for another work order is an error.
// An empty result is stored under its key too, so that key keeps answering [] even if shortages
// appear later.
Json generate_shortage_pos(SQLite::Database& db, const std::string& wo_id, const RequestKey& request_key) {
  const Json stored = with_request_key(db, request_key, receipt_payload(Json::array({wo_id})), [&] {
    SavepointGuard sp(db);
    std::vector<GeneratedPo> made;
    // group_by_vendor returns the full list before the first order is written, so orders made in
    // this loop cannot change the quantities of later groups.
    for (const VendorGroup& group : group_by_vendor(db, wo_id)) made.push_back(order_from(db, wo_id, group));
    if (made.empty()) return Json::array();  // nothing was written: the savepoint rolls back empty
    sp.commit();
    return to_json(made);
  });
  return to_json(from_json(stored));
}

}  // namespace plixa::purchasing
