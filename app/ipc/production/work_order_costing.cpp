// Commands that read what a work order needs and costs: its pick list, its detail with routing and job cost,
// and the job cost alone. Nothing here writes.
#include "app/ipc/dispatcher.h"
#include "app/ipc/handler_kit.h"
#include "app/ipc/production/work_order_json.h"
#include "core/production/wo_job_cost.h"
#include "core/production/wo_pick_list.h"
#include "core/production/work_order_detail.h"

namespace plixa {
namespace {

// The quantities are copied as get_wo_pick_list computed them; shortfall is not derived again here
// from qty_required and qoh.
Json to_json(const PickListLine& l) {
  return Json{{"component_part_id", l.component_part_id},
              {"part_number", l.part_number},
              {"description", opt_json(l.description)},
              {"qty_required", l.qty_required},
              {"qoh", l.qoh},
              {"shortfall", l.shortfall}};
}

// Used both for get_wo_job_cost and for the job_cost member of the work order detail, so a key
// changed here changes both replies.
Json to_json(const JobCost& c) {
  return Json{{"material_cost", c.material_cost},
              {"labor_cost", c.labor_cost},
              {"overhead_cost", c.overhead_cost},
              {"total_cost", c.total_cost},
              {"cost_per_unit", c.cost_per_unit}};
}

Json to_json(const WorkOrderDetail& d) {
  Json operations = Json::array();
  // Goes through the shared wo_operation_json, which keeps an operation in the detail identical to
  // one from get_wo_operations.
  for (const WorkOrderOperation& op : d.operations) operations.push_back(wo_operation_json(op));
  // job_cost is an object when the detail carries a cost and null otherwise. The key itself is
  // always there, so a reader tests for null and not for a missing key.
  return Json{{"id", d.id},
              {"wo_number", d.wo_number},
              {"bom_id", d.bom_id},
              {"bom_name", d.bom_name},
              {"output_part_id", d.output_part_id},
              {"output_part_number", d.output_part_number},
              {"qty_to_produce", d.qty_to_produce},
              {"status", d.status},
              {"notes", opt_json(d.notes)},
              {"started_at", opt_json(d.started_at)},
              {"completed_at", opt_json(d.completed_at)},
              {"created_at", d.created_at},
              {"scheduled_start", opt_json(d.scheduled_start)},
              {"scheduled_end", opt_json(d.scheduled_end)},
              {"due_date", opt_json(d.due_date)},
              {"priority", d.priority},
              {"work_center", d.work_center},
              {"operations", std::move(operations)},
              {"job_cost", d.job_cost ? to_json(*d.job_cost) : Json(nullptr)}};
}

void register_work_order_costing(CommandTable& t) {
  t.on("get_wo_pick_list", [](AppState* state, const Args& a) -> Json {
    std::string id = a.text("id");
    DbLock db(*state);
    return json_array(get_wo_pick_list(db.conn(), id), to_json);
  });
  // This command takes the work order as "id", while the job cost below takes it as "woId". These
  // names are part of the call, so making them uniform would break existing callers.
  t.on("get_work_order_detail", by_id("id", load_work_order_detail, to_json));
  t.on("get_wo_job_cost", by_id("woId", compute_job_cost, to_json));
}

// Registers the commands during static initialisation; nothing else refers to
// register_work_order_costing.
const CommandRegistration register_work_order_costing_registered(register_work_order_costing);

}  // namespace
}  // namespace plixa
