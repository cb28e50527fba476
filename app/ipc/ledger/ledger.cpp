// The ledger's commands: chart of accounts, fiscal periods, manual journal entries, journal browsing.
#include <fmt/format.h>

#include "app/ipc/dispatcher.h"
#include "app/ipc/handler_kit.h"
#include "core/access/sessions.h"
#include "core/ledger/accounts.h"
#include "core/ledger/fiscal_periods.h"
#include "core/ledger/journal_lists.h"
#include "core/ledger/manual_journal.h"

namespace plixa {
namespace {

Json to_json(const Account& a) {
  return Json{{"id", a.id},
              {"account_number", a.account_number},
              {"name", a.name},
              {"account_type", a.account_type},
              {"normal_balance", a.normal_balance},
              {"is_system", a.is_system},
              {"is_active", a.is_active},
              {"description", opt_json(a.description)}};
}

Json to_json(const FiscalPeriod& p) {
  return Json{{"id", p.id},
              {"year", p.year},
              {"month", p.month},
              {"is_locked", p.is_locked},
              {"closed_at", opt_json(p.closed_at)}};
}

Json to_json(const JournalEntrySummary& e) {
  return Json{{"id", e.id},
              {"entry_number", e.entry_number},
              {"entry_date", e.entry_date},
              {"description", e.description},
              {"source_type", opt_json(e.source_type)},
              {"total_debits", e.total_debits},
              {"created_at", e.created_at}};
}

// Debit and credit stay separate figures on each line, as they are stored in the detail, and are
// not netted into one signed amount.
Json to_json(const JournalEntryDetail& d) {
  Json lines = Json::array();
  for (const auto& l : d.lines)
    lines.push_back(Json{{"account_number", l.account_number},
                         {"account_name", l.account_name},
                         {"debit", l.debit},
                         {"credit", l.credit},
                         {"description", opt_json(l.description)}});
  return Json{{"id", d.id},
              {"entry_number", d.entry_number},
              {"entry_date", d.entry_date},
              {"description", d.description},
              {"source_type", opt_json(d.source_type)},
              {"source_id", opt_json(d.source_id)},
              {"lines", lines}};
}

// A journal line comes as an object {account_id, debit, credit, description?} or as an array of exactly those
// four values in that order.
JeLineInput read_line(const Json& v) {
  constexpr const char* kStruct = "struct JeLineInput";
  if (v.is_array()) {
    // The length is tested before any element is touched, because indexing a constant array past
    // its end is undefined. The description must therefore be sent in this form, if only as null:
    // ["a1", 100, 0, null] is a debit of 100 without a memo, while ["a1", 100, 0] is refused for
    // its length.
    if (v.size() != 4) throw RecordError(invalid_length(v.size(), fmt::format("{} with 4 elements", kStruct)));
    // Takes whole and fractional JSON numbers alike, so 100 becomes 100.0, but refuses the text
    // "100".
    auto number = [](const Json& x) {
      if (!x.is_number()) throw RecordError(invalid_type(x, "f64"));
      return x.get<double>();
    };
    // The account and the memo are checked before the two amounts, which are converted only when
    // the result is built. An array with both a bad memo and a bad debit is thus reported for the
    // memo.
    if (!v[0].is_string()) throw RecordError(invalid_type(v[0], "a string"));
    std::optional<std::string> memo;
    if (!v[3].is_null()) {
      if (!v[3].is_string()) throw RecordError(invalid_type(v[3], "a string"));
      memo = v[3].get<std::string>();
    }
    return JeLineInput{v[0].get<std::string>(), number(v[1]), number(v[2]), memo};
  }
  // Anything that is not an array goes to the record reader. Here the description may be left out,
  // and the fields are read in the order written, so a bad debit is reported before a bad
  // description.
  RecordReader r(v, kStruct);
  return JeLineInput{r.text("account_id"), r.number("debit"), r.number("credit"), r.opt_text("description")};
}

// Reads the lines argument as a whole: one bad line rejects them all. An empty array gives an
// empty list, and debits are not compared with credits here, so create_manual_je receives the
// lines just as they were sent.
std::vector<JeLineInput> read_lines(const Args& a, const char* key) {
  const Json& v = a.any(key);
  if (!v.is_array()) a.fail(key, invalid_type(v, "a sequence"));
  std::vector<JeLineInput> lines;
  try {
    for (const Json& item : v) lines.push_back(read_line(item));
  } catch (const RecordError& e) {
    // read_line knows only the record's own fault. Catching it here adds the name of the argument,
    // so a bad line is reported the same way as an argument that is no array.
    a.fail(key, e.what());
  }
  return lines;
}

void register_ledger(CommandTable& t) {
  // ---- chart of accounts
  t.on("list_accounts", [](AppState* state, const Args& a) -> Json {
    // This flag must be sent; there is no default when it is left out.
    bool include_inactive = a.yes_no("includeInactive");
    DbLock db(*state);
    return json_array(list_accounts(db.conn(), include_inactive), to_json);
  });

  t.on("create_account", [](AppState* state, const Args& a) -> Json {
    CreateAccountInput input{a.text("accountNumber"), a.text("name"), a.text("accountType"), a.text("normalBalance"),
                             a.opt_text("description")};
    DbLock db(*state);
    return create_account(db.conn(), input);
  });

  t.on("update_account", [](AppState* state, const Args& a) -> Json {
    // Only the id is required. An isActive that was not sent stays distinct from false, so a
    // change of name alone does not read as a request to deactivate the account.
    UpdateAccountInput input{a.text("id"), a.opt_text("name"), a.opt_text("description"), a.opt_yes_no("isActive")};
    DbLock db(*state);
    update_account(db.conn(), input);
    return nullptr;
  });

  // ---- fiscal periods
  t.on("list_fiscal_periods", [](AppState* state, const Args&) -> Json {
    DbLock db(*state);
    return json_array(list_fiscal_periods(db.conn()), to_json);
  });

  t.on("set_period_lock", [](AppState* state, const Args& a) -> Json {
    // These reads check only that year and month are whole numbers within 32 bits. A month of 13
    // passes them and reaches set_period_lock.
    int64_t year = a.whole("year", "i32", INT32_MIN, INT32_MAX);
    int64_t month = a.whole("month", "i32", INT32_MIN, INT32_MAX);
    bool lock = a.yes_no("lock");
    // Resolved before the lock is taken, then passed along so that the operation knows who asked
    // for the change.
    auto user = a.caller();
    DbLock db(*state);
    return to_json(set_period_lock(db.conn(), year, month, lock, user));
  });

  // ---- journal entries
  t.on("create_manual_je", [](AppState* state, const Args& a) -> Json {
    // The braces fix the order of the reads: date, description, then lines. The request key is
    // read after them, so a fault in the entry itself is reported first.
    ManualJeInput input{a.text("entryDate"), a.text("description"), read_lines(a, "lines")};
    auto request_key = a.request_key();
    DbLock db(*state);
    return create_manual_je(db.conn(), input, request_key);
  });

  t.on("list_journal_entries", [](AppState* state, const Args& a) -> Json {
    // Either end of the date range may be left out on its own, and an open end is passed on as an
    // empty optional.
    auto from = a.opt_text("from");
    auto to = a.opt_text("to");
    DbLock db(*state);
    return json_array(list_journal_entries(db.conn(), from, to), to_json);
  });

  // The entry and its lines are read and written to JSON under one hold of the lock.
  t.on("get_journal_entry_detail", by_id("id", get_journal_entry_detail, to_json));
}

// Registers the ledger's commands as a side effect of constructing this object, so it must stay
// even though nothing refers to it.
const CommandRegistration register_ledger_registered(register_ledger);

}  // namespace
}  // namespace plixa
