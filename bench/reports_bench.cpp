// The receivables aging, the sales summary and the global search over a book of 100,000 customers, 100,000
// invoices and 100,000 sales orders, with UUID ids, dates over three years and one customer name in a hundred
// holding "Acme". Each command runs through the dispatcher, as the page calls it.
//
//   build/<dir>/plixa_bench --benchmark_filter=Reports
#include <benchmark/benchmark.h>

#include <SQLiteCpp/Transaction.h>
#include <fmt/format.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>

#include "app/ipc/dispatcher.h"
#include "app/startup.h"
#include "core/util/clock.h"
#include "core/util/ids.h"

namespace plixa {
namespace {

namespace fs = std::filesystem;

constexpr int kRows = 100000;

struct Book {
  fs::path dir;
  std::shared_ptr<AppState> state;
  ~Book() {
    if (state) shutdown_app(*state);
    state.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

std::unique_ptr<Book> build() {
  auto b = std::make_unique<Book>();
  b->dir = fs::temp_directory_path() / ("plixa-bench-reports-" + random_hex(6));
  fs::create_directories(b->dir);
  b->state = setup_app(b->dir, StartupOptions{false});
  SQLite::Database& db = *b->state->db->value.conn;

  SQLite::Transaction tx(db);
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> day(0, 3 * 365 - 1), cents(100, 1000000), pick(0, kRows - 1), tenth(0, 9);
  const char* const kStatuses[] = {"draft", "sent", "sent", "sent", "paid", "paid", "paid", "void", "sent", "paid"};
  const char* const kOrderStatuses[] = {"draft", "confirmed", "shipped", "closed", "cancelled"};
  std::vector<std::string> customers;
  SQLite::Statement customer(db,
                             "INSERT INTO customers (id, customer_number, name, email, phone) "
                             "VALUES (?1, ?2, ?3, ?4, ?5)");
  for (int i = 0; i < kRows; ++i) {
    customers.push_back(new_uuid_v4());
    customer.reset();
    customer.bind(1, customers.back());
    customer.bind(2, fmt::format("C-{}", 1001 + i));
    customer.bind(3, i % 100 == 0 ? fmt::format("Acme Works {}", i) : fmt::format("Customer {:06}", i));
    customer.bind(4, fmt::format("buyer{}@example.test", i));
    customer.bind(5, fmt::format("555-{:07}", i));
    customer.exec();
  }
  SQLite::Statement invoice(db,
                            "INSERT INTO invoices (id, invoice_number, customer_id, status, due_date, total, "
                            "amount_paid, balance_due, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
  SQLite::Statement order(db,
                          "INSERT INTO sales_orders (id, order_number, customer_id, status, total, created_at) "
                          "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  for (int i = 0; i < kRows; ++i) {
    const std::string date = add_days("2023-01-01", day(rng));
    const double total = cents(rng) / 100.0;
    const char* status = kStatuses[tenth(rng)];
    const bool settled = std::string(status) == "paid";
    invoice.reset();
    invoice.bind(1, new_uuid_v4());
    invoice.bind(2, fmt::format("INV-{}", 1001 + i));
    invoice.bind(3, customers[static_cast<size_t>(pick(rng))]);
    invoice.bind(4, status);
    if (tenth(rng) == 0)
      invoice.bind(5);  // no due date
    else
      invoice.bind(5, add_days(date, 30));
    invoice.bind(6, total);
    invoice.bind(7, settled ? total : 0.0);
    invoice.bind(8, settled ? 0.0 : total);
    invoice.bind(9, date + " 10:00:00");
    invoice.exec();

    order.reset();
    order.bind(1, new_uuid_v4());
    order.bind(2, fmt::format("SO-{}", 1001 + i));
    order.bind(3, customers[static_cast<size_t>(pick(rng))]);
    order.bind(4, kOrderStatuses[i % 5]);
    order.bind(5, total);
    order.bind(6, add_days("2023-01-01", day(rng)) + " 09:30:00");
    order.exec();
  }
  tx.commit();
  db.exec("ANALYZE");
  return b;
}

Book& book() {
  static std::unique_ptr<Book> b = build();
  return *b;
}

void run(benchmark::State& bench, const char* command, const Json& args) {
  Book& b = book();
  size_t size = 0;
  for (auto _ : bench) {
    Reply r = dispatch(command, args, b.state.get());
    if (!r.ok) {
      bench.SkipWithError(r.error.c_str());
      return;
    }
    size = r.value.is_array() ? r.value.size() : 1;
    benchmark::DoNotOptimize(r);
  }
  bench.counters["rows_out"] = static_cast<double>(size);
}

void BM_ReportsArAging(benchmark::State& b) { run(b, "get_ar_aging", Json::object()); }
void BM_ReportsDashboardKpis(benchmark::State& b) { run(b, "get_dashboard_kpis", Json::object()); }
void BM_ReportsSalesSummaryAll(benchmark::State& b) { run(b, "get_sales_summary", Json::object()); }
void BM_ReportsSalesSummaryYear(benchmark::State& b) {
  run(b, "get_sales_summary", {{"fromDate", "2025-01-01"}, {"toDate", "2025-12-31"}});
}
void BM_ReportsMonthlyTrends(benchmark::State& b) { run(b, "get_monthly_trends", {{"months", 24}}); }
// A name that one customer in a hundred holds, and a text that nothing holds (every row is read).
void BM_ReportsSearchCommon(benchmark::State& b) { run(b, "global_search", {{"query", "acme"}, {"limit", 30}}); }
void BM_ReportsSearchNothing(benchmark::State& b) { run(b, "global_search", {{"query", "zzqx"}, {"limit", 30}}); }
void BM_ReportsSearchNumber(benchmark::State& b) { run(b, "global_search", {{"query", "INV-99999"}, {"limit", 30}}); }

BENCHMARK(BM_ReportsArAging)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportsDashboardKpis)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportsSalesSummaryAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportsSalesSummaryYear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportsMonthlyTrends)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportsSearchCommon)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportsSearchNothing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportsSearchNumber)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace plixa
