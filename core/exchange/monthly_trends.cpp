#include "core/exchange/monthly_trends.h"

#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <optional>
#include <string_view>

#include "core/platform/database.h"
#include "core/platform/row_reading.h"
#include "core/platform/sql_sum.h"

namespace plixa {

namespace {

// The months of the series, oldest first; each row of a figure is added to its month as it is read.
struct MonthSeries {
  std::vector<MonthlyTrend> months;

  // The place in the series of the month of a date as the database's date() writes it ("YYYY-MM-DD"), less work for
  // the database than strftime('%Y-%m'): for every year a series holds (four digits; a year before 0 matches none)
  // its first seven characters are that month. None for a month outside the series, or NULL (no date).
  std::optional<size_t> place(const SQLite::Column& date) const {
    if (!date.isText()) return std::nullopt;
    const char* text = date.getText();  // before its length, as SQLite asks
    const std::string_view m(text, std::min<size_t>(static_cast<size_t>(date.getBytes()), 7));
    const auto it = std::lower_bound(months.begin(), months.end(), m,
                                     [](const MonthlyTrend& t, std::string_view v) { return t.month < v; });
    if (it == months.end() || it->month != m) return std::nullopt;
    return static_cast<size_t>(it - months.begin());
  }

  // Adds each row of `rows` (its date() and a REAL value; the first month bound as ?1) to the `figure` of its
  // month, in the order the statement reads them: the order in which the database's own grouping by month added
  // them.
  void add(SQLite::Database& db, double MonthlyTrend::*figure, const char* rows) {
    SQLite::Statement st(db, rows);
    st.bind(1, months.front().month);
    while (st.executeStep()) {
      if (const std::optional<size_t> m = place(st.getColumn(0))) add_as_sql_sum(months[*m].*figure, st.getColumn(1));
    }
  }
};

// The series starts from the first of the month, so that stepping back from the 31st lands in the right month.
MonthSeries month_series(SQLite::Database& db, int64_t months, const std::string& today) {
  SQLite::Statement st(db, R"sql(
    WITH RECURSIVE month_series(m) AS (
      SELECT strftime('%Y-%m', ?2, 'start of month', '-' || (?1 - 1) || ' months')
      UNION ALL
      SELECT strftime('%Y-%m', m || '-01', '+1 month')
      FROM month_series
      WHERE m < strftime('%Y-%m', ?2)
    )
    SELECT m FROM month_series ORDER BY m
  )sql");
  st.bind(1, months);
  st.bind(2, today);
  MonthSeries s;
  while (st.executeStep()) {
    MonthlyTrend t;
    if (read_text(st.getColumn(0), t.month)) s.months.push_back(std::move(t));
  }
  return s;
}

}  // namespace

std::vector<MonthlyTrend> monthly_trends(SQLite::Database& db, int64_t months, const std::string& today) {
  // The orders of the months asked for are found through their tables' creation-date indexes and read one by one,
  // spread over the whole table: mapped, their pages are not each copied into the connection's cache first.
  MappedRead mapped(db);
  // A failing read gives no months at all, as the one statement that joined the three sums did.
  try {
    MonthSeries s = month_series(db, months, today);
    if (s.months.empty()) return {};
    // Each figure's rows are added up month by month as they are read, where a sort of them by month went first.
    s.add(db, &MonthlyTrend::revenue,
          "SELECT date(created_at), total FROM sales_orders"
          " WHERE status != 'draft' AND LOWER(status) != 'cancelled' AND created_at >= ?1");
    s.add(db, &MonthlyTrend::costs,
          "SELECT date(created_at), total FROM native_purchase_orders WHERE created_at >= ?1");
    // Payments in the table's order, those received in the month and then those reversed in it.
    s.add(db, &MonthlyTrend::payments_received, R"sql(
      SELECT date(payment_date), COALESCE(received_amount, amount)
      FROM invoice_payments WHERE payment_date >= ?1
      UNION ALL
      SELECT date(reversed_at), -COALESCE(received_amount, amount)
      FROM invoice_payments WHERE reversed_at >= ?1
    )sql");
    for (MonthlyTrend& t : s.months)
      for (double* figure : {&t.revenue, &t.costs, &t.payments_received}) *figure = coalesced_sql_sum(*figure);
    return std::move(s.months);
  } catch (const SQLite::Exception&) {
    return {};
  }
}

}  // namespace plixa
