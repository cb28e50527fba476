// Helpers shared by the master-data command tests: sessions of given roles and the audit rows of a record.
#pragma once
#include <SQLiteCpp/Statement.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace plixa::test {
// A namespace of their own, so these helpers never collide with other tests' helpers of the same name.
inline namespace master_data {

// Logs in a new user of `role` and returns the session id (the first call creates an admin as well).
inline std::string session_with_role(App& app, const std::string& role) {
  static const char* kPassword = "correct horse battery";
  if (app.call("authenticate_user", {{"username", "admin"}, {"password", kPassword}}).ok == false)
    app.ok("create_user_with_password",
           {{"input", {{"username", "admin"}, {"password", kPassword}, {"role", "admin"}}}});
  std::string admin = app.ok("authenticate_user", {{"username", "admin"}, {"password", kPassword}})["session_id"];
  if (role == "admin") return admin;
  std::string name = "user_" + role;
  app.ok("create_user_with_password",
         {{"input", {{"username", name}, {"password", kPassword}, {"role", role}}}, {"sessionId", admin}});
  return app.ok("authenticate_user", {{"username", name}, {"password", kPassword}})["session_id"];
}

struct AuditRow {
  std::string action;
  std::string user_id;   // "" when none
  std::string new_data;  // "NULL" when none
};

inline std::vector<AuditRow> audit_rows(App& app, const std::string& entity_type, const std::string& entity_id) {
  SQLite::Statement st(app.db(),
                       "SELECT action, COALESCE(user_id, ''), COALESCE(new_data, 'NULL') FROM audit_log "
                       "WHERE entity_type = ?1 AND entity_id = ?2 ORDER BY rowid");
  st.bind(1, entity_type);
  st.bind(2, entity_id);
  std::vector<AuditRow> out;
  while (st.executeStep())
    out.push_back({st.getColumn(0).getString(), st.getColumn(1).getString(), st.getColumn(2).getString()});
  return out;
}

inline int64_t count_sql(App& app, const std::string& sql) { return app.db().execAndGet(sql).getInt64(); }

// Makes every audit write fail, as a full or broken audit table would.
inline void break_audit_log(App& app) {
  app.db().exec(
      "CREATE TRIGGER audit_down BEFORE INSERT ON audit_log BEGIN SELECT RAISE(ABORT, 'audit log unavailable'); END");
}

}  // namespace master_data
}  // namespace plixa::test
