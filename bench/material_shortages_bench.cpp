// Material shortage analysis of 200 open work orders over the shared structure of bom_structure.h (ten
// levels, a thousand parts, fan^9 paths over at most 900 distinct BOMs), beside a recursive SQL query that
// computes the same requirements by following every path. The sub-assemblies hold no stock, so the two
// agree; the setup checks that they do before timing either.
//
//   build/<dir>/plixa_bench --benchmark_filter=Shortage
#include <benchmark/benchmark.h>

#include <cmath>

#include "app/ipc/dispatcher.h"
#include "bench/bom_structure.h"
#include "core/production/work_orders.h"
#include "core/purchasing/material_shortages.h"

namespace plixa {
namespace {

constexpr int kWorkOrders = 200;

// Gross requirements by path, compared with stock: one row per short part, "part_number, required, qoh".
constexpr const char* kRecursiveSql = R"sql(
WITH RECURSIVE walk(bom_id, qty) AS (
  SELECT w.bom_id, MAX(0, w.qty_to_produce - COALESCE((SELECT SUM(r.good_qty + r.scrap_qty + r.rework_qty)
         FROM production_reports r WHERE r.wo_id = w.id), 0))
    FROM work_orders w WHERE w.id = ?1
  UNION ALL
  SELECT l.sub_bom_id, walk.qty * l.qty / b.qty_produced
    FROM walk JOIN boms b ON b.id = walk.bom_id JOIN bom_lines l ON l.bom_id = walk.bom_id
   WHERE l.sub_bom_id IS NOT NULL
)
SELECT p.part_number, SUM(walk.qty * l.qty / b.qty_produced) AS required, p.qoh
  FROM walk JOIN boms b ON b.id = walk.bom_id JOIN bom_lines l ON l.bom_id = walk.bom_id
  JOIN parts p ON p.id = l.component_part_id
 WHERE l.sub_bom_id IS NULL
 GROUP BY l.component_part_id HAVING required > p.qoh
 ORDER BY p.part_number
)sql";

struct Orders {
  std::vector<std::string> ids;
  std::string mismatch;  // empty when both ways agree on every work order
};

std::vector<std::pair<std::string, double>> by_sql(SQLite::Database& db, const std::string& wo_id) {
  SQLite::Statement st(db, kRecursiveSql);
  st.bind(1, wo_id);
  std::vector<std::pair<std::string, double>> rows;
  while (st.executeStep())
    rows.emplace_back(st.getColumn(0).getString(), st.getColumn(1).getDouble() - st.getColumn(2).getDouble());
  return rows;
}

std::string compare(SQLite::Database& db, const std::string& wo_id) {
  auto sql = by_sql(db, wo_id);
  auto rows = compute_material_shortages(db, wo_id);
  if (sql.size() != rows.size())
    return fmt::format("{}: {} rows by SQL, {} by the analysis", wo_id, sql.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i)
    if (sql[i].first != rows[i].part_number ||
        std::fabs(sql[i].second - rows[i].shortage) > 1e-9 * (1.0 + std::fabs(sql[i].second)))
      return fmt::format("{}: {} short {} by SQL, {} {} by the analysis", wo_id, sql[i].first, sql[i].second,
                         rows[i].part_number, rows[i].shortage);
  return "";
}

Orders& orders(int fan) {
  static std::map<int, Orders> made;
  auto [it, fresh] = made.try_emplace(fan);
  if (!fresh) return it->second;
  bench_structure::Structure& s = bench_structure::structure(fan);
  SQLite::Database& db = *s.state->db->value.conn;
  SQLite::Transaction tx(db);
  for (int i = 0; i < kWorkOrders; ++i) {
    const std::string& bom = s.top_boms[static_cast<size_t>(i) % s.top_boms.size()];
    std::string id = create_work_order_from_bom(db, CreateWorkOrder{bom, 5.0 + i % 7, std::nullopt}).id;
    if (i % 2) mark_work_order_started(db, id);
    it->second.ids.push_back(id);
  }
  tx.commit();
  // The recursive query follows every path: check agreement where that stays affordable.
  if (fan <= 3)
    for (size_t i = 0; i < it->second.ids.size() && it->second.mismatch.empty(); i += 19)
      it->second.mismatch = compare(db, it->second.ids[i]);
  return it->second;
}

void report(benchmark::State& bench, const bench_structure::Structure& s, size_t rows) {
  bench.counters["work_orders"] = kWorkOrders;
  bench.counters["paths_first_wo"] = s.paths;
  bench.counters["distinct_lines_first_wo"] = s.distinct_lines;
  bench.counters["short_rows"] = static_cast<double>(rows);
}

// Every open work order analysed through the command, as the screen asks for it.
void BM_ShortageAnalysis(benchmark::State& bench) {
  const int fan = static_cast<int>(bench.range(0));
  Orders& o = orders(fan);
  bench_structure::Structure& s = bench_structure::structure(fan);
  if (!o.mismatch.empty()) return bench.SkipWithError(o.mismatch.c_str());
  size_t rows = 0;
  for (auto _ : bench) {
    rows = 0;
    for (const std::string& id : o.ids) {
      Reply r = dispatch("analyze_shortages", Json{{"woId", id}}, s.state.get());
      if (!r.ok) return bench.SkipWithError(r.error.c_str());
      rows += r.value.size();
    }
  }
  report(bench, s, rows);
}
BENCHMARK(BM_ShortageAnalysis)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

// The same requirements by a recursive query over every path, for comparison.
void BM_ShortageRecursiveSql(benchmark::State& bench) {
  const int fan = static_cast<int>(bench.range(0));
  Orders& o = orders(fan);
  bench_structure::Structure& s = bench_structure::structure(fan);
  if (!o.mismatch.empty()) return bench.SkipWithError(o.mismatch.c_str());
  SQLite::Database& db = *s.state->db->value.conn;
  size_t rows = 0;
  for (auto _ : bench) {
    rows = 0;
    for (const std::string& id : o.ids) rows += by_sql(db, id).size();
  }
  report(bench, s, rows);
}
BENCHMARK(BM_ShortageRecursiveSql)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace plixa
