// The `input` record of create_adjustment, read from JSON the one way both the page's command and the chain
// step read it. The reader throws RecordError with the decoder's text; the caller decides how it is framed.
#pragma once
#include "app/ipc/args.h"
#include "core/inventory/stock_movements.h"

namespace plixa {

CreateAdjustment read_create_adjustment(const RecordReader& r);

}  // namespace plixa
