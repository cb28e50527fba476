// The company profile (the one row of `company`) and the onboarding flag.
#pragma once
#include <SQLiteCpp/Database.h>

#include <optional>
#include <string>

#include "core/master_data/master_rows.h"

namespace plixa {

struct CompanyProfile {
  std::string name;
  std::optional<std::string> address;
  std::optional<std::string> phone;
  std::optional<std::string> email;
  std::optional<std::string> tax_id;
  std::string default_terms;
  std::string default_currency;
  bool onboarding_complete = false;
};

// Fields not sent keep their stored value. A field sent as null is cleared where the column may be empty
// (address, phone, email, tax id); name, default terms and default currency cannot be emptied and are refused.
struct UpdateCompany {
  TextEdit name;
  TextEdit address;
  TextEdit phone;
  TextEdit email;
  TextEdit tax_id;
  TextEdit default_terms;
  TextEdit default_currency;
};

// Error("Query returned no rows") when the company row is missing.
CompanyProfile get_company(SQLite::Database& db);

// Changes the sent fields and `updated_at`, with one "update" audit row of entity "company" holding the sent
// fields (cleared ones as null). A missing company row changes nothing and is not an error.
void update_company(SQLite::Database& db, const UpdateCompany& input,
                    const std::optional<std::string>& user_id = std::nullopt);

// Sets the onboarding flag (again, harmlessly) and audits it.
void complete_onboarding(SQLite::Database& db, const std::optional<std::string>& user_id = std::nullopt);

}  // namespace plixa
