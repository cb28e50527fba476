// Importing 100,000 customers and 100,000 parts from one CSV file each, through the import commands (every row
// through the ordinary creation with its number, checks and audit row; one part in ten carries opening stock and
// so posts its opening entry), against the sqlite3 shell's `.import` of the same file into a bare table of text
// columns on the same machine. `sqlite3_ms` is that floor, `x_sqlite3` the import's time over it.
//
//   build/<dir>/plixa_bench --benchmark_filter=CsvImport
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/ipc/dispatcher.h"
#include "app/startup.h"
#include "core/util/ids.h"

namespace plixa {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string customers_csv(int rows) {
  std::string out = "name,email,phone,address,terms,credit_limit\n";
  for (int i = 0; i < rows; ++i)
    out += fmt::format("Customer {0},buyer{0}@example.com,555-{1:04},\"{0} Main St, Suite {1}\",Net 30,{2}\n", i,
                       i % 10000, (i % 50) * 500);
  return out;
}

std::string parts_csv(int rows) {
  std::string out = "description,category,uom,avg_cost,list_price,qoh,reorder_point\n";
  for (int i = 0; i < rows; ++i)
    out += fmt::format("Part {0} steel bracket,Hardware,EA,{1}.25,{2}.50,{3},{4}\n", i, i % 90 + 1, i % 90 + 5,
                       i % 10 == 0 ? 12 : 0, i % 7);
  return out;
}

// The sqlite3 shell's import of the file into a fresh bare table, in milliseconds.
double sqlite3_import_ms(const fs::path& dir, const fs::path& csv, int columns) {
  const fs::path db = dir / "bare.db";
  fs::remove(db);
  std::string cols;
  for (int c = 0; c < columns; ++c) cols += fmt::format("{}c{} TEXT", c ? ", " : "", c);
  const fs::path script = dir / "import.sql";
  std::ofstream(script) << fmt::format("CREATE TABLE t ({});\n.import --csv --skip 1 '{}' t\n", cols, csv.string());
  const std::string command = fmt::format("sqlite3 '{}' < '{}'", db.string(), script.string());
  auto start = Clock::now();
  if (std::system(command.c_str()) != 0) return -1;
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void run_import(benchmark::State& bench, const char* command, std::string (*make)(int), int columns) {
  const int rows = static_cast<int>(bench.range(0));
  const fs::path dir = fs::temp_directory_path() / ("plixa-bench-import-" + random_hex(6));
  fs::create_directories(dir);
  const std::string text = make(rows);
  const fs::path file = dir / "rows.csv";
  std::ofstream(file, std::ios::binary) << text;
  const double floor_ms = sqlite3_import_ms(dir, file, columns);

  double total_ms = 0;
  int runs = 0;
  for (auto _ : bench) {
    bench.PauseTiming();
    const fs::path data = dir / fmt::format("data{}", runs);
    auto state = setup_app(data, StartupOptions{false});
    const Json args{{"csvData", text}};
    bench.ResumeTiming();
    auto start = Clock::now();
    Reply r = dispatch(command, args, state.get());
    total_ms += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    bench.PauseTiming();
    if (!r.ok || r.value["imported"] != rows) {
      static std::string why;  // outlives the call, whatever the library keeps
      why = r.ok ? dump_json(r.value).substr(0, 200) : r.error;
      bench.SkipWithError(why.c_str());
    }
    shutdown_app(*state);
    state.reset();
    fs::remove_all(data);
    ++runs;
    bench.ResumeTiming();
  }
  const double mean_ms = total_ms / runs;
  bench.counters["rows"] = rows;
  bench.counters["sqlite3_ms"] = floor_ms;
  bench.counters["x_sqlite3"] = mean_ms / floor_ms;
  bench.counters["us_per_row"] = mean_ms * 1000.0 / rows;
  std::error_code ec;
  fs::remove_all(dir, ec);
}

void BM_CsvImportCustomers(benchmark::State& bench) { run_import(bench, "import_customers_csv", customers_csv, 6); }
void BM_CsvImportParts(benchmark::State& bench) { run_import(bench, "import_parts_csv", parts_csv, 7); }

BENCHMARK(BM_CsvImportCustomers)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvImportParts)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace plixa
