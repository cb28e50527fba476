#include "core/ledger/statements.h"

#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <cmath>

#include "core/platform/database.h"
#include "core/platform/row_reading.h"
#include "core/util/clock.h"
#include "core/util/error.h"
#include "core/util/money.h"

namespace plixa {

namespace {

// Sums of debits and credits that cancel can leave float noise (0.1 + 0.2 − 0.3); a figure this small is zero.
constexpr double kZeroFigure = 1e-9;
bool is_zero(double v) { return std::fabs(v) < kZeroFigure; }

// One account's debits and credits over the lines of a date range, split at an optional date: the `before`
// sums hold the lines dated before it, the others the rest.
struct AccountSums {
  std::string number, name, type, normal_balance;
  double debits_before = 0.0, credits_before = 0.0;
  double debits = 0.0, credits = 0.0;

  double all_debits() const { return debits_before + debits; }
  double all_credits() const { return credits_before + credits; }
};

// Whether every line is dated up to `to` (only before it with `before_to`): every line has a date of text and the
// latest is within the bound. Two ends of the lines' date index answer it.
bool every_line_within(SQLite::Database& db, const std::string& to, bool before_to) {
  // No date sorts before any text: the first line of the index has none when any line has none.
  std::string first, last;
  SQLite::Statement lo(db,
                       "SELECT entry_date FROM journal_entry_lines INDEXED BY idx_jel_date_entry "
                       "ORDER BY entry_date LIMIT 1");
  if (!lo.executeStep() || !read_text(lo.getColumn(0), first)) return false;
  SQLite::Statement hi(db,
                       "SELECT entry_date FROM journal_entry_lines INDEXED BY idx_jel_date_entry "
                       "ORDER BY entry_date DESC LIMIT 1");
  if (!hi.executeStep() || !read_text(hi.getColumn(0), last)) return false;
  return before_to ? last < to : last <= to;
}

// Per account, the debits and credits of the lines dated up to `to` (inclusive, or only before it with
// `before_to`) and from `from` when given, in account-number order; an account with no line there is left out.
// Account by account, the lines of the range are one stretch of the lines' (account, date, debit, credit) index,
// so a statement reads only the index entries its range holds, compares nothing but the stretch's ends, and groups
// them without sorting. When no line is dated after the range, its end is left out, and a range from the first
// line then takes every line: those are summed from the (account, debit, credit) index read straight through,
// which holds no date and is the smallest to read. The indexes are named: the register's wider one would serve
// too, but it is larger to read.
// Deactivated accounts count like any other.
std::vector<AccountSums> account_sums(SQLite::Database& db, const std::optional<std::string>& from,
                                      const std::string& to, bool before_to = false) {
  const bool bounded = !every_line_within(db, to, before_to);
  // Fixed fragments only; the bounds are bound as ?1 and ?2.
  std::string sql = "SELECT a.account_number, a.name, a.account_type, a.normal_balance, s.debits, s.credits FROM (";
  if (!from && !bounded) {
    sql +=
        "SELECT l.account_id AS account_id, TOTAL(l.debit) AS debits, TOTAL(l.credit) AS credits "
        "FROM journal_entry_lines l INDEXED BY idx_jel_account_amounts GROUP BY l.account_id";
  } else {
    sql +=
        "SELECT x.id AS account_id, TOTAL(l.debit) AS debits, TOTAL(l.credit) AS credits "
        "FROM accounts x CROSS JOIN journal_entry_lines l INDEXED BY idx_jel_account_date ON l.account_id = x.id "
        "WHERE 1";
    if (bounded) sql += before_to ? " AND l.entry_date < ?2" : " AND l.entry_date <= ?2";
    if (from) sql += " AND l.entry_date >= ?1";
    sql += " GROUP BY x.id";
  }
  sql += ") s JOIN accounts a ON a.id = s.account_id ORDER BY a.account_number";
  SQLite::Statement st(db, sql);
  if (from) st.bind(1, *from);
  if (bounded) st.bind(2, to);

  std::vector<AccountSums> out;
  while (st.executeStep()) {
    AccountSums s;
    if (!(read_text(st.getColumn(0), s.number) && read_text(st.getColumn(1), s.name) &&
          read_text(st.getColumn(2), s.type) && read_text(st.getColumn(3), s.normal_balance)))
      continue;
    s.debits = st.getColumn(4).getDouble();
    s.credits = st.getColumn(5).getDouble();
    out.push_back(std::move(s));
  }
  return out;
}

// The sums of every line up to `to`, those dated before `split` (a date not after `to`) in the `before` figures:
// read as two stretches of each account's lines, the one before the split and the one from it, so no line is
// compared with the split date.
std::vector<AccountSums> split_sums(SQLite::Database& db, const std::string& split, const std::string& to) {
  std::vector<AccountSums> before = account_sums(db, std::nullopt, split, true);
  std::vector<AccountSums> rest = account_sums(db, split, to);

  // Both lists are in account-number order (numbers are unique): merge them, moving the first list's sums
  // into the `before` figures.
  std::vector<AccountSums> out;
  out.reserve(std::max(before.size(), rest.size()));
  auto b = before.begin(), r = rest.begin();
  while (b != before.end() || r != rest.end()) {
    if (r == rest.end() || (b != before.end() && b->number < r->number)) {
      b->debits_before = b->debits;
      b->credits_before = b->credits;
      b->debits = b->credits = 0.0;
      out.push_back(std::move(*b++));
    } else if (b == before.end() || r->number < b->number) {
      out.push_back(std::move(*r++));
    } else {
      r->debits_before = b->debits;
      r->credits_before = b->credits;
      out.push_back(std::move(*r++));
      ++b;
    }
  }
  return out;
}

std::string as_of_or_today(const std::optional<std::string>& as_of) { return as_of ? *as_of : today_local(); }

int type_rank(const std::string& type) {
  static const char* const kOrder[] = {"asset", "liability", "equity", "revenue", "cogs", "expense"};
  for (int i = 0; i < 6; ++i)
    if (type == kOrder[i]) return i;
  return 6;
}

// The income statement of the `debits`/`credits` sums (the lines from `from` to `to`); the sums come ordered
// by account number.
IncomeStatement income_from_sums(const std::string& from, const std::string& to, const std::vector<AccountSums>& sums) {
  IncomeStatement is;
  is.from_date = from;
  is.to_date = to;
  for (const auto& s : sums) {
    std::vector<IncomeStatementLine>* section = nullptr;
    double amount = 0.0;
    if (s.type == "revenue") {
      section = &is.revenue;
      amount = s.credits - s.debits;
    } else if (s.type == "cogs") {
      section = &is.cogs;
      amount = s.debits - s.credits;
    } else if (s.type == "expense") {
      section = &is.expenses;
      amount = s.debits - s.credits;
    }
    if (section && !is_zero(amount)) section->push_back({s.number, s.name, round_cents(amount)});
  }
  // Every figure in cents, and each total the sum of the lines as shown.
  for (const auto& l : is.revenue) is.total_revenue += l.amount;
  for (const auto& l : is.cogs) is.total_cogs += l.amount;
  for (const auto& l : is.expenses) is.total_expenses += l.amount;
  is.total_revenue = round_cents(is.total_revenue);
  is.total_cogs = round_cents(is.total_cogs);
  is.total_expenses = round_cents(is.total_expenses);
  is.gross_profit = round_cents(is.total_revenue - is.total_cogs);
  is.net_income = round_cents(is.gross_profit - is.total_expenses);
  return is;
}

bool is_income_type(const std::string& type) { return type == "revenue" || type == "cogs" || type == "expense"; }

// Adds the earlier years' income to the retained-earnings line, making the line when the account has no
// balance of its own; the section stays in account-number order.
void carry_retained_earnings(SQLite::Database& db, std::vector<BalanceSheetLine>& equity, double earlier_income) {
  if (is_zero(earlier_income)) return;
  for (auto it = equity.begin(); it != equity.end(); ++it) {
    if (it->account_number != kRetainedEarningsAccount) continue;
    it->balance = round_cents(it->balance + earlier_income);
    if (is_zero(it->balance)) equity.erase(it);
    return;
  }
  BalanceSheetLine line{kRetainedEarningsAccount, "Retained Earnings", round_cents(earlier_income)};
  SQLite::Statement st(db, "SELECT name FROM accounts WHERE account_number = ?1");
  st.bind(1, line.account_number);
  if (st.executeStep()) read_text(st.getColumn(0), line.account_name);
  auto at = std::find_if(equity.begin(), equity.end(),
                         [&](const BalanceSheetLine& l) { return l.account_number > line.account_number; });
  equity.insert(at, std::move(line));
}

}  // namespace

TrialBalance trial_balance(SQLite::Database& db, const std::optional<std::string>& as_of) {
  OnePassRead pass(db);
  TrialBalance tb;
  tb.as_of = as_of_or_today(as_of);
  for (const auto& s : account_sums(db, std::nullopt, tb.as_of)) {
    if (!(s.all_debits() > 0 || s.all_credits() > 0)) continue;
    double net = s.normal_balance == "debit" ? s.all_debits() - s.all_credits() : s.all_credits() - s.all_debits();
    if (is_zero(net)) net = 0.0;
    tb.lines.push_back({s.number, s.name, s.type, s.normal_balance, round_cents(s.all_debits()),
                        round_cents(s.all_credits()), round_cents(net)});
  }
  std::stable_sort(tb.lines.begin(), tb.lines.end(), [](const TrialBalanceLine& a, const TrialBalanceLine& b) {
    return type_rank(a.account_type) < type_rank(b.account_type);
  });
  for (const auto& l : tb.lines) {
    tb.total_debits += l.total_debits;
    tb.total_credits += l.total_credits;
  }
  tb.total_debits = round_cents(tb.total_debits);
  tb.total_credits = round_cents(tb.total_credits);
  tb.is_balanced = is_settled(tb.total_debits - tb.total_credits);
  return tb;
}

IncomeStatement compute_income_statement(SQLite::Database& db, const std::string& from, const std::string& to) {
  OnePassRead pass(db);
  return income_from_sums(from, to, account_sums(db, from, to));
}

BalanceSheet balance_sheet(SQLite::Database& db, const std::optional<std::string>& as_of) {
  BalanceSheet bs;
  bs.as_of = as_of_or_today(as_of);
  if (!is_valid_date(bs.as_of)) throw Error("As-of date must be a valid YYYY-MM-DD date");
  OnePassRead pass(db);
  const std::string year_start = bs.as_of.substr(0, 4) + "-01-01";

  // The lines up to the as-of date, split at the year's start: the year's lines are the income statement of the
  // year so far, the earlier ones carry the income no entry has closed into equity.
  std::vector<AccountSums> sums = split_sums(db, year_start, bs.as_of);
  double earlier_income = 0.0;
  for (const auto& s : sums) {
    double debits = s.all_debits(), credits = s.all_credits();
    if (s.type == "asset" && !is_zero(debits - credits))
      bs.assets.push_back({s.number, s.name, round_cents(debits - credits)});
    else if (s.type == "liability" && !is_zero(credits - debits))
      bs.liabilities.push_back({s.number, s.name, round_cents(credits - debits)});
    else if (s.type == "equity" && !is_zero(credits - debits))
      bs.equity.push_back({s.number, s.name, round_cents(credits - debits)});
    else if (is_income_type(s.type))
      earlier_income += s.credits_before - s.debits_before;
  }
  carry_retained_earnings(db, bs.equity, earlier_income);
  bs.net_income_ytd = income_from_sums(year_start, bs.as_of, sums).net_income;

  for (const auto& l : bs.assets) bs.total_assets += l.balance;
  for (const auto& l : bs.liabilities) bs.total_liabilities += l.balance;
  double equity_lines = 0.0;
  for (const auto& l : bs.equity) equity_lines += l.balance;
  bs.total_assets = round_cents(bs.total_assets);
  bs.total_liabilities = round_cents(bs.total_liabilities);
  bs.total_equity = round_cents(equity_lines + bs.net_income_ytd);
  bs.total_liabilities_and_equity = round_cents(bs.total_liabilities + bs.total_equity);
  bs.is_balanced = is_settled(bs.total_assets - bs.total_liabilities_and_equity);
  return bs;
}

}  // namespace plixa
