// The chart of accounts: every journal line points to one of these. Accounts are retired, never deleted.
#pragma once
#include <SQLiteCpp/Database.h>

#include <optional>
#include <string>
#include <vector>

namespace plixa {

struct Account {
  std::string id;
  std::string account_number;
  std::string name;
  std::string account_type;    // asset, liability, equity, revenue, cogs, expense
  std::string normal_balance;  // debit, credit
  bool is_system = false;
  bool is_active = true;
  std::optional<std::string> description;
};

// Ordered by account number as text; only active accounts unless `include_inactive`. Rows that cannot be read
// as an Account are left out.
std::vector<Account> list_accounts(SQLite::Database& db, bool include_inactive);

struct CreateAccountInput {
  std::string account_number;
  std::string name;
  std::string account_type;
  std::string normal_balance;
  std::optional<std::string> description;
};

// A new active, non-system account; returns its id. Error("Invalid account type: {type}"); the normal balance and
// the uniqueness of the number are the table's to refuse.
std::string create_account(SQLite::Database& db, const CreateAccountInput& input);

// Absent fields keep their stored value.
struct UpdateAccountInput {
  std::string id;
  std::optional<std::string> name;
  std::optional<std::string> description;
  std::optional<bool> is_active;
};

// Error("Account not found"), Error("Cannot deactivate a system account").
void update_account(SQLite::Database& db, const UpdateAccountInput& input);

}  // namespace plixa
