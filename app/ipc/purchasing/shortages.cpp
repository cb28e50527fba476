// Commands of material planning for work orders: the shortage analysis, the purchase orders raised from it, and
// the work order's orders still open with what they still bring of each short part. None sends a webhook.
#include "app/ipc/dispatcher.h"
#include "app/ipc/handler_kit.h"
#include "core/platform/read_snapshot.h"
#include "core/purchasing/material_shortages.h"
#include "core/purchasing/shortage_pos.h"

namespace plixa {
namespace {

Json to_json(const MaterialShortage& s) {
  return Json{{"part_id", s.part_id},
              {"part_number", s.part_number},
              {"required_qty", s.required_qty},
              {"qoh", s.qoh},
              {"shortage", s.shortage},
              {"preferred_vendor_id", opt_json(s.preferred_vendor_id)},
              {"preferred_vendor_name", opt_json(s.preferred_vendor_name)}};
}

Json on_order_json(const purchasing::PartOnOrder& part) {
  return Json{{"part_id", part.part_id}, {"on_order", part.on_order}};
}

void register_shortages(CommandTable& t) {
  t.on("analyze_shortages", [](AppState* state, const Args& a) -> Json {
    std::string wo_id = a.text("woId");
    DbLock db(*state);
    ReadSnapshot snapshot(db.conn());
    return json_array(compute_material_shortages(db.conn(), wo_id), to_json);
  });
  // {"orders": [{po_id, po_number, vendor_name, line_count}...], "on_order": [{part_id, on_order}...]}: the work
  // order's open orders, and for each part on them what they still bring, in stock units.
  t.on("list_shortage_pos", [](AppState* state, const Args& a) -> Json {
    std::string wo_id = a.text("woId");
    DbLock db(*state);
    ReadSnapshot snapshot(db.conn());
    return Json{{"orders", purchasing::to_json(purchasing::open_shortage_pos(db.conn(), wo_id))},
                {"on_order", json_array(purchasing::on_order_by_part(db.conn(), wo_id), on_order_json)}};
  });
  t.on("generate_shortage_pos", [](AppState* state, const Args& a) -> Json {
    std::string wo_id = a.text("woId");
    auto request_key = a.request_key();
    DbLock db(*state);
    return purchasing::generate_shortage_pos(db.conn(), wo_id, request_key);
  });
}

const CommandRegistration register_shortages_registered(register_shortages);

}  // namespace
}  // namespace plixa
