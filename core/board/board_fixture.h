// Helpers of the production-board tests: instants, the local time zone, a configured workflow, orders and lines.
#pragma once
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "core/access/users_fixture.h"
#include "tests/support/local_time.h"
#include "tests/support/test_support.h"

namespace plixa::test {

// An instant given as UTC text "YYYY-MM-DD HH:MM:SS".
inline TimePoint utc(const char* text) {
  std::tm tm{};
  strptime(text, "%Y-%m-%d %H:%M:%S", &tm);
  return std::chrono::system_clock::from_time_t(timegm(&tm));
}

// A program started on `dir` whose configuration has the given workflow section body (other sections as shipped).
inline std::unique_ptr<App> app_with_workflow(const TempDir& dir, const std::string& workflow) {
  write_text(dir.path() / "plixa-erp.toml",
             "[app]\ncompany_name = \"Acme\"\n"
             "[database]\nwal_autocheckpoint = 1000\nbackup_after_writes = 100\ndisk_warn_mb = 500\n"
             "disk_critical_mb = 100\n"
             "[backup]\nhourly_retention = 24\ndaily_retention = 30\nwrite_interval = 100\n"
             "[workflow]\n" +
                 workflow);
  return std::make_unique<App>(dir.path());
}

// Customer purchase orders and their lines through the commands.
struct Orders {
  App& app;

  std::string po(const std::string& number, double total) {
    return app.ok("create_po", {{"request", Json::array({number, total, "2025-03-01"})}}).get<std::string>();
  }
  std::string line(const std::string& po_id, const std::string& station, const Json& promise = nullptr,
                   double resale = 100) {
    return app
        .ok("add_order_line", {{"request",
                                {{"po_id", po_id},
                                 {"ordline_id", "1"},
                                 {"station_id", station},
                                 {"promise_date", promise},
                                 {"ext_resale", resale},
                                 {"ext_cost", 1}}}})
        .get<std::string>();
  }
};

}  // namespace plixa::test
