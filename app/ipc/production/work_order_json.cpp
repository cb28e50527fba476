/*
 * Builds the JSON object for one routing operation of a work order. The work order detail and
 * get_wo_operations both answer with it, so a changed key shows in both.
 */
#include "app/ipc/production/work_order_json.h"

namespace plixa {

Json wo_operation_json(const WorkOrderOperation& op) {
  return Json{{"id", op.id},
              {"operation_name", op.operation_name},
              {"work_center", op.work_center},
              {"estimated_hours", op.estimated_hours},
              {"actual_hours", op.actual_hours},
              {"labor_rate", op.labor_rate},
              {"status", op.status},
              {"sort_order", op.sort_order},
              {"started_at", opt_json(op.started_at)},
              {"completed_at", opt_json(op.completed_at)}};
}

}  // namespace plixa
