#include "core/exchange/monthly_trends.h"

#include <SQLiteCpp/Statement.h>

#include "core/platform/database.h"
#include "core/platform/row_reading.h"
#include "core/util/row_list.h"

namespace plixa {

std::vector<MonthlyTrend> monthly_trends(SQLite::Database& db, int64_t months, const std::string& today) {
  // The orders of the months asked for are found through their tables' creation-date indexes and read one by one,
  // spread over the whole table: mapped, their pages are not each copied into the connection's cache first.
  MappedRead mapped(db);
  // The series starts from the first of the month, so that stepping back from the 31st lands in the right month.
  SQLite::Statement st(db, R"sql(
    WITH RECURSIVE month_series(m) AS (
      SELECT strftime('%Y-%m', ?2, 'start of month', '-' || (?1 - 1) || ' months')
      UNION ALL
      SELECT strftime('%Y-%m', m || '-01', '+1 month')
      FROM month_series
      WHERE m < strftime('%Y-%m', ?2)
    ),
    first_month(m) AS (SELECT MIN(m) FROM month_series),
    rev AS (
      SELECT strftime('%Y-%m', created_at) AS m, COALESCE(SUM(total), 0) AS val
      FROM sales_orders WHERE status != 'draft' AND LOWER(status) != 'cancelled'
        AND created_at >= (SELECT m FROM first_month)
      GROUP BY 1
    ),
    costs AS (
      SELECT strftime('%Y-%m', created_at) AS m, COALESCE(SUM(total), 0) AS val
      FROM native_purchase_orders WHERE created_at >= (SELECT m FROM first_month)
      GROUP BY 1
    ),
    pay AS (
      SELECT m, TOTAL(val) AS val FROM (
        SELECT strftime('%Y-%m', payment_date) AS m, COALESCE(received_amount, amount) AS val
        FROM invoice_payments WHERE payment_date >= (SELECT m FROM first_month)
        UNION ALL
        SELECT strftime('%Y-%m', reversed_at), -COALESCE(received_amount, amount)
        FROM invoice_payments WHERE reversed_at >= (SELECT m FROM first_month)
      )
      GROUP BY 1
    )
    SELECT ms.m,
      COALESCE(r.val, 0),
      COALESCE(c.val, 0),
      COALESCE(p.val, 0)
    FROM month_series ms
    LEFT JOIN rev r ON r.m = ms.m
    LEFT JOIN costs c ON c.m = ms.m
    LEFT JOIN pay p ON p.m = ms.m
    ORDER BY ms.m
  )sql");
  st.bind(1, months);
  st.bind(2, today);
  return read_rows<MonthlyTrend>(st, [&](MonthlyTrend& t) {
    return read_text(st.getColumn(0), t.month) && read_number(st.getColumn(1), t.revenue) &&
           read_number(st.getColumn(2), t.costs) && read_number(st.getColumn(3), t.payments_received);
  });
}

}  // namespace plixa
