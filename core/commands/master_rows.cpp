/*
 * Shared helpers for record commands: length and content checks on contact texts, strict column
 * readers, a deactivation step and the text form of audit data. The readers return false when the
 * stored type does not fit and then leave the output untouched, so test the result before using
 * the value.
 */
#include "core/commands/master_rows.h"

#include <limits>

#include "core/commands/audit.h"
#include "core/db/savepoint.h"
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

bool read_text(const SQLite::Column& c, std::string& out) {
  // Tested first because SQLite would otherwise convert a number to text without complaint.
  if (!c.isText()) return false;
  out = c.getString();
  return true;
}

bool read_opt_text(const SQLite::Column& c, std::optional<std::string>& out) {
  if (c.isNull()) {
    out.reset();
    return true;
  }
  if (!c.isText()) return false;
  out = c.getString();
  return true;
}

bool read_number(const SQLite::Column& c, double& out) {
  // Integers are accepted because a column may hold a whole amount as 5 instead of 5.0.
  if (!c.isFloat() && !c.isInteger()) return false;
  out = c.getDouble();
  return true;
}

bool read_flag(const SQLite::Column& c, bool& out) {
  if (!c.isInteger()) return false;
  int64_t v = c.getInt64();
  // Values outside 32 bits are refused; within them anything but zero is true, so 2 and -1 both
  // count as set.
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
  out = v != 0;
  return true;
}

bool read_opt_number(const SQLite::Column& c, std::optional<double>& out) {
  if (c.isNull()) {
    out.reset();
    return true;
  }
  double v = 0.0;
  if (!read_number(c, v)) return false;
  out = v;
  return true;
}

// The statement must take the id as its first parameter. The change and its audit call share one
// savepoint, so an exception from either leaves both uncommitted.
void deactivate_record(SQLite::Database& db, const char* deactivate_sql, const char* entity_type,
                       const std::string& id, const char* not_found, const std::optional<std::string>& user_id) {
  SavepointGuard sp(db);
  SQLite::Statement st(db, deactivate_sql);
  st.bind(1, id);
  // No changed row means no match for the id, and the throw comes before the audit call.
  if (st.exec() == 0) throw Error(not_found);
  record_audit(db, "delete", entity_type, id, std::nullopt, user_id);
  sp.commit();
}

std::string audit_text(const AuditData& data) {
  return dump_json(data);
}

}  // namespace plixa
