// The `input` record of create_native_po, read from JSON the one way both the page's command and the chain
// step read it. The reader throws RecordError with the decoder's text; the caller decides how it is framed.
#pragma once
#include "app/ipc/args.h"
#include "core/purchasing/purchase_orders.h"

namespace plixa {

purchasing::CreateNativePo read_create_native_po(const RecordReader& r);

}  // namespace plixa
