// Commands of the production board: customer purchase orders, order lines, stations and the daily snapshot.
#include "core/board/customer_pos.h"
#include "app/ipc/dispatcher.h"
#include "app/ipc/handler_kit.h"
#include "app/ipc/record_arrays.h"
#include "core/board/board_snapshots.h"
#include "core/board/order_lines.h"
#include "core/board/station_workflow.h"

namespace plixa {
namespace {

// Connects the board's command names to core functions that work on the database connection, and
// shapes their results into JSON for the page. The handlers written out here copy their arguments
// first, so a missing or mistyped one fails before DbLock is taken; the lock is then held until
// the reply is built. Where a core function needs stations or transitions, the handler reads them
// from the configuration under that lock and passes them in. The constant at the end hands the
// whole set to the dispatcher.
Json summary_json(const PoSummary& p) {
  return Json{{"id", p.id},
              {"po_number", p.po_number},
              {"total", p.total},
              {"entry_date", opt_json(p.entry_date)},
              {"status", p.status},
              {"line_count", p.line_count},
              {"created_at", p.created_at},
              {"updated_at", p.updated_at}};
}

Json detail_json(const PoDetail& d) {
  // Starts from the list entry's members, so a member added to summary_json shows up in both
  // replies.
  Json out = summary_json(d.head);
  // Created as an array up front, so an order without lines replies [] and not null.
  Json lines = Json::array();
  for (const PoDetailLine& l : d.lines)
    lines.push_back(Json{{"id", l.id},
                         {"ordline_id", l.ordline_id},
                         {"station_id", opt_json(l.station_id)},
                         {"station_label", opt_json(l.station_label)},
                         {"promise_date", opt_json(l.promise_date)},
                         {"target_wip_date", opt_json(l.target_wip_date)},
                         {"ext_resale", l.ext_resale},
                         {"ext_cost", l.ext_cost},
                         {"on_target", l.on_target},
                         {"status", l.status}});
  out["lines"] = std::move(lines);
  return out;
}

struct CreatePoInput {
  std::string po_number;
  double total;
  std::string entry_date;
};
// Only po_id is required. A null total or status reads the same as an absent one, so the page
// cannot use null to ask for a value to be cleared.
struct UpdatePoInput {
  std::string po_id;
  std::optional<double> total;
  std::optional<std::string> status;
};

void register_customer_pos(CommandTable& t) {
  t.on("create_po", [](AppState* state, const Args& a) -> Json {
    auto in = positional_record(a, "request", "struct CreatePoRequest", {"po_number", "total", "entry_date"},
                                [](RecordReader& r) {
                                  // Braces evaluate left to right, so the fields are read in this
                                  // order and the first bad one decides the error text.
                                  return CreatePoInput{r.text("po_number"), r.number("total"), r.text("entry_date")};
                                });
    DbLock db(*state);
    return create_po(db.conn(), in.po_number, in.total, in.entry_date);
  });
  t.on("update_po", [](AppState* state, const Args& a) -> Json {
    auto in =
        positional_record(a, "request", "struct UpdatePoRequest", {"po_id", "total", "status"}, [](RecordReader& r) {
          return UpdatePoInput{r.text("po_id"), r.opt_number("total"), r.opt_text("status")};
        });
    DbLock db(*state);
    update_po(db.conn(), in.po_id, in.total, in.status);
    return nullptr;
  });
  t.on("close_po", by_id("poId", close_po));
  t.on("list_pos", [](AppState* state, const Args& a) -> Json {
    auto filter = a.opt_text("statusFilter");
    DbLock db(*state);
    Json out = Json::array();
    for (const PoSummary& p : list_pos(db.conn(), filter)) out.push_back(summary_json(p));
    return out;
  });
  t.on("get_po_detail", [](AppState* state, const Args& a) -> Json {
    // Args::text returns a reference into the arguments; plain auto drops it and keeps a copy.
    auto po_id = a.text("poId");
    DbLock db(*state);
    auto detail = get_po_detail(db.conn(), po_id);
    // When no detail comes back the reply is null, not an error.
    return detail ? detail_json(*detail) : Json(nullptr);
  });

  t.on("add_order_line", [](AppState* state, const Args& a) -> Json {
    auto in = positional_record(a, "request", "struct AddOrderLineRequest",
                                {"po_id", "ordline_id", "station_id", "promise_date", "target_wip_date",
                                 "orig_ship_date", "ext_resale", "ext_cost"},
                                [](RecordReader& r) {
                                  // Values go in by position: the first three are all strings, so
                                  // swapping two of them would still compile and store them in the
                                  // wrong fields.
                                  return AddOrderLineInput{r.text("po_id"),
                                                           r.text("ordline_id"),
                                                           r.text("station_id"),
                                                           r.opt_text("promise_date"),
                                                           r.opt_text("target_wip_date"),
                                                           r.opt_text("orig_ship_date"),
                                                           r.number("ext_resale"),
                                                           r.number("ext_cost")};
                                });
    DbLock db(*state);
    // Plain auto gives the handler its own list, independent of how long the configuration object
    // lives.
    auto stations = read_config(*state).workflow.stations;
    return add_order_line(db.conn(), in, stations);
  });
  t.on("move_order_line", [](AppState* state, const Args& a) -> Json {
    auto in = positional_record(
        a, "request", "struct MoveOrderLineRequest", {"line_id", "to_station", "moved_by"}, [](RecordReader& r) {
          // With a session for Ann, a sent moved_by of "Bob" reaches move_order_line as Ann;
          // leaving the field out still fails.
          return MoveOrderLineInput{r.text("line_id"), r.text("to_station"), r.author("moved_by")};
        });
    DbLock db(*state);
    auto transitions = read_config(*state).workflow.transitions;
    move_order_line(db.conn(), in, transitions);
    return nullptr;
  });
  t.on("update_promise_date", [](AppState* state, const Args& a) -> Json {
    // Read before newDate, so when both are missing the error names lineId.
    auto line_id = a.text("lineId");
    auto new_date = a.text("newDate");
    DbLock db(*state);
    update_promise_date(db.conn(), line_id, new_date);
    return nullptr;
  });
  t.on("complete_order_line", by_id("lineId", complete_order_line));
  t.on("get_order_line_history", [](AppState* state, const Args& a) -> Json {
    auto line_id = a.text("lineId");
    DbLock db(*state);
    Json out = Json::array();
    for (const LineHistoryEntry& e : get_order_line_history(db.conn(), line_id))
      out.push_back(Json{{"event_type", e.event_type},
                         {"event_data", e.event_data},
                         {"created_at", e.created_at},
                         {"sequence_id", e.sequence_id}});
    return out;
  });
  t.on("list_stations", [](AppState* state, const Args&) -> Json {
    DbLock db(*state);
    Json out = Json::array();
    // These stations come from the database, while add_order_line and take_daily_snapshot are
    // given the configured list.
    for (const StationItem& s : list_stations(db.conn())) out.push_back(Json{{"id", s.id}, {"label", s.label}});
    return out;
  });
  t.on("take_daily_snapshot", [](AppState* state, const Args&) -> Json {
    DbLock db(*state);
    auto stations = read_config(*state).workflow.stations;
    return take_daily_snapshot(db.conn(), stations);
  });
}

// Constructing this constant during static initialization is what passes the function on; nothing
// here calls it by name.
const CommandRegistration register_customer_pos_registered(register_customer_pos);

}  // namespace
}  // namespace plixa
