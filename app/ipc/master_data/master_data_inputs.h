// The `input` records of the master data's create commands, read from JSON the one way both the page's
// commands and the chain steps read them. Each reader throws RecordError with the decoder's text ("missing field
// `name`", "invalid type: ..., expected ..."); the caller decides how that text is framed.
#pragma once
#include "app/ipc/args.h"
#include "core/master_data/customers.h"
#include "core/master_data/parts.h"
#include "core/master_data/vendors.h"

namespace plixa {

CreateCustomer read_create_customer(const RecordReader& r);
CreateVendor read_create_vendor(const RecordReader& r);
CreatePart read_create_part(const RecordReader& r);

}  // namespace plixa
