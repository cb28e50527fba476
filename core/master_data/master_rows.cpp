/*
 * Holds the non-template helpers shared by master-data operations: contact text checks,
 * deactivation with its audit row, and the audit data's text form.
 */
#include "core/master_data/master_rows.h"

#include "core/access/audit.h"
#include "core/platform/savepoint.h"
#include "core/util/error.h"
#include "core/util/input_checks.h"
#include "core/util/json.h"
#include "core/util/json_writer.h"

namespace plixa {

void check_party_texts(const std::optional<std::string>& email, const std::optional<std::string>& phone,
                       const std::optional<std::string>& address, const std::optional<std::string>& terms) {
  check_optional_text("Email", email);
  check_optional_text("Phone", phone);
  check_optional_text("Address", address);
  check_optional_text("Terms", terms);
}

void deactivate_record(SQLite::Database& db, const char* deactivate_sql, const char* entity_type, const std::string& id,
                       const char* not_found, const std::optional<std::string>& user_id) {
  // The update and its audit row share this savepoint; an unknown id or a failing audit write
  // leaves before the commit, so neither change stays.
  SavepointGuard sp(db);
  SQLite::Statement st(db, deactivate_sql);
  st.bind(1, id);
  if (st.exec() == 0) throw Error(not_found);
  record_audit(db, "delete", entity_type, id, std::nullopt, user_id);
  sp.commit();
}

// nlohmann::json keeps object keys sorted, so callers may list them in any order.
std::string audit_text(const AuditData& data) { return dump_json(data); }

}  // namespace plixa
