// The ledger's reports: trial balance, income statement, balance sheet, account register and cash flow.
#include "core/ledger/statements.h"
#include "app/ipc/dispatcher.h"
#include "core/ledger/account_register.h"
#include "core/ledger/cash_flow.h"
#include "core/ledger/sync_gl.h"
#include "core/util/input_checks.h"
#include "core/util/json_writer.h"

namespace plixa {
namespace {

// The totals and the is_balanced verdict are the core's own; nothing is added up or compared again
// here.
Json to_json(const TrialBalance& tb) {
  Json lines = Json::array();
  for (const auto& l : tb.lines)
    lines.push_back(Json{{"account_number", l.account_number},
                         {"account_name", l.account_name},
                         {"account_type", l.account_type},
                         {"normal_balance", l.normal_balance},
                         {"total_debits", l.total_debits},
                         {"total_credits", l.total_credits},
                         {"net_balance", l.net_balance}});
  return Json{{"as_of", tb.as_of},
              {"lines", lines},
              {"total_debits", tb.total_debits},
              {"total_credits", tb.total_credits},
              {"is_balanced", tb.is_balanced}};
}

// Chosen over the balance sheet's section overload by the element type alone. The figure is called
// amount here and balance there, so the two cannot be merged without changing a reply.
Json to_json(const std::vector<IncomeStatementLine>& section) {
  Json out = Json::array();
  for (const auto& l : section)
    out.push_back(Json{{"account_number", l.account_number}, {"account_name", l.account_name}, {"amount", l.amount}});
  return out;
}

// The three sections become nested arrays, each beside its total. An empty section is sent as an
// empty array and not as null, because the overload starts from Json::array().
Json to_json(const IncomeStatement& is) {
  return Json{{"from_date", is.from_date},
              {"to_date", is.to_date},
              {"revenue", to_json(is.revenue)},
              {"total_revenue", is.total_revenue},
              {"cogs", to_json(is.cogs)},
              {"total_cogs", is.total_cogs},
              {"gross_profit", is.gross_profit},
              {"expenses", to_json(is.expenses)},
              {"total_expenses", is.total_expenses},
              {"net_income", is.net_income}};
}

Json to_json(const std::vector<BalanceSheetLine>& section) {
  Json out = Json::array();
  for (const auto& l : section)
    out.push_back(Json{{"account_number", l.account_number}, {"account_name", l.account_name}, {"balance", l.balance}});
  return out;
}

// Net income for the year to date is sent as a figure of its own beside total_equity, and the
// combined total comes ready from the core.
Json to_json(const BalanceSheet& bs) {
  return Json{{"as_of", bs.as_of},
              {"assets", to_json(bs.assets)},
              {"total_assets", bs.total_assets},
              {"liabilities", to_json(bs.liabilities)},
              {"total_liabilities", bs.total_liabilities},
              {"equity", to_json(bs.equity)},
              {"total_equity", bs.total_equity},
              {"net_income_ytd", bs.net_income_ytd},
              {"total_liabilities_and_equity", bs.total_liabilities_and_equity},
              {"is_balanced", bs.is_balanced}};
}

// A statement shows the posted journal only: beside its verdict it says how many documents are not in it yet
// (to be posted by "Sync GL", or refused by the ledger), null when that cannot be told.
Json with_waiting(Json statement, SQLite::Database& db) {
  // Runs after the statement has been computed, since that is this function's argument, but on the
  // same connection and under the caller's lock.
  const std::optional<uint64_t> waiting = documents_waiting(db);
  // Zero and unknown stay distinct: a set optional holding 0 is sent as 0, an empty one as null.
  // The test is on the optional, not on the number.
  statement["documents_waiting"] = waiting ? Json(*waiting) : Json(nullptr);
  return statement;
}

// A register can hold a year of the cash account's lines: each row is written out as it is read, straight into
// the reply's text, with the fields and texts dump_json would give the same rows.
void append_row(std::string& out, const RegisterLine& l) {
  // The field names are written by hand for each row, with no Json object in between, so a renamed
  // field has to be changed here. end() comes last, after the final field.
  JsonRow(out)
      .text("entry_number", l.entry_number)
      .text("entry_date", l.entry_date)
      .text("description", l.description)
      .number("debit", l.debit)
      .number("credit", l.credit)
      .number("running_balance", l.running_balance)
      .end();
}

// The net and cash figures are passed on as computed; a change to how they add up belongs in the
// core.
Json to_json(const CashFlowStatement& cf) {
  return Json{{"from_date", cf.from_date},
              {"to_date", cf.to_date},
              {"cash_from_customers", cf.cash_from_customers},
              {"cash_to_vendors", cf.cash_to_vendors},
              {"other_operating", cf.other_operating},
              {"net_operating", cf.net_operating},
              {"net_investing", cf.net_investing},
              {"net_financing", cf.net_financing},
              {"net_change", cf.net_change},
              {"beginning_cash", cf.beginning_cash},
              {"ending_cash", cf.ending_cash}};
}

void register_statements(CommandTable& t) {
  t.on("trial_balance", [](AppState* state, const Args& a) -> Json {
    auto as_of = a.opt_text("asOf");
    // The check takes the optional itself, so a missing date needs no branch here, and it runs
    // before the lock is taken.
    check_optional_date_format("As-of date", as_of);
    DbLock db(*state);
    // Both calls use the connection of one DbLock, which lives until the reply is built, so the
    // statement and its waiting count are read under the same lock.
    return with_waiting(to_json(trial_balance(db.conn(), as_of)), db.conn());
  });

  t.on("income_statement", [](AppState* state, const Args& a) -> Json {
    auto from = a.text("from");
    auto to = a.text("to");
    // The argument must be sent but may be empty. An empty start skips the check and goes to the
    // core as it is, while the end date is checked in every case.
    if (!from.empty()) check_date_format("From date", from);  // empty: from the first entry
    check_date_format("To date", to);
    DbLock db(*state);
    // Sent without a waiting count, as is the cash flow statement; only the trial balance and the
    // balance sheet pass through with_waiting.
    return to_json(compute_income_statement(db.conn(), from, to));
  });

  t.on("balance_sheet", [](AppState* state, const Args& a) -> Json {
    auto as_of = a.opt_text("asOf");
    DbLock db(*state);
    return with_waiting(to_json(balance_sheet(db.conn(), as_of)), db.conn());
  });

  t.on_text("account_register", [](AppState* state, const Args& a, ReplyText& out) {
    auto account_id = a.text("accountId");
    auto from = a.opt_text("from");
    auto to = a.opt_text("to");
    // Both dates are checked before the first row is written, so a badly formed one fails while
    // the reply is still empty.
    check_optional_date_format("From date", from);
    check_optional_date_format("To date", to);
    DbLock db(*state);
    // The core hands each line to add, which has append_row write it into the reply. The lambda
    // captures by reference and reads the database as it goes, so it has to finish inside this
    // handler, while db is still held.
    write_text_rows(out, append_row, [&](const auto& add) { account_register(db.conn(), account_id, from, to, add); });
  });

  t.on("cash_flow_statement", [](AppState* state, const Args& a) -> Json {
    auto from = a.text("from");
    auto to = a.text("to");
    // The same date rule as the income statement: an empty start is let through, an end date is
    // not.
    if (!from.empty()) check_date_format("From date", from);  // empty: from the first entry
    check_date_format("To date", to);
    DbLock db(*state);
    return to_json(cash_flow_statement(db.conn(), from, to));
  });
}

const CommandRegistration register_statements_registered(register_statements);

}  // namespace
}  // namespace plixa
