#include "core/ledger/cash_flow.h"

#include <SQLiteCpp/Statement.h>

#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "core/platform/database.h"
#include "core/platform/row_reading.h"

namespace plixa {

namespace {

// Runs a query of one number with the period as ?1 and ?2.
double period_sum(SQLite::Database& db, const char* sql, const std::string& from, const std::string& to) {
  SQLite::Statement st(db, sql);
  st.bind(1, from);
  st.bind(2, to);
  return st.executeStep() ? st.getColumn(0).getDouble() : 0.0;
}

// The cash accounts' numbers, as the database reads a number as an integer (its leading digits; none reads as 0).
constexpr int64_t kFirstCash = 1000, kLastCash = 1099;
#define CASH_ACCOUNT(number) "(CAST(" number " AS INTEGER) BETWEEN 1000 AND 1099)"
static_assert(kFirstCash == 1000 && kLastCash == 1099, "CASH_ACCOUNT repeats the cash accounts' numbers");

enum class CashClass { Cash, Investing, Financing, Other };

// Every account's class by its number read as an integer: cash 1000 to 1099, investing 1500 to 1999, financing
// 2500 to 3999, anything else (a number the database cannot read as one included) other.
std::unordered_map<std::string, CashClass> account_classes(SQLite::Database& db) {
  std::unordered_map<std::string, CashClass> out;
  SQLite::Statement st(db, "SELECT id, CAST(account_number AS INTEGER) FROM accounts");
  std::string id;
  while (st.executeStep()) {
    if (!read_text(st.getColumn(0), id)) continue;
    const SQLite::Column number = st.getColumn(1);
    const int64_t n = number.getInt64();
    CashClass c = CashClass::Other;
    if (number.isInteger()) {
      if (n >= kFirstCash && n <= kLastCash)
        c = CashClass::Cash;
      else if (n >= 1500 && n <= 1999)
        c = CashClass::Investing;
      else if (n >= 2500 && n <= 3999)
        c = CashClass::Financing;
    }
    out.emplace(id, c);
  }
  return out;
}

// What one entry's lines move, each figure added line by line in the order the lines come (a figure with no
// line stays 0.0); an entry that moves cash adds its figures to the period's in entry order.
struct EntryMoves {
  double moved = 0.0;                                    // the cash lines' debits less credits
  double investing = 0.0, financing = 0.0, other = 0.0;  // the other lines' credits less debits

  void add(CashClass c, double debit, double credit) {
    switch (c) {
      case CashClass::Cash:
        moved += debit - credit;
        return;
      case CashClass::Investing:
        investing += credit - debit;
        return;
      case CashClass::Financing:
        financing += credit - debit;
        return;
      case CashClass::Other:
        other += credit - debit;
        return;
    }
  }

  // Adds this entry to the period when it moves cash, and starts the next entry.
  void close_into(EntryMoves& period) {
    if (std::fabs(moved) > 0.000001) {
      period.investing += investing;
      period.financing += financing;
      period.other += other;
    }
    *this = EntryMoves{};
  }
};

}  // namespace

CashFlowStatement cash_flow_statement(SQLite::Database& db, const std::string& from, const std::string& to) {
  OnePassRead pass(db);
  CashFlowStatement cf;
  cf.from_date = from;
  cf.to_date = to;

  // Payments received in the period, less those reversed in it and the credit refunds paid out in it.
  cf.cash_from_customers =
      period_sum(db,
                 "SELECT "
                 "(SELECT TOTAL(COALESCE(received_amount, amount)) FROM invoice_payments "
                 " WHERE date(payment_date) BETWEEN ?1 AND ?2) - "
                 "(SELECT TOTAL(COALESCE(received_amount, amount)) FROM invoice_payments "
                 " WHERE date(reversed_at) BETWEEN ?1 AND ?2) - "
                 "(SELECT TOTAL(amount) FROM credit_refunds WHERE date(created_at) BETWEEN ?1 AND ?2)",
                 from, to);

  double paid_to_vendors =
      period_sum(db,
                 "SELECT "
                 "(SELECT TOTAL(amount) FROM vendor_bill_payments WHERE payment_date BETWEEN ?1 AND ?2) - "
                 "(SELECT TOTAL(amount) FROM vendor_bill_payments "
                 " WHERE date(reversed_at) BETWEEN ?1 AND ?2)",
                 from, to);
  cf.cash_to_vendors = 0.0 - paid_to_vendors;  // never -0

  // Manual entries of the period that move cash; each of their non-cash lines is classed by its number. The
  // period's manual entries come from the entries' (date, id, source) index and each one's lines from the
  // lines' (date, entry) index, so both are read as one stretch in date order, entry by entry, and summed per
  // entry as they come, in that order. Each line finds its account's class in a table of the accounts read once
  // beforehand: in the statement, every line would reach an index of the accounts by its random id.
  {
    const std::unordered_map<std::string, CashClass> classes = account_classes(db);
    SQLite::Statement st(db,
                         "SELECT je.rowid, l.account_id, l.debit, l.credit"
                         " FROM journal_entries je INDEXED BY idx_je_date_entry"
                         " CROSS JOIN journal_entry_lines l INDEXED BY idx_jel_date_entry"
                         " ON l.entry_date = je.entry_date AND l.journal_entry_id = je.id"
                         " WHERE je.entry_date BETWEEN ?1 AND ?2"
                         " AND (je.source_type = 'manual' OR je.source_type IS NULL)"
                         " ORDER BY je.entry_date, je.id");
    st.bind(1, from);
    st.bind(2, to);
    EntryMoves entry, period;
    int64_t current = 0;
    bool any = false;
    std::string account;
    while (st.executeStep()) {
      const int64_t id = st.getColumn(0).getInt64();
      if (any && id != current) entry.close_into(period);
      current = id;
      any = true;
      if (!read_text(st.getColumn(1), account)) continue;
      auto it = classes.find(account);
      if (it == classes.end()) continue;  // a line of no account counts nowhere
      entry.add(it->second, st.getColumn(2).getDouble(), st.getColumn(3).getDouble());
    }
    if (any) entry.close_into(period);
    cf.net_investing = period.investing;
    cf.net_financing = period.financing;
    cf.other_operating = period.other;
  }

  {
    SQLite::Statement st(db,
                         // Per cash account, its lines before the period from the lines' covering index.
                         "SELECT TOTAL(l.debit) - TOTAL(l.credit) FROM accounts a"
                         " CROSS JOIN journal_entry_lines l INDEXED BY idx_jel_account_date ON l.account_id = a.id"
                         " WHERE l.entry_date < ?1 AND " CASH_ACCOUNT("a.account_number"));
    st.bind(1, from);
    if (st.executeStep()) cf.beginning_cash = st.getColumn(0).getDouble();
  }

  cf.net_operating = cf.cash_from_customers - paid_to_vendors + cf.other_operating;
  cf.net_change = cf.net_operating + cf.net_investing + cf.net_financing;
  cf.ending_cash = cf.net_change + cf.beginning_cash;
  return cf;
}

#undef CASH_ACCOUNT

}  // namespace plixa
