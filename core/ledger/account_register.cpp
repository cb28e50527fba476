#include "core/ledger/account_register.h"

#include <SQLiteCpp/Statement.h>

#include "core/platform/row_reading.h"
#include "core/util/error.h"

namespace plixa {

void account_register(SQLite::Database& db, const std::string& account_id, const std::optional<std::string>& from,
                      const std::optional<std::string>& to, const std::function<void(RegisterLine&)>& each) {
  std::string normal_balance;
  {
    SQLite::Statement st(db, "SELECT normal_balance FROM accounts WHERE id = ?1");
    st.bind(1, account_id);
    if (!st.executeStep() || !read_text(st.getColumn(0), normal_balance)) throw Error("Account not found");
  }

  // Fixed fragments only; the bounds are bound as ?2 and ?3. The lines' (account, date) index yields them in date
  // order; only each date's lines are sorted further. Each line finds its entry by the date it carries and the entry's
  // id, so the entries are read in date order too: by the id alone, every line would reach a random place of the
  // entries' id index.
  std::string sql =
      "SELECT je.entry_number, l.entry_date, je.description, l.debit, l.credit "
      "FROM journal_entry_lines l CROSS JOIN journal_entries je INDEXED BY idx_je_date_entry "
      "ON je.entry_date = l.entry_date AND je.id = l.journal_entry_id WHERE l.account_id = ?1";
  if (from) sql += " AND l.entry_date >= ?2";
  if (to) sql += " AND l.entry_date <= ?3";
  sql += " ORDER BY l.entry_date, je.entry_number, l.sort_order";
  SQLite::Statement st(db, sql);
  st.bind(1, account_id);
  if (from) st.bind(2, *from);
  if (to) st.bind(3, *to);

  const bool debit_normal = normal_balance == "debit";
  double running = 0.0;
  RegisterLine l;
  while (st.executeStep()) {
    if (!(read_text(st.getColumn(0), l.entry_number) && read_text(st.getColumn(1), l.entry_date) &&
          read_text(st.getColumn(2), l.description) && read_number(st.getColumn(3), l.debit) &&
          read_number(st.getColumn(4), l.credit)))
      continue;
    running += debit_normal ? l.debit - l.credit : l.credit - l.debit;
    l.running_balance = running;
    each(l);
  }
}

}  // namespace plixa
