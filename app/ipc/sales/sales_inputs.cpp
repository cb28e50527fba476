/*
 * Decodes the create inputs of quotes and orders through the same tax-rate and line helpers, so
 * the same JSON fields mean the same on either document.
 */
#include "app/ipc/sales/sales_inputs.h"

namespace plixa {

namespace {

std::vector<LineItemInput> read_line_items(const RecordReader& r) {
  std::vector<LineItemInput> out;
  // An empty array gives an empty list, not an error; a bad item ends the whole read.
  for (const Json& item : r.sequence("lines"))
    out.push_back(read_line_item(RecordReader(item, "struct LineItemInput")));
  return out;
}

// Not sent: the customer's default rate; sent as null: "No tax"; a text: that rate.
DocumentTaxRate read_tax_rate(const RecordReader& r) {
  if (!r.present("tax_rate_id")) return DocumentTaxRate::customer_default();
  auto id = r.opt_text("tax_rate_id");
  return id ? DocumentTaxRate::rate(*id) : DocumentTaxRate::none();
}

}  // namespace

LineItemInput read_line_item(const RecordReader& r) {
  return LineItemInput{r.opt_text("part_id"), r.opt_text("description"), r.number("qty"), r.number("unit_price")};
}

CreateQuote read_create_quote(const RecordReader& r) {
  // The initializers run left to right, so a bad customer_id is reported before a bad line.
  return CreateQuote{r.text("customer_id"), r.opt_text("expiration_date"), r.opt_text("notes"), read_tax_rate(r),
                     read_line_items(r)};
}

CreateSalesOrder read_create_sales_order(const RecordReader& r) {
  return CreateSalesOrder{r.text("customer_id"), r.opt_text("notes"), read_tax_rate(r), read_line_items(r)};
}

}  // namespace plixa
