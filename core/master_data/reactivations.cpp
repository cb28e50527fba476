/*
 * Makes deactivated customers, vendors and parts active again through one shared helper, which
 * runs the given update for an id and throws the caller's message when no row matches.
 */
#include "core/master_data/reactivations.h"

#include <SQLiteCpp/Statement.h>

#include "core/util/error.h"

namespace plixa {
namespace {

// One statement, so no savepoint: it changes the one row or nothing.
void reactivate(SQLite::Database& db, const char* sql, const std::string& id, const char* not_found) {
  SQLite::Statement st(db, sql);
  st.bind(1, id);
  // SQLite counts a matched row as changed even if it was already active, so restoring an active
  // record succeeds.
  if (st.exec() == 0) throw Error(not_found);
}

}  // namespace

void restore_customer(SQLite::Database& db, const std::string& id) {
  reactivate(db, "UPDATE customers SET is_active = 1, updated_at = datetime('now') WHERE id = ?1", id,
             "Customer not found");
}

void restore_vendor(SQLite::Database& db, const std::string& id) {
  reactivate(db, "UPDATE vendors SET is_active = 1, updated_at = datetime('now') WHERE id = ?1", id,
             "Vendor not found");
}

void restore_part(SQLite::Database& db, const std::string& id) {
  reactivate(db, "UPDATE parts SET is_active = 1, updated_at = datetime('now') WHERE id = ?1", id, "Part not found");
}

}  // namespace plixa
