#include "core/ledger/account_register.h"

#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "core/platform/database.h"
#include "core/platform/row_reading.h"
#include "core/util/error.h"

namespace plixa {

namespace {

// A line's place within its entry as the database orders it: numbers first, by value, then any other value (kept
// in the order it came).
struct Place {
  bool number = true;
  double value = 0.0;
  bool operator<(const Place& o) const { return number && (!o.number || value < o.value); }
};

Place read_place(const SQLite::Column& c) {
  if (c.isInteger() || c.isFloat()) return Place{true, c.getDouble()};
  return Place{false, 0.0};
}

// The lines of one date as they are read, kept from date to date so that their texts keep their room.
class DayLines {
 public:
  // Room for the next line read, and for its place within its entry.
  RegisterLine& next() {
    if (used_ == lines_.size()) {
      lines_.emplace_back();
      places_.emplace_back();
    }
    return lines_[used_++];
  }
  Place& place_of_last() { return places_[used_ - 1]; }
  void drop_last() { --used_; }
  // The line just read is of another date than the ones before it.
  bool last_starts_a_new_date() const { return used_ > 1 && lines_[used_ - 1].entry_date != lines_[0].entry_date; }

  // Hands on the lines before the last one; the last one starts the next date.
  void hand_on_all_but_last(bool debit_normal, double& running, const std::function<void(RegisterLine&)>& each) {
    const size_t n = used_ - 1;
    hand_on(n, debit_normal, running, each);
    std::swap(lines_[0], lines_[n]);
    std::swap(places_[0], places_[n]);
    used_ = 1;
  }
  void hand_on_all(bool debit_normal, double& running, const std::function<void(RegisterLine&)>& each) {
    hand_on(used_, debit_normal, running, each);
    used_ = 0;
  }

 private:
  // The first n lines in entry-number order (as text), each entry's lines in their own order, with their running
  // balances. Lines of one entry with the same place keep the order they came in (by their amounts).
  void hand_on(size_t n, bool debit_normal, double& running, const std::function<void(RegisterLine&)>& each) {
    order_.resize(n);
    std::iota(order_.begin(), order_.end(), size_t{0});
    std::stable_sort(order_.begin(), order_.end(), [this](size_t a, size_t b) {
      const int by_number = lines_[a].entry_number.compare(lines_[b].entry_number);
      return by_number != 0 ? by_number < 0 : places_[a] < places_[b];
    });
    for (size_t i : order_) {
      RegisterLine& l = lines_[i];
      running += debit_normal ? l.debit - l.credit : l.credit - l.debit;
      l.running_balance = running;
      each(l);
    }
  }

  std::vector<RegisterLine> lines_;
  std::vector<Place> places_;
  std::vector<size_t> order_;
  size_t used_ = 0;
};

}  // namespace

void account_register(SQLite::Database& db, const std::string& account_id, const std::optional<std::string>& from,
                      const std::optional<std::string>& to, const std::function<void(RegisterLine&)>& each) {
  std::string normal_balance;
  {
    SQLite::Statement st(db, "SELECT normal_balance FROM accounts WHERE id = ?1");
    st.bind(1, account_id);
    if (!st.executeStep() || !read_text(st.getColumn(0), normal_balance)) throw Error("Account not found");
  }

  // Fixed fragments only; the bounds are bound as ?2 and ?3. The lines' (account, date, amounts, entry, order)
  // index yields them in date order without reading a line itself; each line finds its entry by the date it
  // carries and the entry's id, so the entries are read in date order too (by the id alone, every line would
  // reach a random place of the entries' id index). A date's lines are put in entry-number order and each
  // entry's in its own order here, a few at a time, rather than by the database in a temporary tree of its own.
  std::string sql =
      "SELECT je.entry_number, l.entry_date, je.description, l.debit, l.credit, l.sort_order "
      "FROM journal_entry_lines l INDEXED BY idx_jel_account_entry "
      "CROSS JOIN journal_entries je INDEXED BY idx_je_date_entry "
      "ON je.entry_date = l.entry_date AND je.id = l.journal_entry_id WHERE l.account_id = ?1";
  if (from) sql += " AND l.entry_date >= ?2";
  if (to) sql += " AND l.entry_date <= ?3";
  sql += " ORDER BY l.entry_date, l.debit, l.credit, l.journal_entry_id, l.sort_order";
  SQLite::Statement st(db, sql);
  st.bind(1, account_id);
  if (from) st.bind(2, *from);
  if (to) st.bind(3, *to);

  OnePassRead pass(db);
  const bool debit_normal = normal_balance == "debit";
  double running = 0.0;
  DayLines day;
  while (st.executeStep()) {
    RegisterLine& l = day.next();
    if (!(read_text(st.getColumn(0), l.entry_number) && read_text(st.getColumn(1), l.entry_date) &&
          read_text(st.getColumn(2), l.description) && read_number(st.getColumn(3), l.debit) &&
          read_number(st.getColumn(4), l.credit))) {
      day.drop_last();
      continue;
    }
    day.place_of_last() = read_place(st.getColumn(5));
    if (day.last_starts_a_new_date()) day.hand_on_all_but_last(debit_normal, running, each);
  }
  day.hand_on_all(debit_normal, running, each);
}

}  // namespace plixa
