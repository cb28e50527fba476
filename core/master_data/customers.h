// Customers: numbered "C-1001" onward, deactivated rather than deleted, every change audited.
#pragma once
#include <SQLiteCpp/Database.h>

#include <optional>
#include <string>
#include <vector>

#include "core/master_data/master_rows.h"

namespace plixa {

struct CreateCustomer {
  std::string name;
  std::optional<std::string> email;
  std::optional<std::string> phone;
  std::optional<std::string> address;
  std::optional<std::string> terms;
  std::optional<double> credit_limit;
  std::optional<std::string> default_tax_rate_id;
};

// Fields absent or null keep their stored value; the default tax rate is kept when not sent and cleared
// when sent as null.
struct UpdateCustomer {
  std::string id;
  std::optional<std::string> name;
  std::optional<std::string> email;
  std::optional<std::string> phone;
  std::optional<std::string> address;
  std::optional<std::string> terms;
  std::optional<double> credit_limit;
  TextEdit default_tax_rate_id;
};

struct CustomerCreated {
  std::string id;
  std::string customer_number;
};

struct CustomerListItem {
  std::string id;
  std::string customer_number;
  std::string name;
  std::optional<std::string> email;
  std::optional<std::string> phone;
  std::optional<std::string> terms;
  bool is_active = true;
};

// The one way customers are made (commands, imports, chains, seeding). The number, the row and the audit row
// are taken together: any failure gives the number back and leaves nothing.
CustomerCreated create_customer(SQLite::Database& db, const CreateCustomer& input,
                                const std::optional<std::string>& user_id = std::nullopt);

// create_customer in its two halves, for a caller that writes many inside one savepoint of its own (the CSV
// import): the checks, which write nothing and throw the same messages, and the writes, which open no
// savepoint, so a failure part-way leaves what was written to the caller's savepoint to roll back. The writes
// take the number the caller has taken for the record (next_document_number, or one of take_document_numbers'
// for many records at once).
void check_new_customer(const CreateCustomer& input);
CustomerCreated write_new_customer(SQLite::Database& db, const CreateCustomer& input, const std::string& number,
                                   const std::optional<std::string>& user_id);

// Error("Customer not found") for an unknown id.
void update_customer(SQLite::Database& db, const UpdateCustomer& input,
                     const std::optional<std::string>& user_id = std::nullopt);

// Deactivation (again, for an inactive one). Error("Customer not found") for an unknown id.
void delete_customer(SQLite::Database& db, const std::string& id,
                     const std::optional<std::string>& user_id = std::nullopt);

// Active customers (all with `include_inactive`) whose name, number or e-mail contains `search` (LIKE),
// by name, at most 500. Rows that cannot be read as their types are left out.
std::vector<CustomerListItem> list_customers(SQLite::Database& db, const std::optional<std::string>& search,
                                             bool include_inactive);

}  // namespace plixa
