/*
 * Totals the sales orders of an optional date range and ranks the ten customers with the most
 * revenue. The filter text and its bound values are built once and used by both queries, so they
 * cover the same range and both leave out cancelled orders.
 */
#include "core/queries/sales_summary.h"

#include <SQLiteCpp/Statement.h>

#include "core/commands/master_rows.h"
#include "core/queries/row_list.h"
#include "core/util/clock.h"

namespace plixa {

SalesSummary sales_summary(SQLite::Database& db, const std::optional<std::string>& from,
                           const std::optional<std::string>& to) {
  // `created_at` carries a time of day, so a bare "To" date is turned into "before the next day".
  std::string filter = "WHERE LOWER(so.status) != 'cancelled'";
  std::vector<std::string> bounds;
  if (from) {
    bounds.push_back(*from);
    // The placeholder takes its number from the list's size after the push, so a lone "to" becomes
    // ?1 and follows "from" as ?2 otherwise.
    filter += " AND so.created_at >= ?" + std::to_string(bounds.size());
  }
  if (to) {
    const bool bare_date = is_valid_date(*to);
    // "2030-06-15" becomes "< 2030-06-16", which keeps an order made that afternoon; a bound with
    // a time is compared as given, inclusively.
    bounds.push_back(bare_date ? add_days(*to, 1) : *to);
    filter += (bare_date ? " AND so.created_at < ?" : " AND so.created_at <= ?") + std::to_string(bounds.size());
  }
  auto bind_bounds = [&](SQLite::Statement& st) {
    for (size_t i = 0; i < bounds.size(); ++i) st.bind(static_cast<int>(i + 1), bounds[i]);
  };

  SalesSummary s;
  SQLite::Statement totals(db, "SELECT COUNT(*), COALESCE(SUM(so.total), 0) FROM sales_orders so " + filter);
  bind_bounds(totals);
  totals.executeStep();
  s.total_orders = totals.getColumn(0).getInt64();
  s.total_revenue = totals.getColumn(1).getDouble();

  // Grouped by id, so customers sharing a name stay apart. The join drops orders without a
  // customer row, though the totals above count them.
  SQLite::Statement top(db,
                        "SELECT c.name, COUNT(*) as cnt, COALESCE(SUM(so.total), 0) as rev\n"
                        "         FROM sales_orders so JOIN customers c ON so.customer_id = c.id " +
                            filter + "\n         GROUP BY c.id ORDER BY rev DESC, c.name LIMIT 10");
  bind_bounds(top);
  s.top_customers = read_rows<TopCustomer>(top, [&](TopCustomer& t) {
    if (!top.getColumn(1).isInteger()) return false;
    t.order_count = top.getColumn(1).getInt64();
    return read_text(top.getColumn(0), t.customer_name) && read_number(top.getColumn(2), t.total_revenue);
  });
  return s;
}
}  // namespace plixa
