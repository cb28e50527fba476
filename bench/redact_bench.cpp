// Masking secrets out of a 10 MB log file, as the diagnostic bundle does with each recent log file.
//
//   build/<dir>/plixa_bench --benchmark_filter=Redact
#include <benchmark/benchmark.h>

#include <string>

#include "core/util/redact.h"

namespace plixa {
namespace {

// Log lines in the file's own form, one in four carrying a secret or a URL with user info and a query.
std::string ten_megabytes_of_log() {
  const char* lines[] = {
      "[2030-01-01 09:15:02.123456 +00:00] INFO [plixa_erp::db::database] core/platform/database.cpp:42: "
      "Saved order SO-1042 for customer Fernhill Castings with 3 lines\n",
      "[2030-01-01 09:15:02.223456 +00:00] INFO [plixa_erp::ipc] app/ipc/dispatcher.cpp:88: "
      "[IPC] list_parts correlation=5d0c7b1e-8d2f-4f7a-9b1e-2c3d4e5f6a7b elapsed=3ms\n",
      "[2030-01-01 09:15:02.323456 +00:00] WARN [plixa_erp::webhooks] app/webhooks.cpp:40: "
      "POST https://admin:pa55@hooks.example.test/in?sig=abc failed: token=tk_live_77\n",
      "[2030-01-01 09:15:02.423456 +00:00] DEBUG [plixa_erp::auth] app/auth.cpp:12: "
      "request {\"user\":\"ana\",\"password\":\"hunter2\"} Authorization: Bearer eyJhbGciOi.J9.sig\n",
  };
  std::string text;
  for (size_t i = 0; text.size() < 10u * 1024 * 1024; ++i) text += lines[i % 4];
  return text;
}

void BM_RedactTenMegabyteLog(benchmark::State& bench) {
  const std::string log = ten_megabytes_of_log();
  for (auto _ : bench) {
    std::string out = redact_secrets(log);
    benchmark::DoNotOptimize(out);
  }
  bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations() * log.size()));
}
BENCHMARK(BM_RedactTenMegabyteLog)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace plixa
