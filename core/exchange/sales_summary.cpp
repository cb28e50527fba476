#include "core/exchange/sales_summary.h"

#include <SQLiteCpp/Statement.h>

#include <algorithm>

#include "core/platform/database.h"
#include "core/platform/row_reading.h"
#include "core/util/clock.h"

namespace plixa {

namespace {
constexpr size_t kTopCustomers = 10;
}  // namespace

SalesSummary sales_summary(SQLite::Database& db, const std::optional<std::string>& from,
                           const std::optional<std::string>& to) {
  // `created_at` carries a time of day, so a bare "To" date is turned into "before the next day".
  std::string filter = "WHERE LOWER(so.status) != 'cancelled'";
  std::vector<std::string> bounds;
  if (from) {
    bounds.push_back(*from);
    filter += " AND so.created_at >= ?" + std::to_string(bounds.size());
  }
  if (to) {
    const bool bare_date = is_valid_date(*to);
    bounds.push_back(bare_date ? add_days(*to, 1) : *to);
    filter += (bare_date ? " AND so.created_at < ?" : " AND so.created_at <= ?") + std::to_string(bounds.size());
  }
  auto bind_bounds = [&](SQLite::Statement& st) {
    for (size_t i = 0; i < bounds.size(); ++i) st.bind(static_cast<int>(i + 1), bounds[i]);
  };

  // Both statements read the whole table: mapped, its pages are not each copied into the connection's cache.
  MappedRead mapped(db);
  SalesSummary s;
  SQLite::Statement totals(db, "SELECT COUNT(*), COALESCE(SUM(so.total), 0) FROM sales_orders so " + filter);
  bind_bounds(totals);
  totals.executeStep();
  s.total_orders = totals.getColumn(0).getInt64();
  s.total_revenue = totals.getColumn(1).getDouble();

  // The orders are summed per customer in one pass over the table, best first; a name is looked up only for a
  // customer that can still be among the ten, where the name orders those of equal revenue.
  SQLite::Statement groups(db,
                           "SELECT so.customer_id, COUNT(*), COALESCE(SUM(so.total), 0) AS rev "
                           "FROM sales_orders so NOT INDEXED " +
                               filter + " GROUP BY so.customer_id ORDER BY rev DESC");
  bind_bounds(groups);
  SQLite::Statement name(db, "SELECT name FROM customers WHERE id = ?1");
  std::vector<TopCustomer>& best = s.top_customers;
  try {
    while (groups.executeStep()) {
      TopCustomer t;
      std::string customer_id;
      if (!groups.getColumn(1).isInteger() || !read_number(groups.getColumn(2), t.total_revenue) ||
          !read_text(groups.getColumn(0), customer_id))
        continue;
      if (best.size() >= kTopCustomers && t.total_revenue < best[kTopCustomers - 1].total_revenue) break;
      name.reset();
      name.bind(1, customer_id);
      if (!name.executeStep() || !read_text(name.getColumn(0), t.customer_name)) continue;
      t.order_count = groups.getColumn(1).getInt64();
      best.push_back(std::move(t));
    }
  } catch (const SQLite::Exception&) {
  }
  std::stable_sort(best.begin(), best.end(), [](const TopCustomer& a, const TopCustomer& b) {
    return a.total_revenue != b.total_revenue ? a.total_revenue > b.total_revenue : a.customer_name < b.customer_name;
  });
  if (best.size() > kTopCustomers) best.resize(kTopCustomers);
  return s;
}
}  // namespace plixa
