// Commands of work orders: their lifecycle, planning fields, routing operations and labour, and the lists.
// Lifecycle events go to the webhooks only after the database lock is released.
#include "core/production/work_orders.h"

#include "app/ipc/dispatcher.h"
#include "app/ipc/handler_kit.h"
#include "app/ipc/production/production_inputs.h"
#include "app/ipc/production/work_order_json.h"
#include "app/ipc/record_arrays.h"
#include "app/webhooks.h"
#include "core/production/production_reports.h"
#include "core/production/wo_operations.h"
#include "core/production/work_order_lists.h"

namespace plixa {
namespace {

// Sent as the entity type with each webhook event of this file: created, started, completed and
// cancelled.
constexpr const char* kEntityType = "work_order";

CreateWorkOrder read_create(const Args& a) {
  // The names give the order of the positional form: bom_id, qty_to_produce, notes. The record
  // itself is read by read_create_work_order, which the chain step shares, so a new field has to
  // be added there as well as to this list.
  return positional_record(a, "input", "struct CreateWorkOrder", {"bom_id", "qty_to_produce", "notes"},
                           read_create_work_order);
}

UpdateWorkOrder read_update(const Args& a) {
  return a.record("input", "struct UpdateWorkOrder", [](RecordReader& r) {
    // The three dates are read by the same call and sit side by side, so a swapped pair would
    // compile and silently store one date as another. Keep them in the order of the struct's
    // members.
    return UpdateWorkOrder{r.opt_text("notes"),
                           r.opt_clearable_date("scheduled_start"),
                           r.opt_clearable_date("scheduled_end"),
                           r.opt_clearable_date("due_date"),
                           r.opt_whole("priority"),
                           r.opt_text("work_center")};
  });
}

// Gives operations a to_json overload like the other records, so that rows_by_id below can be
// passed the same name.
Json to_json(const WorkOrderOperation& op) { return wo_operation_json(op); }

Json to_json(const WorkOrderListRow& w) {
  return Json{{"id", w.id},
              {"wo_number", w.wo_number},
              {"bom_id", w.bom_id},
              {"bom_name", w.bom_name},
              {"output_part_id", w.output_part_id},
              {"output_part_number", w.output_part_number},
              {"qty_to_produce", w.qty_to_produce},
              {"status", w.status},
              {"created_at", w.created_at}};
}

Json to_json(const GanttWorkOrder& g) {
  return Json{{"id", g.id},
              {"wo_number", g.wo_number},
              {"output_part_number", g.output_part_number},
              {"qty_to_produce", g.qty_to_produce},
              {"status", g.status},
              {"priority", g.priority},
              {"work_center", g.work_center},
              {"scheduled_start", opt_json(g.scheduled_start)},
              {"scheduled_end", opt_json(g.scheduled_end)},
              {"started_at", opt_json(g.started_at)},
              {"completed_at", opt_json(g.completed_at)}};
}

// The same with a number of hours under `hours_key`.
Handler on_operation_hours(const char* hours_key, void (*run)(SQLite::Database&, const std::string&, double)) {
  // hours_key is captured as a bare pointer and used on each later call, so it must outlive the
  // handler. The string literals passed below do. The hours are handed to run as read, with no
  // range check here.
  return [hours_key, run](AppState* state, const Args& a) -> Json {
    std::string operation_id = a.text("operationId");
    double hours = a.number(hours_key);
    DbLock db(*state);
    run(db.conn(), operation_id, hours);
    return nullptr;
  };
}

void register_work_orders(CommandTable& t) {
  t.on("create_work_order", [](AppState* state, const Args& a) -> Json {
    CreateWorkOrder in = read_create(a);
    // Declared outside the inner block because the id and number are still needed after the lock
    // is gone.
    CreatedWorkOrder made;
    {
      // The block ends the lock before the webhook call, which takes the same lock itself.
      // Dispatching inside the block would make it wait on a lock its own caller holds. If the
      // creation throws, control never reaches the dispatch and no event goes out.
      DbLock db(*state);
      made = create_work_order_from_bom(db.conn(), in);
    }
    dispatch_webhook_event(state->db, "wo.created", kEntityType, made.id, Json{{"wo_number", made.wo_number}});
    return Json{{"id", made.id}, {"wo_number", made.wo_number}};
  });
  // announced_by_id takes the operation together with its event name, in place of the explicit
  // lock block and dispatch written out in create_work_order.
  t.on("start_work_order", announced_by_id("id", mark_work_order_started, "wo.started", kEntityType));
  // Reports what is left as good output; the report completes the work order unless rework is still held.
  t.on("complete_work_order", announced_by_id("id", complete_work_order, "wo.completed", kEntityType));
  t.on("cancel_work_order", announced_by_id("id", cancel_work_order, "wo.cancelled", kEntityType));
  t.on("update_work_order", [](AppState* state, const Args& a) -> Json {
    std::string id = a.text("id");
    // Both the id and the record are decoded before the lock. Unlike the lifecycle commands around
    // it, an update dispatches no webhook from here.
    UpdateWorkOrder in = read_update(a);
    DbLock db(*state);
    update_work_order(db.conn(), id, in);
    return nullptr;
  });

  t.on("list_work_orders", [](AppState* state, const Args& a) -> Json {
    auto search = a.opt_text("search");
    auto status_filter = a.opt_text("statusFilter");
    DbLock db(*state);
    return json_array(list_work_orders(db.conn(), search, status_filter), to_json);
  });
  t.on("list_work_orders_for_gantt", [](AppState* state, const Args&) -> Json {
    DbLock db(*state);
    return json_array(list_work_orders_for_gantt(db.conn()), to_json);
  });

  t.on("add_wo_operation", adding_routing_operation("struct AddOperation", "wo_id", add_wo_operation));
  t.on("remove_wo_operation", by_id("operationId", remove_wo_operation));
  t.on("start_wo_operation", by_id("operationId", start_wo_operation));
  // Completing an operation and recording labour share one handler body and differ in the function
  // run and in the argument name, "actualHours" against "hours". Both functions must keep the
  // signature that on_operation_hours expects.
  t.on("complete_wo_operation", on_operation_hours("actualHours", complete_wo_operation));
  t.on("record_wo_labor", on_operation_hours("hours", record_wo_labor));
  t.on("get_wo_operations", rows_by_id("woId", load_wo_operations, to_json));
}

// The commands are registered by constructing this object at start-up, so it must stay even though
// nothing reads it.
const CommandRegistration register_work_orders_registered(register_work_orders);

}  // namespace
}  // namespace plixa
