// Shipping commands: one sales order line at a time, numbered shipments, and the shipments of an order.
#include "core/sales/shipments.h"
#include "app/ipc/dispatcher.h"

namespace plixa {
namespace {

// A null "lines" is reported as a missing field, and any other value that is not an array as a
// wrong type: 5 fails as not being a sequence. An empty array passes, and create_shipment receives
// a shipment with no lines.
std::vector<ShipmentLine> read_shipment_lines(const RecordReader& r) {
  const Json& v = r.raw("lines");
  if (v.is_null()) throw RecordError(missing_field("lines"));
  if (!v.is_array()) throw RecordError(invalid_type(v, "a sequence"));
  std::vector<ShipmentLine> out;
  for (const Json& item : v) {
    // A RecordError from one item leaves the function at once, so no partial list is returned.
    RecordReader line(item, "struct ShipmentLine");
    out.push_back(ShipmentLine{line.text("so_line_id"), line.number("qty")});
  }
  return out;
}

void register_shipments(CommandTable& t) {
  t.on("ship_so_line", [](AppState* state, const Args& a) -> Json {
    auto input = a.record("input", "struct ShipSoLine", [](RecordReader& r) {
      return ShipSoLine{r.text("line_id"), r.number("qty")};
    });
    DbLock db(*state);
    ship_so_line(db.conn(), input);
    return nullptr;
  });

  t.on("create_shipment", [](AppState* state, const Args& a) -> Json {
    auto input = a.record("input", "struct CreateShipment", [](RecordReader& r) {
      // The lines are read last, so a bad sales_order_id is reported before anything wrong in
      // them. Nothing has touched the database by then.
      return CreateShipment{r.text("sales_order_id"), r.opt_text("carrier"), r.opt_text("tracking_number"),
                            r.opt_text("ship_date"),  r.opt_text("notes"),   read_shipment_lines(r)};
    });
    DbLock db(*state);
    ShipmentCreated created = create_shipment(db.conn(), input);
    return Json{{"id", created.id}, {"shipment_number", created.shipment_number}};
  });

  t.on("list_shipments", [](AppState* state, const Args& a) -> Json {
    auto order_id = a.text("salesOrderId");
    DbLock db(*state);
    // The JSON is built while the lock is held, unlike the sales lists, which release it first.
    Json out = Json::array();
    for (const ShipmentSummary& s : list_shipments(db.conn(), order_id))
      out.push_back(Json{{"id", s.id},
                         {"shipment_number", s.shipment_number},
                         {"carrier", s.carrier},
                         {"tracking_number", s.tracking_number},
                         {"ship_date", s.ship_date},
                         {"notes", opt_json(s.notes)},
                         {"line_count", s.line_count},
                         {"created_at", s.created_at}});
    return out;
  });
}

// This object ties register_shipments to program start; the function has no other caller here.
const CommandRegistration register_shipments_registered(register_shipments);

}  // namespace
}  // namespace plixa
