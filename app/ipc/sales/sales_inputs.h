// The `input` records of the sales documents' create commands, read from JSON the one way both the page's
// commands and the chain steps read them. Each reader throws RecordError with the decoder's text; the caller
// decides how that text is framed.
#pragma once
#include "app/ipc/args.h"
#include "core/sales/quotes.h"
#include "core/sales/sales_orders.h"

namespace plixa {

CreateQuote read_create_quote(const RecordReader& r);
CreateSalesOrder read_create_sales_order(const RecordReader& r);
LineItemInput read_line_item(const RecordReader& r);

}  // namespace plixa
