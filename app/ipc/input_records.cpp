/*
 * Turns JSON records into the typed inputs of the business commands, field by field. Required
 * fields go through text or number and optional ones through the opt_ readers, so the choice of
 * reader decides whether a field is mandatory. Inputs with lines put their array through one
 * shared check, then read each item as a record of its own. The first bad field ends the read, and
 * no partly filled input reaches the caller.
 */
#include "app/ipc/input_records.h"

#include <fmt/format.h>

#include <cstdint>
#include <limits>

namespace plixa {

namespace {

constexpr int64_t kI32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kI32Max = std::numeric_limits<int32_t>::max();

// A required array member whose items are records.
const Json& required_sequence(const RecordReader& r, const char* field) {
  // A field sent as null counts as present, so it gets the wrong-type message instead of the
  // missing-field one. An empty array passes both tests.
  if (!r.present(field)) throw RecordError(missing_field(field));
  const Json& v = r.raw(field);
  if (!v.is_array()) throw RecordError(invalid_type(v, "a sequence"));
  return v;
}

std::vector<LineItemInput> read_line_items(const RecordReader& r) {
  std::vector<LineItemInput> out;
  for (const Json& item : required_sequence(r, "lines"))
    out.push_back(read_line_item(RecordReader(item, "struct LineItemInput")));
  return out;
}

// Not sent: the customer's default rate; sent as null: "No tax"; a text: that rate.
DocumentTaxRate read_tax_rate(const RecordReader& r) {
  // Presence has to be asked first: opt_text gives an empty result for null, which alone could not
  // be told from a field left out.
  if (!r.present("tax_rate_id")) return DocumentTaxRate::customer_default();
  auto id = r.opt_text("tax_rate_id");
  return id ? DocumentTaxRate::rate(*id) : DocumentTaxRate::none();
}

}  // namespace

CreateCustomer read_create_customer(const RecordReader& r) {
  CreateCustomer c;
  c.name = r.text("name");
  c.email = r.opt_text("email");
  c.phone = r.opt_text("phone");
  c.address = r.opt_text("address");
  c.terms = r.opt_text("terms");
  c.credit_limit = r.opt_number("credit_limit");
  c.default_tax_rate_id = r.opt_text("default_tax_rate_id");
  return c;
}

CreateVendor read_create_vendor(const RecordReader& r) {
  CreateVendor v;
  v.name = r.text("name");
  v.email = r.opt_text("email");
  v.phone = r.opt_text("phone");
  v.address = r.opt_text("address");
  v.terms = r.opt_text("terms");
  // The value must fit 32 bits: 2147483647 is accepted, 2147483648 is refused.
  v.lead_time_days = r.opt_whole("lead_time_days", "i32", kI32Min, kI32Max);
  return v;
}

// No field is required here, so an empty object is a valid part input.
CreatePart read_create_part(const RecordReader& r) {
  CreatePart p;
  p.description = r.opt_text("description");
  p.category = r.opt_text("category");
  p.uom = r.opt_text("uom");
  p.avg_cost = r.opt_number("avg_cost");
  p.list_price = r.opt_number("list_price");
  p.qoh = r.opt_number("qoh");
  p.reorder_point = r.opt_number("reorder_point");
  p.preferred_vendor_id = r.opt_text("preferred_vendor_id");
  p.barcode = r.opt_text("barcode");
  return p;
}

LineItemInput read_line_item(const RecordReader& r) {
  return LineItemInput{r.opt_text("part_id"), r.opt_text("description"), r.number("qty"), r.number("unit_price")};
}

CreateQuote read_create_quote(const RecordReader& r) {
  // Braced values are evaluated left to right, so a quote lacking both customer_id and lines is
  // reported for customer_id.
  return CreateQuote{r.text("customer_id"), r.opt_text("expiration_date"), r.opt_text("notes"), read_tax_rate(r),
                     read_line_items(r)};
}

CreateSalesOrder read_create_sales_order(const RecordReader& r) {
  return CreateSalesOrder{r.text("customer_id"), r.opt_text("notes"), read_tax_rate(r), read_line_items(r)};
}

purchasing::CreateNativePo read_create_native_po(const RecordReader& r) {
  // The header fields are read before the lines, so their faults are reported first. The last
  // member of each line is not taken from the JSON and starts empty.
  purchasing::CreateNativePo po{r.text("vendor_id"), r.opt_text("expected_date"), r.opt_text("notes"), {}};
  for (const Json& item : required_sequence(r, "lines")) {
    RecordReader l(item, "struct NativePoLineInput");
    po.lines.push_back(purchasing::NativePoLineInput{l.opt_text("part_id"), l.opt_text("description"),
                                                     l.number("qty_ordered"), l.number("unit_cost"), std::nullopt});
  }
  return po;
}

CreateWorkOrder read_create_work_order(const RecordReader& r) {
  return CreateWorkOrder{r.text("bom_id"), r.number("qty_to_produce"), r.opt_text("notes")};
}

CreateAdjustment read_create_adjustment(const RecordReader& r) {
  return CreateAdjustment{r.text("part_id"), r.text("adj_type"), r.number("qty_delta"), r.opt_text("reason"),
                          r.opt_text("reference")};
}

}  // namespace plixa
