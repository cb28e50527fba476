// The trial balance and the balance sheet over a ledger of one million journal lines: 500,000 two-line entries
// spread evenly over the five years 2021 to 2025. The argument is the number of months from the first entry to
// the as-of date, so the lines in range grow with it while the ledger stays the same: the cost of a statement
// should follow `lines_in_range`, not the whole ledger.
//
//   build/<dir>/plixa_bench --benchmark_filter=Statement
#include <benchmark/benchmark.h>

#include <SQLiteCpp/Transaction.h>
#include <fmt/format.h>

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

constexpr int kEntries = 500000;  // two lines each
constexpr int kYears = 5;
constexpr int kFirstYear = 2021;

struct Ledger {
  fs::path dir;
  std::shared_ptr<AppState> state;

  ~Ledger() {
    if (state) shutdown_app(*state);
    state.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

std::unique_ptr<Ledger> build() {
  auto l = std::make_unique<Ledger>();
  l->dir = fs::temp_directory_path() / ("plixa-bench-ledger-" + random_hex(6));
  fs::create_directories(l->dir);
  l->state = setup_app(l->dir, StartupOptions{false});
  SQLite::Database& db = *l->state->db->value.conn;

  std::vector<std::string> accounts;
  {
    SQLite::Statement st(db, "SELECT id FROM accounts ORDER BY account_number");
    while (st.executeStep()) accounts.push_back(st.getColumn(0).getString());
  }
  const int days = kYears * 365;
  const std::string first_day = fmt::format("{}-01-01", kFirstYear);
  std::vector<std::string> dates;
  for (int d = 0; d < days; ++d) dates.push_back(add_days(first_day, d));

  SQLite::Transaction tx(db);
  SQLite::Statement entry(db,
                          "INSERT INTO journal_entries (id, entry_number, entry_date, description, source_type) "
                          "VALUES (?1, ?2, ?3, 'bench', 'manual')");
  SQLite::Statement line(db,
                         "INSERT INTO journal_entry_lines (id, journal_entry_id, account_id, debit, credit, sort_order) "
                         "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  std::mt19937 rng(42);
  std::uniform_int_distribution<size_t> pick(0, accounts.size() - 1);
  std::uniform_int_distribution<int> cents(1, 500000);
  for (int i = 0; i < kEntries; ++i) {
    std::string id = fmt::format("e{}", i);
    entry.reset();
    entry.bind(1, id);
    entry.bind(2, fmt::format("JE-{}", 1001 + i));
    entry.bind(3, dates[static_cast<size_t>(i) * days / kEntries]);
    entry.exec();
    double amount = cents(rng) / 100.0;
    size_t a = pick(rng), b = pick(rng);
    if (a == b) b = (b + 1) % accounts.size();
    for (int k = 0; k < 2; ++k) {
      line.reset();
      line.bind(1, fmt::format("{}-{}", id, k));
      line.bind(2, id);
      line.bind(3, accounts[k == 0 ? a : b]);
      line.bind(4, k == 0 ? amount : 0.0);
      line.bind(5, k == 0 ? 0.0 : amount);
      line.bind(6, k);
      line.exec();
    }
  }
  tx.commit();
  return l;
}

Ledger& ledger() {
  static std::unique_ptr<Ledger> built = build();
  return *built;
}

// The last day of the month `months` after the start of the ledger.
std::string as_of(int months) {
  int year = kFirstYear + (months - 1) / 12, month = (months - 1) % 12 + 1;
  return add_days(month == 12 ? fmt::format("{}-01-01", year + 1) : fmt::format("{}-{:02}-01", year, month + 1), -1);
}

void run(benchmark::State& bench, const char* command) {
  Ledger& l = ledger();
  std::string date = as_of(static_cast<int>(bench.range(0)));
  Json args{{"asOf", date}};
  for (auto _ : bench) {
    Reply r = dispatch(command, args, l.state.get());
    if (!r.ok) {
      bench.SkipWithError(r.error.c_str());
      return;
    }
    benchmark::DoNotOptimize(r);
  }
  SQLite::Statement st(*l.state->db->value.conn,
                       "SELECT COUNT(*) FROM journal_entries je JOIN journal_entry_lines jl ON jl.journal_entry_id = je.id "
                       "WHERE je.entry_date <= ?1");
  st.bind(1, date);
  st.executeStep();
  bench.counters["lines_in_range"] = static_cast<double>(st.getColumn(0).getInt64());
  bench.counters["ledger_lines"] = 2.0 * kEntries;
  bench.SetLabel("as of " + date);
}

void BM_StatementTrialBalance(benchmark::State& bench) { run(bench, "trial_balance"); }
BENCHMARK(BM_StatementTrialBalance)->Arg(1)->Arg(6)->Arg(24)->Arg(60)->Unit(benchmark::kMillisecond);

void BM_StatementBalanceSheet(benchmark::State& bench) { run(bench, "balance_sheet"); }
BENCHMARK(BM_StatementBalanceSheet)->Arg(1)->Arg(6)->Arg(24)->Arg(60)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace plixa
