/*
 * Checks a journal entry typed in by a user and hands it to the posting engine. The checks and the
 * posting run together as the callback of with_request_key, so a repeated key is answered from its
 * receipt without checking again. The callback yields the new id as JSON, which is turned back
 * into a string at the end.
 */
#include "core/ledger/manual_journal.h"

#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>

#include <cmath>

#include "core/platform/mutation_receipts.h"
#include "core/util/clock.h"
#include "core/util/error.h"
#include "core/util/input_checks.h"
#include "core/util/json.h"
#include "core/util/money.h"

namespace plixa {

namespace {

// A typed-in amount more than a millionth away from its cents holds a fraction of a cent. Non-finite values pass
// here and are refused by the line checks.
bool has_fraction_of_cent(double x) { return std::fabs(x - round_cents(x)) > 0.000001; }

// An inactive account passes here and is refused later, while posting.
bool account_exists(SQLite::Database& db, const std::string& account_id) {
  SQLite::Statement st(db, "SELECT COUNT(*) FROM accounts WHERE id = ?1");
  st.bind(1, account_id);
  st.executeStep();
  return st.getColumn(0).getInt64() >= 1;
}
}  // namespace

std::string manual_je_payload(const ManualJeInput& input) {
  Json lines = Json::array();
  // A repeat is recognised by this text, so changing its shape makes older keys look reused for
  // different data.
  for (const JeLineInput& l : input.lines)
    lines.push_back(Json{{"account_id", l.account_id},
                         {"debit", l.debit},
                         {"credit", l.credit},
                         {"description", opt_json(l.description)}});
  return dump_json(Json{{"entry_date", input.entry_date}, {"description", input.description}, {"lines", lines}});
}

std::string create_manual_je(SQLite::Database& db, const ManualJeInput& input, const RequestKey& request_key) {
  Json result = with_request_key(db, request_key, manual_je_payload(input), [&]() -> Json {
    check_date("Entry date", input.entry_date);
    check_text("Description", input.description);
    for (const JeLineInput& l : input.lines) check_optional_text("Line memo", l.description);
    // 10.005 is refused: it lies half a cent from the nearest cent.
    for (const JeLineInput& l : input.lines)
      if (has_fraction_of_cent(l.debit) || has_fraction_of_cent(l.credit))
        throw Error("Journal amounts must use whole cents");
    validate_journal_lines(input.lines);
    for (size_t i = 0; i < input.lines.size(); ++i)
      if (!account_exists(db, input.lines[i].account_id))
        throw Error(fmt::format("Line {}: account '{}' not found", i + 1, input.lines[i].account_id));
    return create_journal_entry(db, input.entry_date, input.description, std::string("manual"), std::nullopt,
                                input.lines)
        .id;
  });
  // The result may come from a stored receipt instead of the callback, so its type is checked.
  if (!result.is_string()) throw Error(invalid_type(result, "a string"));
  return result.get<std::string>();
}

}  // namespace plixa
