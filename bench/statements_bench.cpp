// The ledger's reports over ledgers of 100,000 and 1,000,000 journal lines: two-line entries over the three
// years 2023 to 2025 on about 1,000 accounts, with UUID ids as the posting engine writes them (ordered ids would
// keep the rows of one entry side by side and hide the cost of reaching them). One line in five is on the cash
// account 1010, as a business's ledger has it.
//
// Each report is printed against the floor of the same database: a plain GROUP BY account_id over the lines'
// covering index, timed on the same ledger (`floor_ms`); `x_floor` is the report's time over that floor. The same
// ratio in the thread's CPU time (`x_floor_cpu`) holds on a machine busy with other work, where waiting for a
// core stretches both wall times by chance.
//
//   build/<dir>/plixa_bench --benchmark_filter=Ledger
//
// With PLIXA_BENCH_LEDGER_DIR set, each ledger is kept in <that folder>/<lines> and a later run opens it again instead
// of building it, so one report can be measured (or profiled) many times over the same file.
#include <benchmark/benchmark.h>

#include <SQLiteCpp/Transaction.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>

#include <time.h>

#include "app/ipc/dispatcher.h"
#include "app/startup.h"
#include "core/util/clock.h"
#include "core/util/ids.h"

namespace plixa {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// CPU time of the calling thread, in milliseconds (the commands run on it).
double thread_cpu_ms() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

constexpr int kAccounts = 1000;
constexpr int kFirstYear = 2023;
constexpr int kYears = 3;

struct Ledger {
  fs::path dir;
  bool keep = false;
  std::shared_ptr<AppState> state;
  double floor_ms = 0.0;
  double floor_cpu_ms = 0.0;

