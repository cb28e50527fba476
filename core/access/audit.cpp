#include "core/access/audit.h"

#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>

#include "core/platform/bind.h"
#include "core/platform/statement_cache.h"
#include "core/util/clock.h"
#include "core/util/ids.h"

namespace plixa {

namespace {}  // namespace

void record_audit(SQLite::Database& db, const std::string& action, const std::string& entity_type,
                  const std::string& entity_id, const std::optional<std::string>& new_data,
                  const std::optional<std::string>& user_id) {
  // Every text outlives the statement's run, so none is copied on binding (an import writes one entry a row).
  const std::string id = new_uuid_v4();
  const std::string created_at = now_sqlite_utc();
  auto st = cached_statement(db,
                             "INSERT INTO audit_log (id, user_id, action, entity_type, entity_id, old_data, new_data, "
                             "created_at) VALUES (?1, ?2, ?3, ?4, ?5, NULL, ?6, ?7)");
  st->bindNoCopy(1, id);
  bind_opt_in_place(*st, 2, user_id);
  st->bindNoCopy(3, action);
  st->bindNoCopy(4, entity_type);
  st->bindNoCopy(5, entity_id);
  bind_opt_in_place(*st, 6, new_data);
  st->bindNoCopy(7, created_at);
  st->exec();
}

std::vector<AuditEntry> list_audit_log(SQLite::Database& db, const AuditFilter& filter) {
  // Only fixed fragments go into the text; every value is bound to its numbered placeholder.
  std::string sql =
      "SELECT id, user_id, action, entity_type, entity_id, old_data, new_data, created_at FROM audit_log WHERE 1=1";
  std::vector<const std::string*> values;
  auto add = [&](const char* column, const std::optional<std::string>& v) {
    if (!v) return;
    values.push_back(&*v);
    sql += fmt::format(" AND {} = ?{}", column, values.size());
  };
  add("entity_type", filter.entity_type);
  add("entity_id", filter.entity_id);
  add("action", filter.action);
  // Rows of the same second keep their order of writing, newest first.
  sql += fmt::format(" ORDER BY created_at DESC, rowid DESC LIMIT ?{}", values.size() + 1);

  SQLite::Statement st(db, sql);
  for (size_t i = 0; i < values.size(); ++i) st.bind(static_cast<int>(i + 1), *values[i]);
  st.bind(static_cast<int>(values.size() + 1), static_cast<int64_t>(filter.limit));

  std::vector<AuditEntry> out;
  while (st.executeStep()) {
    out.push_back(AuditEntry{st.getColumn(0).getString(), opt_column(st.getColumn(1)), st.getColumn(2).getString(),
                             st.getColumn(3).getString(), st.getColumn(4).getString(), opt_column(st.getColumn(5)),
                             opt_column(st.getColumn(6)), st.getColumn(7).getString()});
  }
  return out;
}

}  // namespace plixa
