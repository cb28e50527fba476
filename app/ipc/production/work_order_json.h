// JSON of the work-order records that more than one handler file answers with.
#pragma once
#include "core/production/wo_operations.h"
#include "core/util/json.h"

namespace plixa {

Json wo_operation_json(const WorkOrderOperation& op);

}  // namespace plixa
