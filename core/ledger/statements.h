// The financial statements over the posted journal: the trial balance up to a date, the income statement of a
// date range and the balance sheet at a date. Read only.
//
// Every account takes part, deactivated ones included: deactivating an account hides it from new postings, not
// its balance from the ledger. Dates are "YYYY-MM-DD" text compared as text with inclusive bounds; an omitted
// as-of date is today's local date.
#pragma once
#include <SQLiteCpp/Database.h>

#include <optional>
#include <string>
#include <vector>

namespace plixa {

struct TrialBalanceLine {
  std::string account_number;
  std::string account_name;
  std::string account_type;
  std::string normal_balance;
  double total_debits = 0.0;
  double total_credits = 0.0;
  double net_balance = 0.0;  // on the account's normal side
};

struct TrialBalance {
  std::string as_of;
  std::vector<TrialBalanceLine> lines;  // asset, liability, equity, revenue, cogs, expense; then by number
  double total_debits = 0.0;
  double total_credits = 0.0;
  bool is_balanced = true;
};

struct IncomeStatementLine {
  std::string account_number;
  std::string account_name;
  double amount = 0.0;
};

struct IncomeStatement {
  std::string from_date;
  std::string to_date;
  std::vector<IncomeStatementLine> revenue;
  double total_revenue = 0.0;
  std::vector<IncomeStatementLine> cogs;
  double total_cogs = 0.0;
  double gross_profit = 0.0;
  std::vector<IncomeStatementLine> expenses;
  double total_expenses = 0.0;
  double net_income = 0.0;
};

struct BalanceSheetLine {
  std::string account_number;
  std::string account_name;
  double balance = 0.0;
};

struct BalanceSheet {
  std::string as_of;
  std::vector<BalanceSheetLine> assets;
  double total_assets = 0.0;
  std::vector<BalanceSheetLine> liabilities;
  double total_liabilities = 0.0;
  std::vector<BalanceSheetLine> equity;
  double total_equity = 0.0;  // the equity lines plus the year's net income
  double net_income_ytd = 0.0;
  double total_liabilities_and_equity = 0.0;
  bool is_balanced = true;
};

// Accounts with any debit or credit dated on or before the as-of date.
TrialBalance trial_balance(SQLite::Database& db, const std::optional<std::string>& as_of);

// Revenue, cost of goods sold and expenses of the entries dated from `from` to `to`. The dates are not checked.
IncomeStatement compute_income_statement(SQLite::Database& db, const std::string& from, const std::string& to);

// Assets, liabilities and equity at the as-of date, with the net income from the first of its year. The net
// income of earlier years that no entry has moved into equity yet is carried in the retained-earnings line
// (account 3200), so the sheet balances across a year-end. Error when the as-of date is not a calendar date.
BalanceSheet balance_sheet(SQLite::Database& db, const std::optional<std::string>& as_of);

// The account whose line carries the earlier years' income.
constexpr const char* kRetainedEarningsAccount = "3200";

}  // namespace plixa
