// Customer and vendor detail panels: the stored record with its contacts, and the activity figures.
#include "app/ipc/dispatcher.h"
#include "core/master_data/customer_activity.h"
#include "core/master_data/vendor_activity.h"

namespace plixa {
namespace {

// Shared by the customer and the vendor detail, so a field added here shows up in both panels. No
// contacts gives an empty array.
Json to_json(const std::vector<Contact>& contacts) {
  Json out = Json::array();
  for (const auto& c : contacts)
    out.push_back(Json{{"id", c.id},
                       {"first_name", c.first_name},
                       {"last_name", opt_json(c.last_name)},
                       {"email", opt_json(c.email)},
                       {"phone", opt_json(c.phone)},
                       {"title", opt_json(c.title)},
                       {"is_primary", c.is_primary}});
  return out;
}

// credit_limit may be unset and goes through opt_json, which keeps no limit apart from a limit of
// 0; credit_balance is a plain figure.
Json to_json(const CustomerDetail& c) {
  return Json{{"id", c.id},
              {"customer_number", c.customer_number},
              {"name", c.name},
              {"email", opt_json(c.email)},
              {"phone", opt_json(c.phone)},
              {"address", opt_json(c.address)},
              {"terms", opt_json(c.terms)},
              {"credit_limit", opt_json(c.credit_limit)},
              {"credit_balance", c.credit_balance},
              {"is_active", c.is_active},
              {"created_at", c.created_at},
              {"contacts", to_json(c.contacts)}};
}

// The orders and invoices are listed beside the summary figures, which come from the core and are
// not derived from those rows here. Changing what the lists hold therefore leaves the totals as
// they are.
Json to_json(const CustomerActivity& a) {
  Json orders = Json::array(), invoices = Json::array();
  for (const auto& o : a.orders)
    orders.push_back(Json{{"id", o.id},
                          {"order_number", o.order_number},
                          {"status", o.status},
                          {"total", o.total},
                          {"created_at", o.created_at}});
  for (const auto& i : a.invoices)
    invoices.push_back(Json{{"id", i.id},
                            {"invoice_number", i.invoice_number},
                            {"status", i.status},
                            {"total", i.total},
                            {"balance_due", i.balance_due},
                            {"due_date", opt_json(i.due_date)},
                            {"created_at", i.created_at}});
  // The last order date and the average days to pay are optional, as a customer may have no order
  // or payment to take them from.
  return Json{{"total_revenue", a.total_revenue},
              {"outstanding_ar", a.outstanding_ar},
              {"open_order_count", a.open_order_count},
              {"last_order_date", opt_json(a.last_order_date)},
              {"ytd_sales", a.ytd_sales},
              {"last_year_sales", a.last_year_sales},
              {"avg_pay_days", opt_json(a.avg_pay_days)},
              {"orders", orders},
              {"invoices", invoices}};
}

// Parallel to the customer's detail, with an optional lead time where that one has its credit
// fields.
Json to_json(const VendorDetail& v) {
  return Json{{"id", v.id},
              {"vendor_code", v.vendor_code},
              {"name", v.name},
              {"email", opt_json(v.email)},
              {"phone", opt_json(v.phone)},
              {"address", opt_json(v.address)},
              {"terms", opt_json(v.terms)},
              {"lead_time_days", opt_json(v.lead_time_days)},
              {"is_active", v.is_active},
              {"created_at", v.created_at},
              {"contacts", to_json(v.contacts)}};
}

// Figures only: unlike the customer's activity, no purchase orders are listed.
Json to_json(const VendorActivity& a) {
  return Json{{"ytd_spend", a.ytd_spend},
              {"last_year_spend", a.last_year_spend},
              {"total_po_count", a.total_po_count},
              {"avg_lead_days", opt_json(a.avg_lead_days)},
              {"last_po_date", opt_json(a.last_po_date)}};
}

// A read of one record by the id under `key`.
template <typename Result>
Handler reading(const char* key, Result (*read)(SQLite::Database&, const std::string&)) {
  // Captures two pointers by value. The key's characters are not copied, so it must outlive the
  // handler, as the string literals passed below do.
  return [key, read](AppState* state, const Args& a) -> Json {
    auto id = a.text(key);
    DbLock db(*state);
    // The overload of to_json is picked by Result when the template is instantiated. Those
    // overloads sit in the unnamed namespace, where argument-dependent lookup does not reach, so
    // each must be declared above this template.
    return to_json(read(db.conn(), id));
  };
}

void register_activity(CommandTable& t) {
  // The argument names differ by command: the detail reads take id, the activity reads customerId
  // or vendorId. A page that sends id for an activity would be missing its argument.
  t.on("get_customer_detail", reading("id", get_customer_detail));
  t.on("get_customer_activity", reading("customerId", get_customer_activity));
  t.on("get_vendor_detail", reading("id", get_vendor_detail));
  t.on("get_vendor_activity", reading("vendorId", get_vendor_activity));
}

const CommandRegistration register_activity_registered(register_activity);

}  // namespace
}  // namespace plixa
