// Commands of material planning for work orders: the shortage analysis (each shortage with what the work order's
// own open orders still bring), the purchase orders raised from it and those still open. None sends a webhook.
#include "app/ipc/dispatcher.h"
#include "app/ipc/handler_kit.h"
#include "core/purchasing/shortage_pos.h"
#include "core/purchasing/material_shortages.h"
#include "core/platform/read_snapshot.h"

namespace plixa {
namespace {

Json to_json(const purchasing::ShortageOnOrder& row) {
  const MaterialShortage& s = row.shortage;
  return Json{{"part_id", s.part_id},
              {"part_number", s.part_number},
              {"required_qty", s.required_qty},
              {"qoh", s.qoh},
              {"shortage", s.shortage},
              {"preferred_vendor_id", opt_json(s.preferred_vendor_id)},
              {"preferred_vendor_name", opt_json(s.preferred_vendor_name)},
              {"on_order", row.on_order}};
}

void register_shortages(CommandTable& t) {
  t.on("analyze_shortages", [](AppState* st, const Args& a) -> Json {
    std::string wo_id = a.text("woId");
    DbLock db(*st);
    ReadSnapshot snapshot(db.conn());
    return json_array(purchasing::shortages_on_order(db.conn(), wo_id), to_json);
  });
  t.on("list_shortage_pos", [](AppState* st, const Args& a) -> Json {
    std::string wo_id = a.text("woId");
    DbLock db(*st);
    return purchasing::to_json(purchasing::open_shortage_pos(db.conn(), wo_id));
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
