// Small pieces shared by the master-data operations: party rows and texts, deactivation, audit data text.
// The column readers they use are in core/platform/row_reading.h, the optional binds in core/platform/bind.h.
#pragma once
#include <SQLiteCpp/Statement.h>

#include "core/platform/bind.h"
#include "core/platform/row_reading.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace plixa {

// An edit of one optional text field: not sent (keep the stored value), sent as
// null (clear it), or a value.
struct TextEdit {
  bool sent = false;
  std::optional<std::string> value;  // none with `sent` means "clear"

  static TextEdit keep() { return {}; }
  static TextEdit clear() { return {true, std::nullopt}; }
  static TextEdit set(std::string v) { return {true, std::move(v)}; }
};

// Refuses bad contact texts of a customer or vendor (each present one at most 10,000 characters, no NUL).
void check_party_texts(const std::optional<std::string>& email, const std::optional<std::string>& phone,
                       const std::optional<std::string>& address, const std::optional<std::string>& terms);

// A new customer's or vendor's id, number and contact texts bound to ?1 to ?7 (id, number, name, email, phone,
// address, terms), none copied: they must outlive the statement's run.
template <typename Input>
void bind_new_party(SQLite::Statement& st, const std::string& id, const std::string& number, const Input& input) {
  st.bindNoCopy(1, id);
  st.bindNoCopy(2, number);
  st.bindNoCopy(3, input.name);
  bind_opt_in_place(st, 4, input.email);
  bind_opt_in_place(st, 5, input.phone);
  bind_opt_in_place(st, 6, input.address);
  bind_opt_in_place(st, 7, input.terms);
}

// A customer or vendor list row: id, number, name, email, phone, terms,
// is_active (columns 0 to 6).
template <typename Row>
bool read_party_row(SQLite::Statement& st, Row& row, std::string& number) {
  return read_text(st.getColumn(0), row.id) && read_text(st.getColumn(1), number) &&
         read_text(st.getColumn(2), row.name) && read_opt_text(st.getColumn(3), row.email) &&
         read_opt_text(st.getColumn(4), row.phone) && read_opt_text(st.getColumn(5), row.terms) &&
         read_flag(st.getColumn(6), row.is_active);
}

// Deactivates one record with `deactivate_sql` (a fixed statement with the id
// as ?1) and writes its "delete" audit row, together; Error(not_found) when no
// row has the id.
void deactivate_record(SQLite::Database& db, const char* deactivate_sql, const char* entity_type, const std::string& id,
                       const char* not_found, const std::optional<std::string>& user_id);

// Runs a customer or vendor list: `select_sql` (the fixed SELECT ... WHERE
// 1=1), the active filter unless `include_inactive`, `search_sql` (a fixed
// condition on ?1) when `search` is given and not empty, then "ORDER BY name
// ASC LIMIT 500". Unreadable rows are left out.
template <typename Row, typename Number>
std::vector<Row> list_parties(SQLite::Database& db, std::string sql, const char* search_sql,
                              const std::optional<std::string>& search, bool include_inactive, Number number) {
  if (!include_inactive) sql += " AND is_active = 1";
  const bool searching = search && !search->empty();
  if (searching) sql += search_sql;
  sql += " ORDER BY name ASC LIMIT 500";
  SQLite::Statement st(db, sql);
  if (searching) st.bind(1, *search);
  std::vector<Row> out;
  while (st.executeStep()) {
    Row row;
    if (read_party_row(st, row, row.*number)) out.push_back(std::move(row));
  }
  return out;
}

// The audit data of a master-data change: an object whose keys are written in
// ascending order, compact, with text that is not valid UTF-8 replaced rather
// than refused.
using AuditData = nlohmann::json;
std::string audit_text(const AuditData& data);

template <typename T>
nlohmann::json audit_value(const std::optional<T>& v) {
  return v ? nlohmann::json(*v) : nlohmann::json(nullptr);
}

}  // namespace plixa
