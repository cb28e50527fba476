/*
 * Builds a CreateWorkOrder from a JSON record, with notes optional.
 */
#include "app/ipc/production/production_inputs.h"

namespace plixa {

CreateWorkOrder read_create_work_order(const RecordReader& r) {
  return CreateWorkOrder{r.text("bom_id"), r.number("qty_to_produce"), r.opt_text("notes")};
}

}  // namespace plixa