  ~Ledger() {
    if (state) shutdown_app(*state);
    state.reset();
    if (keep) return;
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

// The accounts beyond the seeded chart, numbered and typed across the whole range of the chart.
void add_accounts(SQLite::Database& db) {
  static const char* const kTypes[][2] = {{"asset", "debit"},    {"liability", "credit"}, {"equity", "credit"},
                                          {"revenue", "credit"}, {"cogs", "debit"},       {"expense", "debit"}};
  int have = 0;
  {
    SQLite::Statement st(db, "SELECT COUNT(*) FROM accounts");
    st.executeStep();
    have = st.getColumn(0).getInt();
  }
  SQLite::Statement ins(db,
                        "INSERT OR IGNORE INTO accounts (id, account_number, name, account_type, normal_balance) "
                        "VALUES (?1, ?2, ?3, ?4, ?5)");
  for (int i = 0; have < kAccounts; ++i) {
    int type = i % 6;
    ins.reset();
    ins.bind(1, new_uuid_v4());
    ins.bind(2, fmt::format("{}{:03}", type + 1, i / 6 % 1000));
    ins.bind(3, fmt::format("Account {}", i));
    ins.bind(4, kTypes[type][0]);
    ins.bind(5, kTypes[type][1]);
    have += ins.exec();
  }
}

void fill(SQLite::Database& db, int lines) {
  SQLite::Transaction tx(db);
  add_accounts(db);
  std::vector<std::string> accounts;
  {
    SQLite::Statement st(db, "SELECT id FROM accounts WHERE id <> 'acc-1010' ORDER BY account_number");
    while (st.executeStep()) accounts.push_back(st.getColumn(0).getString());
  }
  const int days = kYears * 365;
  const std::string first_day = fmt::format("{}-01-01", kFirstYear);
  std::vector<std::string> dates;
  for (int d = 0; d < days; ++d) dates.push_back(add_days(first_day, d));

  // The rows as create_journal_entry writes them, without its checks (one transaction for the whole ledger).
  SQLite::Statement entry(db,
                          "INSERT INTO journal_entries (id, entry_number, entry_date, description, source_type) "
                          "VALUES (?1, ?2, ?3, 'bench', ?4)");
  SQLite::Statement line(
      db,
      "INSERT INTO journal_entry_lines (id, journal_entry_id, account_id, debit, credit, sort_order, "
      "entry_date) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  std::mt19937 rng(42);
  std::uniform_int_distribution<size_t> pick(0, accounts.size() - 1);
  std::uniform_int_distribution<int> cents(1, 500000), tenth(0, 9);
  const int entries = lines / 2;
  for (int i = 0; i < entries; ++i) {
    std::string id = new_uuid_v4();
    const std::string& date = dates[static_cast<size_t>(i) * days / entries];
    entry.reset();
    entry.bind(1, id);
    entry.bind(2, fmt::format("JE-{}", 1001 + i));
    entry.bind(3, date);
    entry.bind(4, i % 3 == 0 ? "manual" : "invoice");
    entry.exec();
    double amount = cents(rng) / 100.0;
    size_t a = pick(rng), b = pick(rng);
    if (a == b) b = (b + 1) % accounts.size();
    std::string first = tenth(rng) < 4 ? std::string("acc-1010") : accounts[a];  // one line in five on cash
    for (int k = 0; k < 2; ++k) {
      line.reset();
      line.bind(1, new_uuid_v4());
      line.bind(2, id);
      line.bind(3, k == 0 ? first : accounts[b]);
      line.bind(4, k == 0 ? amount : 0.0);
      line.bind(5, k == 0 ? 0.0 : amount);
      line.bind(6, k);
      line.bind(7, date);
      line.exec();
    }
  }
  tx.commit();
}

std::unique_ptr<Ledger> build(int lines) {
  auto l = std::make_unique<Ledger>();
  const char* keep_in = std::getenv("PLIXA_BENCH_LEDGER_DIR");
  l->keep = keep_in && *keep_in;
  l->dir = l->keep ? fs::path(keep_in) / std::to_string(lines)
                   : fs::temp_directory_path() / ("plixa-bench-ledger-" + random_hex(6));
  const bool reuse = l->keep && fs::exists(l->dir / "plixa-erp.db");
  fs::create_directories(l->dir);
  l->state = setup_app(l->dir, StartupOptions{false});
  SQLite::Database& db = *l->state->db->value.conn;
  if (!reuse) fill(db, lines);

  // The floor: the best of a few runs of the plainest per-account sum the covering index allows.
  double best = 1e300, best_cpu = 1e300;
  for (int run = 0; run < 5; ++run) {
    const double c0 = thread_cpu_ms();
    auto t0 = Clock::now();
    SQLite::Statement st(db,
                         "SELECT account_id, TOTAL(debit), TOTAL(credit) FROM journal_entry_lines "
                         "INDEXED BY idx_jel_account_date GROUP BY account_id");
    int rows = 0;
    while (st.executeStep()) ++rows;
    benchmark::DoNotOptimize(rows);
    best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    best_cpu = std::min(best_cpu, thread_cpu_ms() - c0);
  }
  l->floor_ms = best;
  l->floor_cpu_ms = best_cpu;
  return l;
}

Ledger& ledger(int lines) {
  static std::map<int, std::unique_ptr<Ledger>> built;
  auto& l = built[lines];
  if (!l) l = build(lines);
  return *l;
}

void run(benchmark::State& bench, const char* command, const Json& args) {
  const int lines = static_cast<int>(bench.range(0));
  Ledger& l = ledger(lines);
  double total_ms = 0.0, total_cpu_ms = 0.0;
  Reply r;
  for (auto _ : bench) {
    const double c0 = thread_cpu_ms();
    auto t0 = Clock::now();
    r = dispatch(command, args, l.state.get());
    total_ms += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    total_cpu_ms += thread_cpu_ms() - c0;
    if (!r.ok) {
      bench.SkipWithError(r.error.c_str());
      return;
    }
    benchmark::DoNotOptimize(r);
  }
  // A reply written as text (the register) is read back once, untimed, for its count of rows.
  const Json value = r.text.empty() ? r.value : parse_json(r.text);
  const size_t size = value.is_array() ? value.size() : 1;
  const double runs = static_cast<double>(bench.iterations());
  bench.counters["ledger_lines"] = lines;
  bench.counters["floor_ms"] = l.floor_ms;
  bench.counters["x_floor"] = total_ms / runs / l.floor_ms;
  bench.counters["x_floor_cpu"] = total_cpu_ms / runs / l.floor_cpu_ms;
  if (size != 1) bench.counters["rows_out"] = static_cast<double>(size);
}

const std::string kLastDay = fmt::format("{}-12-31", kFirstYear + kYears - 1);
const std::string kLastYear = fmt::format("{}-01-01", kFirstYear + kYears - 1);

void BM_LedgerTrialBalance(benchmark::State& b) { run(b, "trial_balance", {{"asOf", kLastDay}}); }
void BM_LedgerIncomeStatement(benchmark::State& b) {
  run(b, "income_statement", {{"from", kLastYear}, {"to", kLastDay}});
}
void BM_LedgerBalanceSheet(benchmark::State& b) { run(b, "balance_sheet", {{"asOf", kLastDay}}); }
void BM_LedgerCashFlow(benchmark::State& b) { run(b, "cash_flow_statement", {{"from", kLastYear}, {"to", kLastDay}}); }
// The busiest account's last year: a fifth of that year's lines, in date order with a running balance. Also
// over a quarter of the large ledger, for the register's memory at two sizes.
void BM_LedgerRegister(benchmark::State& b) {
  run(b, "account_register", {{"accountId", "acc-1010"}, {"from", kLastYear}, {"to", kLastDay}});
}

#define LEDGER_SIZES ->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_LedgerTrialBalance) LEDGER_SIZES;
BENCHMARK(BM_LedgerIncomeStatement) LEDGER_SIZES;
BENCHMARK(BM_LedgerBalanceSheet) LEDGER_SIZES;
BENCHMARK(BM_LedgerCashFlow) LEDGER_SIZES;
BENCHMARK(BM_LedgerRegister)->Arg(250000) LEDGER_SIZES;
#undef LEDGER_SIZES

}  // namespace
}  // namespace plixa
