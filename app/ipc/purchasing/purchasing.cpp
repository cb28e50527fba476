// Commands of purchasing: purchase units, purchase orders to vendors (create, send, cancel, detail, list),
// receiving, and the reorder run. Webhooks go out after the database lock is released.
#include "app/ipc/dispatcher.h"
#include "app/ipc/handler_kit.h"
#include "app/ipc/purchasing/purchasing_inputs.h"
#include "app/ipc/record_arrays.h"
#include "app/webhooks.h"
#include "core/purchasing/po_receiving.h"
#include "core/purchasing/purchase_orders.h"
#include "core/purchasing/purchase_units.h"
#include "core/purchasing/reorder.h"

namespace plixa {
namespace {

using namespace purchasing;

// Entity type sent with the created, sent and received events of a purchase order.
constexpr const char kPoEntity[] = "purchase_order";

// ---------------------------------------------------------------- reading arguments

CreateNativePo read_create_po(const Args& a) {
  // The reader is shared with the chain step, so a change to the fields accepted there affects
  // both.
  return a.record("input", "struct CreateNativePo", read_create_native_po);
}

// Each line an object {line_id, qty} or a pair [line_id, qty].
std::vector<ReceivePoLine> read_receive_lines(const Args& a) {
  const Json& v = a.any("lines");
  // The loop below relies on a.fail not returning, since it expects v to be an array.
  if (!v.is_array()) a.fail("lines", invalid_type(v, "a sequence"));
  std::vector<ReceivePoLine> out;
  for (const Json& item : v) {
    // A pair is first turned into an object, so one reader serves both forms: ["L7", 3] becomes
    // {"line_id": "L7", "qty": 3}. An item that is not an array is copied as it stands. obj is
    // declared before the reader and so outlives it.
    const Json obj =
        item.is_array() ? fields_as_object(a, "lines", item, "struct ReceivePoLine", {"line_id", "qty"}) : item;
    try {
      RecordReader r(obj, "struct ReceivePoLine");
      out.push_back(ReceivePoLine{r.text("line_id"), r.number("qty")});
    } catch (const RecordError& e) {
      // Restates a decoding error as a failure of the "lines" argument. One bad line rejects the
      // whole call, and since the lines are read before the database is locked, none of them has
      // been received by then.
      a.fail("lines", e.what());
    }
  }
  return out;
}

// ---------------------------------------------------------------- results

Json to_json(const PurchaseUnits& u) {
  return Json{
      {"purchase_uom", u.purchase_uom}, {"stock_uom", u.stock_uom}, {"stock_per_purchase", u.stock_per_purchase}};
}

// The part fields are optional because an order line may carry only a description, as the input
// reader allows.
Json to_json(const NativePoLine& l) {
  return Json{{"id", l.id},
              {"part_id", opt_json(l.part_id)},
              {"part_number", opt_json(l.part_number)},
              {"description", opt_json(l.description)},
              {"qty_ordered", l.qty_ordered},
              {"qty_received", l.qty_received},
              {"unit_cost", l.unit_cost},
              {"line_total", l.line_total},
              {"purchase_uom", l.purchase_uom},
              {"stock_uom", l.stock_uom},
              {"stock_per_purchase", l.stock_per_purchase}};
}

Json to_json(const NativePoDetail& d) {
  // The order's own fields and its lines go out in one object; the list row further down gives
  // line_count instead of the lines.
  Json lines = Json::array();
  for (const NativePoLine& l : d.lines) lines.push_back(to_json(l));
  return Json{{"id", d.id},
              {"po_number", d.po_number},
              {"vendor_id", d.vendor_id},
              {"vendor_name", d.vendor_name},
              {"status", d.status},
              {"expected_date", opt_json(d.expected_date)},
              {"notes", opt_json(d.notes)},
              {"subtotal", d.subtotal},
              {"total", d.total},
              {"created_at", d.created_at},
              {"lines", std::move(lines)}};
}

Json to_json(const NativePoListRow& r) {
  return Json{{"id", r.id},
              {"po_number", r.po_number},
              {"vendor_id", r.vendor_id},
              {"vendor_name", r.vendor_name},
              {"status", r.status},
              {"expected_date", opt_json(r.expected_date)},
              {"total", r.total},
              {"line_count", r.line_count},
              {"created_at", r.created_at}};
}

// ---------------------------------------------------------------- purchase units

void register_purchase_units(CommandTable& t) {
  t.on("get_purchase_units", [](AppState* state, const Args& a) -> Json {
    auto part_id = a.text("partId");
    DbLock db(*state);
    return to_json(resolve_purchase_units(db.conn(), part_id));
  });

  t.on("set_purchase_units", [](AppState* state, const Args& a) -> Json {
    auto part_id = a.text("partId");
    auto unit = a.text("purchaseUom");
    // The factor is passed on as read; any limit on it has to come from set_purchase_units.
    double factor = a.number("stockPerPurchase");
    DbLock db(*state);
    set_purchase_units(db.conn(), part_id, unit, factor);
    return nullptr;
  });
}

// ---------------------------------------------------------------- purchase orders

void register_purchase_orders(CommandTable& t) {
  t.on("create_native_po", [](AppState* state, const Args& a) -> Json {
    CreateNativePo input = read_create_po(a);
    CreatedPo po;
    {
      // The lock covers just the creation and is released at the end of this block, because the
      // webhook dispatcher takes it itself. po lives outside the block so that its id and number
      // can be used in the event and the reply.
      DbLock db(*state);
      po = create_native_po(db.conn(), input);
    }
    dispatch_webhook_event(state->db, "po.created", kPoEntity, po.id, Json{{"po_number", po.po_number}});
    return Json{{"id", po.id}, {"po_number", po.po_number}};
  });

  t.on("send_native_po", announced_by_id("poId", send_native_po, "po.sent", kPoEntity));

  // Cancelling uses the plain by_id, so unlike sending it names no webhook event.
  t.on("cancel_native_po", by_id("poId", cancel_native_po));

  t.on("get_native_po_detail", by_id("id", get_native_po_detail, to_json));

  t.on("list_native_pos", [](AppState* state, const Args& a) -> Json {
    // All three filters are optional text, so their order must follow the struct's members; a swap
    // would compile and filter on the wrong field.
    NativePoFilter filter{a.opt_text("vendorId"), a.opt_text("search"), a.opt_text("statusFilter")};
    DbLock db(*state);
    return json_array(list_native_pos(db.conn(), filter), to_json);
  });

  t.on("create_reorder_pos", [](AppState* state, const Args&) -> Json {
    DbLock db(*state);
    // The lock is held for the whole run. The result is returned as the reply without a converter,
    // and this handler dispatches no po.created event for the orders raised.
    return create_reorder_pos(db.conn());
  });
}

// ---------------------------------------------------------------- receiving

void register_receiving(CommandTable& t) {
  t.on("receive_native_po_lines", [](AppState* state, const Args& a) -> Json {
    auto po_id = a.text("poId");
    auto lines = read_receive_lines(a);
    auto request_key = a.request_key();
    DbLock db(*state);
    // The key comes last here, whereas the payables _once calls take it right after the
    // connection.
    receive_native_po_lines_once(db.conn(), po_id, lines, request_key);
    return nullptr;
  });

  // Takes only the order's id, with no lines and no request key, and announces po.received; the
  // line-by-line command above dispatches no event.
  t.on("receive_native_po", announced_by_id("poId", receive_native_po, "po.received", kPoEntity));
}

void register_purchasing(CommandTable& t) {
  register_purchase_units(t);
  register_purchase_orders(t);
  register_receiving(t);
}

// Constructing this object registers all three groups above; a new group must be called from
// register_purchasing to be reachable.
const CommandRegistration register_purchasing_registered(register_purchasing);

}  // namespace
}  // namespace plixa
