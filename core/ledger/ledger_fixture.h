// Small helpers for the ledger tests: journal lines, engine postings, counters.
#pragma once
#include <SQLiteCpp/Statement.h>

#include <string>
#include <vector>

#include "core/access/users_fixture.h"
#include "core/ledger/posting.h"

namespace plixa::test {

inline JeLineInput dr(const std::string& account, double amount) { return JeLineInput{account, amount, 0.0, {}}; }
inline JeLineInput cr(const std::string& account, double amount) { return JeLineInput{account, 0.0, amount, {}}; }

// Posts through the engine; returns the message of its failure, or "" on success.
inline std::string post_error(App& app, const std::string& date, const std::vector<JeLineInput>& lines,
                              const std::string& source_type = "test", const std::string& source_id = "t-1") {
  try {
    create_journal_entry(app.db(), date, "entry", source_type, source_id, lines);
    return "";
  } catch (const std::exception& e) {
    return e.what();
  }
}

// Rows of one of the ledger's tables (the names are fixed by the tests).
inline long long ledger_rows(App& app, const std::string& table) {
  SQLite::Statement st(app.db(), "SELECT COUNT(*) FROM " + table);
  st.executeStep();
  return st.getColumn(0).getInt64();
}

// The counter of journal entry numbers.
inline long long je_counter(App& app) {
  SQLite::Statement st(app.db(), "SELECT next_number FROM number_sequences WHERE entity_type = 'journal_entry'");
  st.executeStep();
  return st.getColumn(0).getInt64();
}

// A one-line JSON manual-entry line.
inline Json je_line(const std::string& account, double debit, double credit) {
  return Json{{"account_id", account}, {"debit", debit}, {"credit", credit}};
}

}  // namespace plixa::test
