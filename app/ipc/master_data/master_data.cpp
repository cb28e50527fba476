// Master data commands: company profile and onboarding, customers, vendors,
// contacts.
#include <cstdint>
#include <limits>

#include "app/ipc/dispatcher.h"
#include "app/ipc/handler_kit.h"
#include "app/ipc/master_data/master_data_inputs.h"
#include "core/master_data/company.h"
#include "core/master_data/contacts.h"
#include "core/master_data/customers.h"
#include "core/master_data/vendors.h"

namespace plixa {
namespace {

// The int32 limits widened to int64_t, for opt_whole to compare a lead time against.
constexpr int64_t kI32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kI32Max = std::numeric_limits<int32_t>::max();

// Absent keeps, null clears, a text sets.
TextEdit read_edit(const RecordReader& r, const char* field) {
  // Presence has to be asked first, because opt_text gives an empty optional for an absent field
  // and for a null one. For phone, a record without it keeps the stored value, null clears it, and
  // "555" sets it.
  if (!r.present(field)) return TextEdit::keep();
  auto v = r.opt_text(field);
  return v ? TextEdit::set(*v) : TextEdit::clear();
}

// The default terms and currency are plain values, while the address, phone, email and tax id may
// be null.
Json to_json(const CompanyProfile& p) {
  return Json{{"name", p.name},
              {"address", opt_json(p.address)},
              {"phone", opt_json(p.phone)},
              {"email", opt_json(p.email)},
              {"tax_id", opt_json(p.tax_id)},
              {"default_terms", p.default_terms},
              {"default_currency", p.default_currency},
              {"onboarding_complete", p.onboarding_complete}};
}

// A list row is narrower than the customer's detail: the address, credit figures and contacts are
// left to that command.
Json to_json(const std::vector<CustomerListItem>& rows) {
  Json out = Json::array();
  for (const auto& c : rows)
    out.push_back(Json{{"id", c.id},
                       {"customer_number", c.customer_number},
                       {"name", c.name},
                       {"email", opt_json(c.email)},
                       {"phone", opt_json(c.phone)},
                       {"terms", opt_json(c.terms)},
                       {"is_active", c.is_active}});
  return out;
}

// The same shape as a customer row, except that the number is called vendor_code.
Json to_json(const std::vector<VendorListItem>& rows) {
  Json out = Json::array();
  for (const auto& v : rows)
    out.push_back(Json{{"id", v.id},
                       {"vendor_code", v.vendor_code},
                       {"name", v.name},
                       {"email", opt_json(v.email)},
                       {"phone", opt_json(v.phone)},
                       {"terms", opt_json(v.terms)},
                       {"is_active", v.is_active}});
  return out;
}

// A list command: `search`, then `includeInactive` (absent or null is false).
template <typename List>
Handler listing(List (*list)(SQLite::Database&, const std::optional<std::string>&, bool)) {
  // List is deduced from the function passed in, and its type then picks the to_json overload.
  // Both overloads must therefore stay above this template, since they live in the unnamed
  // namespace and would not be found later.
  return [list](AppState* state, const Args& a) -> Json {
    auto search = a.opt_text("search");
    bool include_inactive = a.opt_yes_no("includeInactive").value_or(false);
    DbLock db(*state);
    return to_json(list(db.conn(), search, include_inactive));
  };
}

UpdateCompany read_update_company(const RecordReader& r) {
  // The struct is filled by position and all seven members are built from the same type, so two
  // swapped lines would still compile and would, for instance, store the phone as the address.
  // Keep this order equal to the declaration's.
  return UpdateCompany{
      read_edit(r, "name"),   read_edit(r, "address"),       read_edit(r, "phone"),           read_edit(r, "email"),
      read_edit(r, "tax_id"), read_edit(r, "default_terms"), read_edit(r, "default_currency")};
}

// Most fields here are plain optionals, in which absent and null are the same empty value. A null
// email therefore does not reach the core as a request to clear it.
UpdateCustomer read_update_customer(const RecordReader& r) {
  UpdateCustomer c;
  c.id = r.text("id");
  c.name = r.opt_text("name");
  c.email = r.opt_text("email");
  c.phone = r.opt_text("phone");
  c.address = r.opt_text("address");
  c.terms = r.opt_text("terms");
  c.credit_limit = r.opt_number("credit_limit");
  // The exception in this record: null is told apart from absent, so a customer's tax rate can be
  // taken away as well as changed.
  c.default_tax_rate_id = read_edit(r, "default_tax_rate_id");
  return c;
}

UpdateVendor read_update_vendor(const RecordReader& r) {
  UpdateVendor v;
  v.id = r.text("id");
  v.name = r.opt_text("name");
  v.email = r.opt_text("email");
  v.phone = r.opt_text("phone");
  v.address = r.opt_text("address");
  v.terms = r.opt_text("terms");
  // The bounds are the full int32 range, so 3000000000 lies outside them and -1 inside. The "i32"
  // names the type for the reader.
  v.lead_time_days = r.opt_whole("lead_time_days", "i32", kI32Min, kI32Max);
  return v;
}

// Both owner ids are optional, so one reader serves a customer's contact and a vendor's.
CreateContact read_create_contact(const RecordReader& r) {
  CreateContact c;
  c.customer_id = r.opt_text("customer_id");
  c.vendor_id = r.opt_text("vendor_id");
  c.first_name = r.text("first_name");
  c.last_name = r.opt_text("last_name");
  c.email = r.opt_text("email");
  c.phone = r.opt_text("phone");
  c.title = r.opt_text("title");
  // Absent and null both mean not primary, so the core gets a plain bool.
  c.is_primary = r.opt_yes_no("is_primary").value_or(false);
  return c;
}

void register_company(CommandTable& t) {
  t.on("get_company", [](AppState* state, const Args& a) -> Json {
    DbLock db(*state);
    return to_json(get_company(db.conn()));
  });
  t.on("update_company", [](AppState* state, const Args& a) -> Json {
    auto input = a.record("input", "struct UpdateCompany", read_update_company);
    // The user comes from the call and not from a field of the record, and is taken before the
    // lock, like the input.
    auto user = a.caller();
    DbLock db(*state);
    update_company(db.conn(), input, user);
    return nullptr;
  });
  t.on("complete_onboarding", [](AppState* state, const Args& a) -> Json {
    // There is no input to read; the caller is all the core is given.
    auto user = a.caller();
    DbLock db(*state);
    complete_onboarding(db.conn(), user);
    return nullptr;
  });
}

void register_customers(CommandTable& t) {
  t.on("create_customer", [](AppState* state, const Args& a) -> Json {
    auto input = a.record("input", "struct CreateCustomer", read_create_customer);
    auto user = a.caller();
    DbLock db(*state);
    auto created = create_customer(db.conn(), input, user);
    // The record has no field for a customer number, so this reply is where the page learns the
    // one the core gave.
    return Json{{"id", created.id}, {"customer_number", created.customer_number}};
  });
  t.on("update_customer", [](AppState* state, const Args& a) -> Json {
    auto input = a.record("input", "struct UpdateCustomer", read_update_customer);
    auto user = a.caller();
    DbLock db(*state);
    update_customer(db.conn(), input, user);
    return nullptr;
  });
  // The deletes in this file use the by_id variant for core calls that also need the user.
  t.on("delete_customer", by_id_as_caller("id", delete_customer));
  t.on("list_customers", listing(list_customers));
}

void register_vendors(CommandTable& t) {
  t.on("create_vendor", [](AppState* state, const Args& a) -> Json {
    auto input = a.record("input", "struct CreateVendor", read_create_vendor);
    auto user = a.caller();
    DbLock db(*state);
    auto created = create_vendor(db.conn(), input, user);
    // As with customers, the code is not part of the input and comes back with the id.
    return Json{{"id", created.id}, {"vendor_code", created.vendor_code}};
  });
  t.on("update_vendor", [](AppState* state, const Args& a) -> Json {
    auto input = a.record("input", "struct UpdateVendor", read_update_vendor);
    auto user = a.caller();
    DbLock db(*state);
    update_vendor(db.conn(), input, user);
    return nullptr;
  });
  t.on("delete_vendor", by_id_as_caller("id", delete_vendor));
  t.on("list_vendors", listing(list_vendors));
}

void register_contacts(CommandTable& t) {
  t.on("create_contact", [](AppState* state, const Args& a) -> Json {
    auto input = a.record("input", "struct CreateContact", read_create_contact);
    auto user = a.caller();
    DbLock db(*state);
    // The core's result is the whole reply, not an object with an id field as for customers and
    // vendors.
    return create_contact(db.conn(), input, user);
  });
  t.on("delete_contact", by_id_as_caller("id", delete_contact));
}

// Gathers the four groups under the single registration below. A new group has to be called from
// here, or its commands never reach the table.
void register_master_data(CommandTable& t) {
  register_company(t);
  register_customers(t);
  register_vendors(t);
  register_contacts(t);
}

const CommandRegistration register_master_data_registered(register_master_data);

}  // namespace
}  // namespace plixa
