// Commands of the corrections of posted stock and money, and the read models of their panels. Each correction
// runs in the shared frame of correction_frame.h.
#include "app/ipc/correction_frame.h"
#include "app/ipc/dispatcher.h"
#include "core/commands/production_reports.h"
#include "core/queries/production_history.h"

namespace plixa {
namespace {

// Keys in ascending byte order, as every free-standing object of the correction panels.
Json to_json(const ProductionHistoryLine& l) {
  return Json{{"date", l.date},
              {"good", l.good},
              {"held", l.held},
              {"id", l.id},
              {"reason", l.reason},
              {"recovered_good", l.recovered_good},
              {"rework", l.rework},
              {"rework_scrap", l.rework_scrap},
              {"scrap", l.scrap}};
}

void register_corrections(CommandTable& t) {
  t.write("report_production",
          correction({text_arg("woId"), number_arg("goodQty"), number_arg("scrapQty"), number_arg("reworkQty"),
                      text_arg("reason")},
                     [](SQLite::Database& db, const CorrectionArgs& a) -> Json {
                       return post_production_report(db, a.text("woId"), a.number("goodQty"), a.number("scrapQty"),
                                                     a.number("reworkQty"), a.text("reason"));
                     }));
  t.write("resolve_rework",
          correction({text_arg("reportId"), number_arg("goodQty"), number_arg("scrapQty"), text_arg("reason")},
                     [](SQLite::Database& db, const CorrectionArgs& a) -> Json {
                       post_rework_disposition(db, a.text("reportId"), a.number("goodQty"), a.number("scrapQty"),
                                               a.text("reason"));
                       return nullptr;
                     }));

  t.read("get_production_history", [](AppState* st, const Args& a) -> Json {
    std::string wo_id = a.text("woId");
    DbLock db(*st);
    Json out = Json::array();
    for (const ProductionHistoryLine& l : production_history(db.conn(), wo_id)) out.push_back(to_json(l));
    return out;
  });
}

const CommandRegistration reg(register_corrections);

}  // namespace
}  // namespace plixa
