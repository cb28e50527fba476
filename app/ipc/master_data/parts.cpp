// Parts commands: create, update and deactivate with request keys, the paged list, where-used, and the
// preferred-vendor fill.
#include <cstdint>
#include <limits>

#include "app/ipc/dispatcher.h"
#include "app/ipc/handler_kit.h"
#include "app/ipc/master_data/master_data_inputs.h"
#include "core/master_data/part_lists.h"
#include "core/master_data/parts.h"
#include "core/master_data/where_used.h"
#include "core/purchasing/preferred_vendors.h"

namespace plixa {
namespace {

// Absent keeps, null clears, a text sets.
TextEdit read_text_edit(const RecordReader& r, const char* field) {
  // Asked before reading, since an absent field and a null one both come back from opt_text as an
  // empty optional, and only this test separates keep from clear.
  if (!r.present(field)) return TextEdit::keep();
  auto v = r.opt_text(field);
  return v ? TextEdit::set(*v) : TextEdit::clear();
}

// The id is required. From description to reorder_point, an absent field and a null one reach the
// core alike, as an empty optional.
UpdatePart read_update_part(const RecordReader& r) {
  UpdatePart p;
  p.id = r.text("id");
  p.description = r.opt_text("description");
  p.category = r.opt_text("category");
  p.uom = r.opt_text("uom");
  p.avg_cost = r.opt_number("avg_cost");
  p.list_price = r.opt_number("list_price");
  p.qoh = r.opt_number("qoh");
  p.reorder_point = r.opt_number("reorder_point");
  // The vendor and the barcode are edits, so null can remove them: a barcode of null clears it,
  // while leaving it out keeps the stored one.
  p.preferred_vendor_id = read_text_edit(r, "preferred_vendor_id");
  p.barcode = read_text_edit(r, "barcode");
  return p;
}

// The vendor's name is sent beside its id, so the list can be shown without a second lookup. Both
// may be null.
Json to_json(const std::vector<PartListItem>& rows) {
  Json out = Json::array();
  for (const auto& p : rows)
    out.push_back(Json{{"id", p.id},
                       {"part_number", p.part_number},
                       {"description", opt_json(p.description)},
                       {"category", opt_json(p.category)},
                       {"uom", p.uom},
                       {"avg_cost", p.avg_cost},
                       {"list_price", p.list_price},
                       {"qoh", p.qoh},
                       {"reorder_point", p.reorder_point},
                       {"preferred_vendor_id", opt_json(p.preferred_vendor_id)},
                       {"preferred_vendor_name", opt_json(p.preferred_vendor_name)},
                       {"barcode", opt_json(p.barcode)},
                       {"is_active", p.is_active}});
  return out;
}

// The three lists are built separately because their rows differ: sales and purchase rows carry a
// status, invoice rows do not, and only purchase rows tell ordered from received. A part used
// nowhere gives three empty arrays.
Json to_json(const PartWhereUsed& w) {
  Json sales = Json::array(), purchases = Json::array(), invoices = Json::array();
  for (const auto& s : w.sales_orders)
    sales.push_back(Json{{"order_id", s.order_id},
                         {"order_number", s.order_number},
                         {"customer_name", s.customer_name},
                         {"qty", s.qty},
                         {"unit_price", s.unit_price},
                         {"line_total", s.line_total},
                         {"status", s.status}});
  for (const auto& p : w.purchase_orders)
    purchases.push_back(Json{{"purchase_uom", p.purchase_uom},
                             {"po_id", p.po_id},
                             {"po_number", p.po_number},
                             {"vendor_name", p.vendor_name},
                             {"qty_ordered", p.qty_ordered},
                             {"qty_received", p.qty_received},
                             {"unit_cost", p.unit_cost},
                             {"status", p.status}});
  for (const auto& i : w.invoices)
    invoices.push_back(Json{{"invoice_id", i.invoice_id},
                            {"invoice_number", i.invoice_number},
                            {"customer_name", i.customer_name},
                            {"qty", i.qty},
                            {"unit_price", i.unit_price},
                            {"line_total", i.line_total}});
  return Json{{"sales_orders", sales}, {"purchase_orders", purchases}, {"invoices", invoices}};
}

void register_parts(CommandTable& t) {
  t.on("create_part", [](AppState* state, const Args& a) -> Json {
    auto input = a.record("input", "struct CreatePart", read_create_part);
    auto user = a.caller();
    // The request key is read with the other arguments, before the lock, and goes to the core
    // beside the input. It is not part of the CreatePart record, so the reader shared with the
    // chain steps knows nothing of it.
    auto key = a.request_key();
    DbLock db(*state);
    PartCreated created = create_part_once(db.conn(), input, key, user);
    // The part number is not among the input's fields, so it is returned along with the id.
    return Json{{"id", created.id}, {"part_number", created.part_number}};
  });
  t.on("update_part", [](AppState* state, const Args& a) -> Json {
    auto input = a.record("input", "struct UpdatePart", read_update_part);
    auto user = a.caller();
    auto key = a.request_key();
    DbLock db(*state);
    // The same key handling as for create. The input, key and user go to the core in one call
    // under one lock, so this handler does no checking of repeats itself.
    update_part_once(db.conn(), input, key, user);
    return nullptr;
  });
  t.on("delete_part", by_id_as_caller("id", delete_part));
  t.on("list_parts", [](AppState* state, const Args& a) -> Json {
    PartListQuery q;
    q.search = a.opt_text("search");
    q.include_inactive = a.opt_yes_no("includeInactive").value_or(false);
    // A missing or null offset starts at the first row.
    q.offset = a.opt_whole("offset", "i64", kI64Min, kI64Max).value_or(0);
    // A missing or null limit gives 200 rows at most. A limit that is sent is not clamped here:
    // 1000 reaches list_parts as 1000.
    q.limit = a.opt_whole("limit", "i64", kI64Min, kI64Max).value_or(200);
    DbLock db(*state);
    // Only the rows are returned, with no total count or next offset, so the page has to keep
    // track of its own position.
    return to_json(list_parts(db.conn(), q));
  });
  // The argument is called partId, unlike the id of delete_part. to_json names two overloads in
  // this file, and the type by_id expects settles on the where-used one.
  t.on("get_part_where_used", by_id("partId", get_part_where_used, to_json));
  t.on("backfill_preferred_vendors", [](AppState* state, const Args&) -> Json {
    DbLock db(*state);
    // Takes no arguments, and the core's result is sent as the whole reply.
    return backfill_preferred_vendors(db.conn());
  });
}

// The table learns of the part commands through this object alone, as register_parts cannot be
// named from another file.
const CommandRegistration register_parts_registered(register_parts);

}  // namespace
}  // namespace plixa
