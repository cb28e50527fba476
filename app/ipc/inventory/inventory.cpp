// Commands of stock: manual movements and physical counts, the journal of stock changes, and lots.
#include "app/ipc/dispatcher.h"
#include "app/ipc/handler_kit.h"
#include "app/ipc/inventory/inventory_inputs.h"
#include "app/ipc/record_arrays.h"
#include "core/inventory/adjustments.h"
#include "core/inventory/lots.h"
#include "core/inventory/stock_references.h"

namespace plixa {
namespace {

// Names the fields in the order the shared reader takes them, so the record can also be given by
// position: the third value is qty_delta.
CreateAdjustment read_adjustment(const Args& a) {
  return positional_record(a, "input", "struct CreateAdjustment",
                           {"part_id", "adj_type", "qty_delta", "reason", "reference"}, read_create_adjustment);
}

// The name list and the reads below hold the same fields in the same order. A field added, removed
// or moved in one must be changed in the other, or values given by position would land under the
// wrong name.
CreateLot read_lot(const Args& a) {
  return positional_record(a, "input", "struct CreateLot",
                           {"part_id", "lot_number", "serial_number", "qty", "received_date", "expiry_date",
                            "reference_type", "reference_id"},
                           [](RecordReader& r) {
                             // Only part_id, lot_number and qty are required; the other fields may
                             // be left out.
                             return CreateLot{r.text("part_id"),
                                              r.text("lot_number"),
                                              r.opt_text("serial_number"),
                                              r.number("qty"),
                                              r.opt_text("received_date"),
                                              r.opt_text("expiry_date"),
                                              r.opt_text("reference_type"),
                                              r.opt_text("reference_id")};
                           });
}

Json to_json(const AdjustmentRow& r) {
  return Json{{"id", r.id},
              {"part_id", r.part_id},
              {"part_number", r.part_number},
              {"adj_type", r.adj_type},
              {"qty_delta", r.qty_delta},
              {"reason", opt_json(r.reason)},
              {"reference", opt_json(r.reference)},
              {"created_at", r.created_at}};
}

// serial_number is written as it stands, while the dates and references go through opt_json
// because they may be absent.
Json to_json(const Lot& l) {
  return Json{{"id", l.id},
              {"part_id", l.part_id},
              {"lot_number", l.lot_number},
              {"serial_number", l.serial_number},
              {"qty", l.qty},
              {"received_date", opt_json(l.received_date)},
              {"expiry_date", opt_json(l.expiry_date)},
              {"status", l.status},
              {"reference_type", opt_json(l.reference_type)},
              {"reference_id", opt_json(l.reference_id)},
              {"created_at", l.created_at}};
}

void register_inventory(CommandTable& t) {
  t.on("create_adjustment", [](AppState* state, const Args& a) -> Json {
    CreateAdjustment input = read_adjustment(a);
    // Both figures are optional and are passed on as they came. No comparison between them is made
    // here; that is left to create_adjustment, which runs under the lock.
    auto counted = a.opt_number("countedQty");
    auto expected = a.opt_number("expectedQoh");
    auto request_key = a.request_key();
    DbLock db(*state);
    return create_adjustment(db.conn(), input, counted, expected, request_key);
  });

  t.on("list_adjustments", [](AppState* state, const Args& a) -> Json {
    // Without a partId the list is asked for with an empty optional, so the request is still
    // valid.
    auto part_id = a.opt_text("partId");
    DbLock db(*state);
    return json_array(list_adjustments(db.conn(), part_id), to_json);
  });

  t.on("get_stock_reference_numbers", [](AppState* state, const Args& a) -> Json {
    auto references = a.texts("references");
    DbLock db(*state);
    // Starts as an object so that a request with no matches answers {} and not null. Each
    // reference is a key, so one that came up twice would still appear once, with the last number.
    Json numbers = Json::object();
    for (const auto& [reference, number] : stock_reference_numbers(db.conn(), references)) numbers[reference] = number;
    return numbers;
  });

  t.on("create_lot", [](AppState* state, const Args& a) -> Json {
    CreateLot input = read_lot(a);
    DbLock db(*state);
    return create_lot(db.conn(), input);
  });

  t.on("consume_lot", [](AppState* state, const Args& a) -> Json {
    auto lot_id = a.text("lotId");
    // The reader checks only that a number was sent; whether the lot can give that quantity is for
    // consume_lot to decide while the lock is held.
    double qty = a.number("qty");
    DbLock db(*state);
    consume_lot(db.conn(), lot_id, qty);
    return nullptr;
  });

  // Status changes need nothing but the lot's id, so the shared shape reads it, takes the lock and
  // runs the operation.
  t.on("reserve_lot", by_id("lotId", reserve_lot));

  t.on("quarantine_lot", by_id("lotId", quarantine_lot));

  // The operation returns rows, so each lot is written by the to_json overload for Lot and the
  // answer is an array, empty when there are no lots.
  t.on("list_lots_for_part", rows_by_id("partId", list_lots_for_part, to_json));
}

// Hands the function above to the command registration during static initialization.
const CommandRegistration register_inventory_registered(register_inventory);

}  // namespace
}  // namespace plixa
