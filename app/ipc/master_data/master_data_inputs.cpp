/*
 * Copies the create records into the core's structs one field at a time, without touching the
 * database or applying defaults. Fields are read top to bottom, so when several are bad the first
 * one listed is the one reported.
 */
#include "app/ipc/master_data/master_data_inputs.h"

#include <cstdint>
#include <limits>

namespace plixa {

CreateCustomer read_create_customer(const RecordReader& r) {
  CreateCustomer c;
  c.name = r.text("name");
  c.email = r.opt_text("email");
  c.phone = r.opt_text("phone");
  c.address = r.opt_text("address");
  c.terms = r.opt_text("terms");
  c.credit_limit = r.opt_number("credit_limit");
  // A plain optional, not an edit: a new customer has no stored rate to keep.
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
  v.lead_time_days =
      r.opt_whole("lead_time_days", "i32", std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
  return v;
}

// No field is required, so an empty record gives a part with everything unset.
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

}  // namespace plixa
