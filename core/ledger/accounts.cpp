/*
 * Lists, creates and updates accounts directly in the accounts table. Listing passes rows through
 * read_account and drops the unreadable ones. Creating checks the account type here and leaves
 * other constraints to the table, whereas updating reads the stored row first, because its
 * refusals depend on whether the account exists and is a system one.
 */
#include "core/ledger/accounts.h"

#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>

#include <array>
#include <string_view>

#include "core/platform/bind.h"
#include "core/platform/row_reading.h"
#include "core/util/error.h"
#include "core/util/ids.h"

namespace plixa {

namespace {
constexpr std::array<std::string_view, 6> kAccountTypes = {"asset",   "liability", "equity",
                                                           "revenue", "cogs",      "expense"};

// The column positions must match the SELECT in list_accounts. The chain stops at the first
// unreadable value and leaves `a` partly filled, so the caller must drop it.
bool read_account(SQLite::Statement& st, Account& a) {
  return read_text(st.getColumn(0), a.id) && read_text(st.getColumn(1), a.account_number) &&
         read_text(st.getColumn(2), a.name) && read_text(st.getColumn(3), a.account_type) &&
         read_text(st.getColumn(4), a.normal_balance) && read_flag(st.getColumn(5), a.is_system) &&
         read_flag(st.getColumn(6), a.is_active) && read_opt_text(st.getColumn(7), a.description);
}
}  // namespace

std::vector<Account> list_accounts(SQLite::Database& db, bool include_inactive) {
  SQLite::Statement st(db,
                       "SELECT id, account_number, name, account_type, normal_balance, is_system, is_active, "
                       "description FROM accounts WHERE ?1 OR is_active = 1 ORDER BY account_number");
  st.bind(1, include_inactive ? 1 : 0);
  std::vector<Account> out;
  while (st.executeStep()) {
    Account a;
    if (read_account(st, a)) out.push_back(std::move(a));
  }
  return out;
}

std::string create_account(SQLite::Database& db, const CreateAccountInput& input) {
  bool known = false;
  // The match is exact and case-sensitive: "Asset" or an empty type is refused before an id is
  // made.
  for (std::string_view t : kAccountTypes) known = known || t == input.account_type;
  if (!known) throw Error(fmt::format("Invalid account type: {}", input.account_type));

  std::string id = new_uuid_v4();
  SQLite::Statement st(db,
                       "INSERT INTO accounts (id, account_number, name, account_type, normal_balance, description) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  st.bind(1, id);
  st.bind(2, input.account_number);
  st.bind(3, input.name);
  st.bind(4, input.account_type);
  st.bind(5, input.normal_balance);
  bind_opt(st, 6, input.description);
  st.exec();
  return id;
}

void update_account(SQLite::Database& db, const UpdateAccountInput& input) {
  bool is_system = false;
  // An UPDATE that matches no row succeeds silently in SQLite, so this read is what refuses an
  // unknown id.
  read_one_or(db, "SELECT is_system FROM accounts WHERE id = ?1", input.id, "Account not found",
              [&](SQLite::Statement& read) {
                is_system = read.getColumn(0).getInt64() != 0;
                return true;
              });
  // An absent is_active does not equal false, so renaming a system account passes.
  if (input.is_active == false && is_system) throw Error("Cannot deactivate a system account");

  // COALESCE keeps the stored value when the bound one is null, so a description can be replaced
  // but not set back to null.
  SQLite::Statement st(db,
                       "UPDATE accounts SET name = COALESCE(?2, name), description = COALESCE(?3, description), "
                       "is_active = COALESCE(?4, is_active) WHERE id = ?1");
  st.bind(1, input.id);
  bind_opt(st, 2, input.name);
  bind_opt(st, 3, input.description);
  bind_opt(st, 4, input.is_active);
  st.exec();
}

}  // namespace plixa
