// Bringing a deactivated customer, vendor or part back. A restore sets `is_active` to 1 and refreshes
// `updated_at`, whatever the record's state, and touches nothing else (no audit row, nothing that refers
// to the record).
#pragma once
#include <SQLiteCpp/Database.h>

#include <string>

namespace plixa {

// Error("Customer not found") for an unknown id.
void restore_customer(SQLite::Database& db, const std::string& id);

// Error("Vendor not found") for an unknown id.
void restore_vendor(SQLite::Database& db, const std::string& id);

// Error("Part not found") for an unknown id.
void restore_part(SQLite::Database& db, const std::string& id);

}  // namespace plixa
