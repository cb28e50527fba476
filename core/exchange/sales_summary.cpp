#include "core/exchange/sales_summary.h"

#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/platform/database.h"
#include "core/platform/row_reading.h"
#include "core/platform/sql_sum.h"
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

  // The orders are read in one pass over the table: mapped, its pages are not each copied into the connection's cache.
  MappedRead mapped(db);
  SalesSummary s;
  // Without bounds the totals are those of the same pass, whose rows come in the order the database's own sum over
  // the table would read them; with bounds that sum reads them through the creation-date index, in its order, and so
  // it is still asked for.
  const bool whole_table = bounds.empty();
  if (!whole_table) {
    SQLite::Statement totals(db, "SELECT COUNT(*), COALESCE(SUM(so.total), 0) FROM sales_orders so " + filter);
    bind_bounds(totals);
    totals.executeStep();
    s.total_orders = totals.getColumn(0).getInt64();
    s.total_revenue = totals.getColumn(1).getDouble();
  }

  // The orders are summed per customer, each customer's in the table's order, as the database's grouping added them;
  // a table of the customers replaces its sort of every order by customer id.
  struct Group {
    const std::string* customer_id = nullptr;
    int64_t order_count = 0;
    double revenue = 0.0;
  };
  std::unordered_map<std::string, Group> by_customer;
  double total = 0.0;
  try {
    SQLite::Statement orders(db, "SELECT so.customer_id, so.total FROM sales_orders so NOT INDEXED " + filter);
    bind_bounds(orders);
    std::string customer_id;
    while (orders.executeStep()) {
      if (whole_table) {
        ++s.total_orders;
        add_as_sql_sum(total, orders.getColumn(1));
      }
      if (!read_text(orders.getColumn(0), customer_id)) continue;  // a group without a readable id is left out
      Group& g = by_customer[customer_id];
      ++g.order_count;
      add_as_sql_sum(g.revenue, orders.getColumn(1));
    }
  } catch (const SQLite::Exception&) {
    if (whole_table) throw;  // as the totals' own statement would have
    return s;
  }
  if (whole_table) s.total_revenue = coalesced_sql_sum(total);

  // Best first, those of equal revenue by customer id: popped from a heap, as far as the ten reach. A name is
  // looked up only for a customer that can still be among the ten, where the name orders those of equal revenue.
  std::vector<Group> ranked;
  ranked.reserve(by_customer.size());
  for (auto& [customer_id, g] : by_customer) {
    g.customer_id = &customer_id;
    ranked.push_back(g);
  }
  const auto after = [](const Group& a, const Group& b) {
    const double ra = coalesced_sql_sum(a.revenue), rb = coalesced_sql_sum(b.revenue);
    return ra != rb ? ra < rb : *a.customer_id > *b.customer_id;
  };
  std::make_heap(ranked.begin(), ranked.end(), after);
  SQLite::Statement name(db, "SELECT name FROM customers WHERE id = ?1");
  std::vector<TopCustomer>& best = s.top_customers;
  try {
    for (auto end = ranked.end(); end != ranked.begin(); --end) {
      std::pop_heap(ranked.begin(), end, after);
      const Group& g = *(end - 1);
      TopCustomer t;
      t.total_revenue = coalesced_sql_sum(g.revenue);
      if (best.size() >= kTopCustomers && t.total_revenue < best[kTopCustomers - 1].total_revenue) break;
      name.reset();
      name.bind(1, *g.customer_id);
      if (!name.executeStep() || !read_text(name.getColumn(0), t.customer_name)) continue;
      t.order_count = g.order_count;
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
