/*
 * Creates, deletes and lists the contacts of a customer or vendor. Both writers open a savepoint,
 * change the table, write an audit row and only then commit, so a failed check, constraint or
 * audit write undoes everything before it. Creating a primary contact first takes the flag from
 * the owner's other contacts. Listing only reads, and picks its query by which owner is given.
 */
#include "core/master_data/contacts.h"

#include <SQLiteCpp/Statement.h>

#include "core/access/audit.h"
#include "core/master_data/master_rows.h"
#include "core/platform/savepoint.h"
#include "core/util/error.h"
#include "core/util/ids.h"
#include "core/util/input_checks.h"

namespace plixa {

std::string create_contact(SQLite::Database& db, const CreateContact& input,
                           const std::optional<std::string>& user_id) {
  SavepointGuard sp(db);
  // The checks run in this order and the first failure decides the message. The name is only
  // checked: "  Ann  " passes and is stored with its blanks.
  check_required_name("Contact first name", input.first_name);
  check_optional_text("Last name", input.last_name);
  check_optional_text("Email", input.email);
  check_optional_text("Phone", input.phone);
  check_optional_text("Title", input.title);
  if (!input.customer_id && !input.vendor_id) throw Error("Contact must belong to a customer or vendor");
  const std::string id = new_uuid_v4();
  // Clears before the insert, since afterwards the new contact would lose its own flag. An absent
  // owner is bound as NULL, and a comparison with NULL is never true, so with only a customer
  // given no vendor's contacts are touched.
  if (input.is_primary) {
    SQLite::Statement clear(db, "UPDATE contacts SET is_primary = 0 WHERE customer_id = ?1 OR vendor_id = ?2");
    bind_opt(clear, 1, input.customer_id);
    bind_opt(clear, 2, input.vendor_id);
    clear.exec();
  }
  SQLite::Statement st(db,
                       "INSERT INTO contacts (id, customer_id, vendor_id, first_name, last_name, email, phone, title, "
                       "is_primary) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
  st.bind(1, id);
  bind_opt(st, 2, input.customer_id);
  bind_opt(st, 3, input.vendor_id);
  st.bind(4, input.first_name);
  bind_opt(st, 5, input.last_name);
  bind_opt(st, 6, input.email);
  bind_opt(st, 7, input.phone);
  bind_opt(st, 8, input.title);
  st.bind(9, input.is_primary ? 1 : 0);
  st.exec();
  AuditData data = {{"customer_id", audit_value(input.customer_id)},
                    {"email", audit_value(input.email)},
                    {"first_name", input.first_name},
                    {"is_primary", input.is_primary},
                    {"last_name", audit_value(input.last_name)},
                    {"phone", audit_value(input.phone)},
                    {"title", audit_value(input.title)},
                    {"vendor_id", audit_value(input.vendor_id)}};
  record_audit(db, "create", "contact", id, audit_text(data), user_id);
  sp.commit();
  return id;
}

void delete_contact(SQLite::Database& db, const std::string& id, const std::optional<std::string>& user_id) {
  SavepointGuard sp(db);
  SQLite::Statement st(db, "DELETE FROM contacts WHERE id = ?1");
  st.bind(1, id);
  // Throwing before the audit keeps an unknown id out of the log. Deleting a primary contact does
  // not promote another one.
  if (st.exec() == 0) throw Error("Contact not found");
  record_audit(db, "delete", "contact", id, std::nullopt, user_id);
  sp.commit();
}

std::vector<Contact> load_contacts(SQLite::Database& db, const std::optional<std::string>& customer_id,
                                   const std::optional<std::string>& vendor_id) {
  // This early return also protects the bind below, which dereferences vendor_id whenever
  // customer_id is absent. With both given, the customer wins.
  if (!customer_id && !vendor_id) return {};
  const char* sql = customer_id ? "SELECT id, first_name, last_name, email, phone, title, is_primary FROM contacts "
                                  "WHERE customer_id = ?1 ORDER BY is_primary DESC, first_name"
                                : "SELECT id, first_name, last_name, email, phone, title, is_primary FROM contacts "
                                  "WHERE vendor_id = ?1 ORDER BY is_primary DESC, first_name";
  SQLite::Statement st(db, sql);
  st.bind(1, customer_id ? *customer_id : *vendor_id);
  std::vector<Contact> out;
  while (st.executeStep()) {
    Contact c;
    // The reads stop at the first column that cannot be read, and the row is then left out of the
    // list instead of failing the whole call.
    if (read_text(st.getColumn(0), c.id) && read_text(st.getColumn(1), c.first_name) &&
        read_opt_text(st.getColumn(2), c.last_name) && read_opt_text(st.getColumn(3), c.email) &&
        read_opt_text(st.getColumn(4), c.phone) && read_opt_text(st.getColumn(5), c.title) &&
        read_flag(st.getColumn(6), c.is_primary))
      out.push_back(std::move(c));
  }
  return out;
}

}  // namespace plixa
