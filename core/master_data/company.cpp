/*
 * Reads and changes the single company row and records its changes in the audit log. A read maps
 * columns by position into a profile and insists on a value in the three that may not be null. A
 * partial update first refuses forbidden clearings, then binds a sent flag and a value per field
 * to one fixed UPDATE. Both writers hold a savepoint over the change and its audit row, so an
 * exception before the commit leaves neither behind.
 */
#include "core/master_data/company.h"

#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>

#include "core/access/audit.h"
#include "core/platform/savepoint.h"
#include "core/util/error.h"

namespace plixa {

namespace {

// Must stay equal to the id = 1 written into the SQL below, or audit rows would point at another
// entity.
constexpr const char* kCompanyId = "1";

// A null name gives "Invalid column type Null at index: 0, name: name". The index serves only this
// message, so it must match the column passed in.
std::string required_text(const SQLite::Column& c, int index) {
  if (c.isNull()) throw Error(fmt::format("Invalid column type Null at index: {}, name: {}", index, c.getName()));
  return c.getString();
}

// An unsent field passes, and so does an empty text, which is still a value; only a sent null is
// refused.
void refuse_clearing(const TextEdit& edit, const char* message) {
  if (edit.sent && !edit.value) throw Error(message);
}

// Each field is bound as a pair: whether it was sent, then its new value (NULL to clear).
void bind_edit(SQLite::Statement& st, int index, const TextEdit& edit) {
  // Fills two neighbouring parameters, so callers step by two: index 3 puts the flag in ?3 and the
  // value in ?4.
  st.bind(index, edit.sent ? 1 : 0);
  bind_opt(st, index + 1, edit.value);
}

void add_sent(AuditData& data, const char* key, const TextEdit& edit) {
  if (edit.sent) data[key] = audit_value(edit.value);
}

}  // namespace

CompanyProfile get_company(SQLite::Database& db) {
  SQLite::Statement st(db,
                       "SELECT name, address, phone, email, tax_id, default_terms, default_currency, "
                       "onboarding_complete FROM company WHERE id = 1");
  if (!st.executeStep()) throw Error(kNoRows);
  CompanyProfile p;
  p.name = required_text(st.getColumn(0), 0);
  p.address = opt_column(st.getColumn(1));
  p.phone = opt_column(st.getColumn(2));
  p.email = opt_column(st.getColumn(3));
  p.tax_id = opt_column(st.getColumn(4));
  p.default_terms = required_text(st.getColumn(5), 5);
  p.default_currency = required_text(st.getColumn(6), 6);
  p.onboarding_complete = st.getColumn(7).getInt() != 0;
  return p;
}

void update_company(SQLite::Database& db, const UpdateCompany& input, const std::optional<std::string>& user_id) {
  refuse_clearing(input.name, "Company name cannot be cleared");
  refuse_clearing(input.default_terms, "Default payment terms cannot be cleared");
  refuse_clearing(input.default_currency, "Default currency cannot be cleared");

  SavepointGuard sp(db);
  SQLite::Statement st(db,
                       "UPDATE company SET "
                       "name = CASE WHEN ?1 THEN ?2 ELSE name END, "
                       "address = CASE WHEN ?3 THEN ?4 ELSE address END, "
                       "phone = CASE WHEN ?5 THEN ?6 ELSE phone END, "
                       "email = CASE WHEN ?7 THEN ?8 ELSE email END, "
                       "tax_id = CASE WHEN ?9 THEN ?10 ELSE tax_id END, "
                       "default_terms = CASE WHEN ?11 THEN ?12 ELSE default_terms END, "
                       "default_currency = CASE WHEN ?13 THEN ?14 ELSE default_currency END, "
                       "updated_at = datetime('now') WHERE id = 1");
  bind_edit(st, 1, input.name);
  bind_edit(st, 3, input.address);
  bind_edit(st, 5, input.phone);
  bind_edit(st, 7, input.email);
  bind_edit(st, 9, input.tax_id);
  bind_edit(st, 11, input.default_terms);
  bind_edit(st, 13, input.default_currency);
  // The UPDATE matches the row even when no field was sent, so that case still moves updated_at
  // and is audited with an empty object. Zero means the row is missing.
  if (st.exec() > 0) {
    AuditData data = AuditData::object();
    add_sent(data, "address", input.address);
    add_sent(data, "default_currency", input.default_currency);
    add_sent(data, "default_terms", input.default_terms);
    add_sent(data, "email", input.email);
    add_sent(data, "name", input.name);
    add_sent(data, "phone", input.phone);
    add_sent(data, "tax_id", input.tax_id);
    record_audit(db, "update", "company", kCompanyId, audit_text(data), user_id);
  }
  sp.commit();
}

void complete_onboarding(SQLite::Database& db, const std::optional<std::string>& user_id) {
  SavepointGuard sp(db);
  // The condition tests only the id, so a repeated call counts one changed row again and is
  // audited again.
  int changed = db.exec("UPDATE company SET onboarding_complete = 1, updated_at = datetime('now') WHERE id = 1");
  if (changed > 0)
    record_audit(db, "update", "company", kCompanyId, audit_text(AuditData{{"onboarding_complete", true}}), user_id);
  sp.commit();
}

}  // namespace plixa
