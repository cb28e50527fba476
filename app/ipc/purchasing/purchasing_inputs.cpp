/*
 * Reads a purchase order and its lines from JSON; an error in any line throws, so no partial order
 * is returned.
 */
#include "app/ipc/purchasing/purchasing_inputs.h"

namespace plixa {

purchasing::CreateNativePo read_create_native_po(const RecordReader& r) {
  purchasing::CreateNativePo po{r.text("vendor_id"), r.opt_text("expected_date"), r.opt_text("notes"), {}};
  for (const Json& item : r.sequence("lines")) {
    RecordReader l(item, "struct NativePoLineInput");
    // The last member has no JSON key here, so it is left empty.
    po.lines.push_back(purchasing::NativePoLineInput{l.opt_text("part_id"), l.opt_text("description"),
                                                     l.number("qty_ordered"), l.number("unit_cost"), std::nullopt});
  }
  return po;
}

}  // namespace plixa
