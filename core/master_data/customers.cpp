/*
 * Creates, edits, deactivates and lists customers. Creating has two halves: checks that touch no
 * database, then a write that inserts the row and its audit record under a number the caller
 * supplies; create_customer joins them inside one savepoint. An update runs its checks, opens a
 * savepoint, changes the row, writes the audit record and commits last, so a failure on the way
 * undoes row and audit together. Deactivation and listing pass fixed SQL to the shared master-row
 * helpers.
 */
#include "core/master_data/customers.h"

#include <SQLiteCpp/Statement.h>

#include "core/access/audit.h"
#include "core/platform/numbers.h"
#include "core/platform/savepoint.h"
#include "core/platform/statement_cache.h"
#include "core/util/error.h"
#include "core/util/ids.h"
#include "core/util/input_checks.h"
#include "core/util/json_writer.h"
#include "core/util/money.h"

namespace plixa {

namespace {
// An absent limit passes, and so does zero; -0.01 is refused.
void check_credit_limit(const std::optional<double>& limit) {
  if (limit && *limit < 0) throw Error("Credit limit cannot be negative");
}
}  // namespace

CustomerCreated create_customer(SQLite::Database& db, const CreateCustomer& input,
                                const std::optional<std::string>& user_id) {
  // Runs before the savepoint opens, so refused input never takes a number.
  check_new_customer(input);
  SavepointGuard sp(db);
  // The number is taken inside the savepoint, as an argument evaluated before the insert starts,
  // so a failing insert or audit write gives it back.
  CustomerCreated out = write_new_customer(db, input, next_document_number(db, "customer"), user_id);
  sp.commit();
  return out;
}

// The order decides which message the caller gets when several fields are bad: name first, then
// the contact texts, then the credit limit.
void check_new_customer(const CreateCustomer& input) {
  check_required_name("Customer name", input.name);
  check_party_texts(input.email, input.phone, input.address, input.terms);
  check_credit_limit(input.credit_limit);
}

CustomerCreated write_new_customer(SQLite::Database& db, const CreateCustomer& input, const std::string& number,
                                   const std::optional<std::string>& user_id) {
  // Declared before the statement because its strings are bound without copying and must still
  // exist when the statement runs.
  CustomerCreated out{new_uuid_v4(), number};
  auto st = cached_statement(db,
                             "INSERT INTO customers (id, customer_number, name, email, phone, "
                             "address, terms, credit_limit, "
                             "default_tax_rate_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
  bind_new_party(*st, out.id, out.customer_number, input);
  bind_opt(*st, 8, round_cents(input.credit_limit));
  bind_opt_in_place(*st, 9, input.default_tax_rate_id);
  st->exec();
  // The keys in ascending order: the audit text of the whole object (audit_text), written field by field.
  std::string data;
  JsonRow(data)
      .opt_text("address", input.address)
      .opt_number("credit_limit", input.credit_limit)
      .text("customer_number", out.customer_number)
      .opt_text("email", input.email)
      .text("name", input.name)
      .opt_text("phone", input.phone)
      .opt_text("terms", input.terms)
      .end();
  record_audit(db, "create", "customer", out.id, data, user_id);
  return out;
}

void update_customer(SQLite::Database& db, const UpdateCustomer& input, const std::optional<std::string>& user_id) {
  if (input.name) check_required_name("Customer name", *input.name);
  check_party_texts(input.email, input.phone, input.address, input.terms);
  check_credit_limit(input.credit_limit);
  SavepointGuard sp(db);
  // A null parameter makes COALESCE fall back to the stored column, so null cannot clear these
  // fields. The tax rate needs the separate flag ?8 to tell "not sent" from "clear".
  SQLite::Statement st(db,
                       "UPDATE customers SET name = COALESCE(?2, name), email "
                       "= COALESCE(?3, email), "
                       "phone = COALESCE(?4, phone), address = COALESCE(?5, "
                       "address), terms = COALESCE(?6, terms), "
                       "credit_limit = COALESCE(?7, credit_limit), "
                       "default_tax_rate_id = CASE WHEN ?8 THEN ?9 ELSE "
                       "default_tax_rate_id END, "
                       "updated_at = datetime('now') WHERE id = ?1");
  st.bind(1, input.id);
  bind_opt(st, 2, input.name);
  bind_opt(st, 3, input.email);
  bind_opt(st, 4, input.phone);
  bind_opt(st, 5, input.address);
  bind_opt(st, 6, input.terms);
  bind_opt(st, 7, round_cents(input.credit_limit));
  // Sent as null gives ?8 = 1 and ?9 = NULL, which clears the rate; not sent gives ?8 = 0, and ?9
  // is ignored.
  st.bind(8, input.default_tax_rate_id.sent ? 1 : 0);
  bind_opt(st, 9, input.default_tax_rate_id.value);
  // SQLite counts matched rows even when the values stay the same, so 0 means that no row has this
  // id.
  if (st.exec() == 0) throw Error("Customer not found");
  // Records what was sent, not the resulting row: a field left out is null here while the row
  // keeps its value.
  AuditData data = {{"address", audit_value(input.address)},
                    {"credit_limit", audit_value(input.credit_limit)},
                    {"default_tax_rate_id", audit_value(input.default_tax_rate_id.value)},
                    {"email", audit_value(input.email)},
                    {"name", audit_value(input.name)},
                    {"phone", audit_value(input.phone)},
                    {"terms", audit_value(input.terms)}};
  record_audit(db, "update", "customer", input.id, audit_text(data), user_id);
  sp.commit();
}

// The WHERE clause tests only the id, so deactivating an inactive customer succeeds again and adds
// another audit row.
void delete_customer(SQLite::Database& db, const std::string& id, const std::optional<std::string>& user_id) {
  deactivate_record(db,
                    "UPDATE customers SET is_active = 0, updated_at = "
                    "datetime('now') WHERE id = ?1",
                    "customer", id, "Customer not found", user_id);
}

std::vector<CustomerListItem> list_customers(SQLite::Database& db, const std::optional<std::string>& search,
                                             bool include_inactive) {
  // Fixed pieces only; the search text travels as the bound parameter.
  return list_parties<CustomerListItem>(db,
                                        "SELECT id, customer_number, name, email, phone, terms, is_active FROM "
                                        "customers WHERE 1=1",
                                        " AND (name LIKE '%' || ?1 || '%' OR customer_number LIKE '%' || ?1 || "
                                        "'%' OR email LIKE '%' || ?1 || '%')",
                                        search, include_inactive, &CustomerListItem::customer_number);
}

}  // namespace plixa
