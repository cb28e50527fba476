// BOM explosion on the shared structure of bom_structure.h: ten levels deep over a thousand parts, with
// fan^9 paths over at most 900 distinct BOMs.
//
//   build/<dir>/plixa_bench --benchmark_filter=Bom
#include <benchmark/benchmark.h>

#include "app/ipc/dispatcher.h"
#include "bench/bom_structure.h"

namespace plixa {
namespace {

using bench_structure::Structure;
using bench_structure::structure;

void run(benchmark::State& bench, const char* command, const Json& extra) {
  Structure& s = structure(static_cast<int>(bench.range(0)));
  Json args{{"bomId", s.root_bom}};
  for (auto& [k, v] : extra.items()) args[k] = v;
  size_t produced = 0;
  for (auto _ : bench) {
    Reply r = dispatch(command, args, s.state.get());
    if (!r.ok) {
      bench.SkipWithError(r.error.c_str());
      return;
    }
    produced = r.value.size();
    benchmark::DoNotOptimize(r);
  }
  bench.counters["paths"] = s.paths;
  bench.counters["distinct_lines"] = s.distinct_lines;
  bench.counters["rows_out"] = static_cast<double>(produced);
}

// Per-part requirements: its cost follows the distinct BOMs and lines, whatever the number of paths.
void BM_ExplodeBom(benchmark::State& bench) { run(bench, "explode_bom", {{"qty", 25}}); }
BENCHMARK(BM_ExplodeBom)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

// The flat list must list every path; its database reads still follow the distinct rows.
void BM_GetBomTree(benchmark::State& bench) { run(bench, "get_bom_tree", Json::object()); }
BENCHMARK(BM_GetBomTree)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace plixa
