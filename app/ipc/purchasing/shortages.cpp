// Commands of material planning for work orders: the shortage analysis and the purchase orders raised from it.
// Neither sends a webhook.
#include "app/ipc/dispatcher.h"
#include "app/ipc/handler_kit.h"
#include "core/purchasing/shortage_pos.h"
#include "core/purchasing/material_shortages.h"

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

void register_shortages(CommandTable& t) {
  t.on("analyze_shortages", [](AppState* st, const Args& a) -> Json {
    std::string wo_id = a.text("woId");
    DbLock db(*st);
    return json_array(compute_material_shortages(db.conn(), wo_id), to_json);
  });
  t.on("generate_shortage_pos", [](AppState* st, const Args& a) -> Json {
    std::string wo_id = a.text("woId");
    auto request_key = a.opt_text("requestKey");
    DbLock db(*st);
    return purchasing::generate_shortage_pos(db.conn(), wo_id, request_key);
  });
}

const CommandRegistration reg(register_shortages);

}  // namespace
}  // namespace plixa
