// Named sales-tax rates. A rate is a fraction (0.0875 for 8.75 %); rates are deactivated, never removed, so every
// id a customer or document holds stays valid.
#pragma once
#include <SQLiteCpp/Database.h>

#include <optional>
#include <string>
#include <vector>

namespace plixa {

struct TaxRate {
  std::string id;
  std::string name;
  double rate = 0.0;
  std::optional<std::string> description;
  bool is_active = true;
  std::string created_at;
};

struct CreateTaxRate {
  std::string name;
  double rate = 0.0;
  std::optional<std::string> description;
};

// Absent fields keep their stored value.
struct UpdateTaxRate {
  std::string id;
  std::optional<std::string> name;
  std::optional<double> rate;
  std::optional<std::string> description;
  std::optional<bool> is_active;
};

// By rate, then name (byte order); active rates only unless `include_inactive`. Unreadable rows are left out.
std::vector<TaxRate> list_tax_rates(SQLite::Database& db, bool include_inactive);

// Returns the new id. Error("Tax rate must be between 0 and 1 (e.g. 0.0875 for 8.75%)").
std::string create_tax_rate(SQLite::Database& db, const CreateTaxRate& input);

// Error("Tax rate must be between 0 and 1"), Error("Tax rate not found").
void update_tax_rate(SQLite::Database& db, const UpdateTaxRate& input);

// Deactivates the rate (also when it already is). Error("Tax rate not found").
void delete_tax_rate(SQLite::Database& db, const std::string& id);

}  // namespace plixa
