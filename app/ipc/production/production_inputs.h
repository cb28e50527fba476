// The `input` record of create_work_order_from_bom, read from JSON the one way both the page's command and the
// chain step read it. The reader throws RecordError with the decoder's text; the caller decides how it is framed.
#pragma once
#include "app/ipc/args.h"
#include "core/production/work_orders.h"

namespace plixa {

CreateWorkOrder read_create_work_order(const RecordReader& r);

}  // namespace plixa
