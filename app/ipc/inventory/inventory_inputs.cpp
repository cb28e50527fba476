/*
 * Reads a stock adjustment whose part, type and quantity are required and whose remaining fields
 * are optional.
 */
#include "app/ipc/inventory/inventory_inputs.h"

namespace plixa {

CreateAdjustment read_create_adjustment(const RecordReader& r) {
  return CreateAdjustment{r.text("part_id"), r.text("adj_type"), r.number("qty_delta"), r.opt_text("reason"),
                          r.opt_text("reference")};
}

}  // namespace plixa
