/*
 * Creates, changes, deactivates and lists vendors. Creating and updating check the input first and
 * then write the vendor row and its audit row inside one savepoint, so both are kept or both
 * undone. Creation is split into a check and a write for callers that bring their own number; the
 * write half neither checks the input nor opens a savepoint, so both are up to its caller.
 * Deactivation and listing pass vendor SQL to helpers shared through master_rows.h.
 */
#include "core/master_data/vendors.h"

#include <SQLiteCpp/Statement.h>

#include "core/access/audit.h"
#include "core/master_data/master_rows.h"
#include "core/platform/numbers.h"
#include "core/platform/savepoint.h"
#include "core/platform/statement_cache.h"
#include "core/util/error.h"
#include "core/util/ids.h"
#include "core/util/input_checks.h"

namespace plixa {

namespace {
// An absent value and 0 pass, -1 throws. Only the lower bound is tested here.
void check_lead_time(const std::optional<int64_t>& days) {
  if (days && *days < 0) throw Error("Lead time cannot be negative");
}
}  // namespace

VendorCreated create_vendor(SQLite::Database& db, const CreateVendor& input,
                            const std::optional<std::string>& user_id) {
  check_new_vendor(input);
  SavepointGuard sp(db);
  // The number is taken inside the savepoint and before the insert, so an exception from any of
  // these steps undoes the number along with the rows.
  VendorCreated out = write_new_vendor(db, input, next_document_number(db, "vendor"), user_id);
  sp.commit();
  return out;
}

void check_new_vendor(const CreateVendor& input) {
  check_required_name("Vendor name", input.name);
  check_party_texts(input.email, input.phone, input.address, input.terms);
  check_lead_time(input.lead_time_days);
}

VendorCreated write_new_vendor(SQLite::Database& db, const CreateVendor& input, const std::string& number,
                               const std::optional<std::string>& user_id) {
  VendorCreated out{new_uuid_v4(), number};
  auto st = cached_statement(db,
                             "INSERT INTO vendors (id, vendor_code, name, email, "
                             "phone, address, terms, lead_time_days) "
                             "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
  bind_new_party(*st, out.id, out.vendor_code, input);
  // Only ?8 is bound here; ?1 to ?7 must already be filled by bind_new_party in the column order
  // of the INSERT.
  bind_opt(*st, 8, input.lead_time_days);
  st->exec();
  AuditData data = {{"address", audit_value(input.address)},
                    {"email", audit_value(input.email)},
                    {"lead_time_days", audit_value(input.lead_time_days)},
                    {"name", input.name},
                    {"phone", audit_value(input.phone)},
                    {"terms", audit_value(input.terms)},
                    {"vendor_code", out.vendor_code}};
  record_audit(db, "create", "vendor", out.id, audit_text(data), user_id);
  return out;
}

void update_vendor(SQLite::Database& db, const UpdateVendor& input, const std::optional<std::string>& user_id) {
  // Only a name that was sent is checked, since an absent one leaves the stored name alone.
  if (input.name) check_required_name("Vendor name", *input.name);
  check_party_texts(input.email, input.phone, input.address, input.terms);
  check_lead_time(input.lead_time_days);
  SavepointGuard sp(db);
  // An absent field binds NULL, and COALESCE then picks the stored value: with 10 stored, sending
  // no lead time leaves 10 and sending 14 gives 14. A field therefore cannot be set back to NULL
  // through this call.
  SQLite::Statement st(db,
                       "UPDATE vendors SET name = COALESCE(?2, name), email = "
                       "COALESCE(?3, email), "
                       "phone = COALESCE(?4, phone), address = COALESCE(?5, "
                       "address), terms = COALESCE(?6, terms), "
                       "lead_time_days = COALESCE(?7, lead_time_days), "
                       "updated_at = datetime('now') WHERE id = ?1");
  st.bind(1, input.id);
  bind_opt(st, 2, input.name);
  bind_opt(st, 3, input.email);
  bind_opt(st, 4, input.phone);
  bind_opt(st, 5, input.address);
  bind_opt(st, 6, input.terms);
  bind_opt(st, 7, input.lead_time_days);
  // exec returns the number of rows the UPDATE matched, even if their values stay the same, so 0
  // means the id does not exist. The throw comes before the audit row is written.
  if (st.exec() == 0) throw Error("Vendor not found");
  // Records what the caller sent, not the resulting row: null means the field was left as it was.
  AuditData data = {{"address", audit_value(input.address)},
                    {"email", audit_value(input.email)},
                    {"lead_time_days", audit_value(input.lead_time_days)},
                    {"name", audit_value(input.name)},
                    {"phone", audit_value(input.phone)},
                    {"terms", audit_value(input.terms)}};
  record_audit(db, "update", "vendor", input.id, audit_text(data), user_id);
  sp.commit();
}

void delete_vendor(SQLite::Database& db, const std::string& id, const std::optional<std::string>& user_id) {
  // The UPDATE has no condition on is_active, so a vendor that is already inactive matches again
  // and gives no error.
  deactivate_record(db,
                    "UPDATE vendors SET is_active = 0, updated_at = "
                    "datetime('now') WHERE id = ?1",
                    "vendor", id, "Vendor not found", user_id);
}

// The base query ends in WHERE 1=1 so that further conditions can be added with AND. Both LIKEs
// read ?1, so one bind serves name and code, and a % or _ in the search text acts as a wildcard.
std::vector<VendorListItem> list_vendors(SQLite::Database& db, const std::optional<std::string>& search,
                                         bool include_inactive) {
  // Fixed pieces only; the search text travels as the bound parameter.
  return list_parties<VendorListItem>(db,
                                      "SELECT id, vendor_code, name, email, phone, terms, is_active FROM "
                                      "vendors WHERE 1=1",
                                      " AND (name LIKE '%' || ?1 || '%' OR vendor_code LIKE '%' || ?1 || '%')", search,
                                      include_inactive, &VendorListItem::vendor_code);
}

}  // namespace plixa
