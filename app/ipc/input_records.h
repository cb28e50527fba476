// The `input` records of the business commands, read from JSON the one way both the page's commands and the
// chain steps read them. Each reader throws RecordError with the decoder's text ("missing field `name`",
// "invalid type: ..., expected ..."); the caller decides how that text is framed.
#pragma once
#include "app/ipc/args.h"
#include "core/master_data/customers.h"
#include "core/inventory/stock_movements.h"
#include "core/master_data/parts.h"
#include "core/purchasing/purchase_orders.h"
#include "core/sales/quotes.h"
#include "core/sales/sales_orders.h"
#include "core/master_data/vendors.h"
#include "core/production/work_orders.h"

namespace plixa {

CreateCustomer read_create_customer(const RecordReader& r);
CreateVendor read_create_vendor(const RecordReader& r);
CreatePart read_create_part(const RecordReader& r);
CreateQuote read_create_quote(const RecordReader& r);
CreateSalesOrder read_create_sales_order(const RecordReader& r);
LineItemInput read_line_item(const RecordReader& r);
purchasing::CreateNativePo read_create_native_po(const RecordReader& r);
CreateWorkOrder read_create_work_order(const RecordReader& r);
CreateAdjustment read_create_adjustment(const RecordReader& r);

}  // namespace plixa
