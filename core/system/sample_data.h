// Demonstration data: the production-board sample, the full sample set (company, master data, sales documents
// and the board sample) and a year of back-dated trend history. Each seed runs inside one savepoint, so a
// failure part-way leaves nothing behind and the seed can simply be run again.
#pragma once
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/board/station_workflow.h"
#include "core/platform/config.h"
#include "core/util/json.h"

namespace plixa {

inline constexpr const char* kSampleDataExists = "Sample data already exists. Clear database first to re-seed.";
inline constexpr const char* kTrendNeedsSampleData = "Load sample data first (need at least 1 customer and 1 part).";
inline constexpr const char* kTrendDataExists = "Trend data already exists. Clear database first to re-seed.";
// The vendor the trend data makes for its purchase orders when there is none.
inline constexpr const char* kTrendVendorName = "Historical Supplier";

struct SampleDataSeeded {
  int32_t pos_created = 0;
  int32_t lines_created = 0;
  int32_t lines_moved = 0;
};

struct FullSampleDataSeeded {
  int32_t customers_created = 0;
  int32_t vendors_created = 0;
  int32_t parts_created = 0;
  int32_t contacts_created = 0;
  int32_t quotes_created = 0;
  int32_t sales_orders_created = 0;
  int32_t invoices_created = 0;
  int32_t pos_created = 0;
  int32_t po_lines_created = 0;
};

struct TrendDataSeeded {
  int32_t sales_orders_created = 0;
  int32_t pos_created = 0;
  int32_t invoices_created = 0;
};

// The shortest route of moves from "unreleased" to `target` (the target last), breadth first in the order of
// the configured `to` lists; none when the target cannot be reached.
std::optional<std::vector<std::string>> find_station_path(const TransitionMap& map, const std::string& target);

// Twelve customer purchase orders with 42 lines, each line walked to its station. Refused when the board holds
// any purchase order.
SampleDataSeeded seed_sample_data(SQLite::Database& db, const WorkflowConfig& workflow);

// The company, 4 vendors, 5 customers, 10 contacts, 10 parts, 3 quotes, 4 sales orders, 3 invoices with their
// payments, then the board sample. Refused when any customer exists.
FullSampleDataSeeded seed_full_sample_data(SQLite::Database& db, const WorkflowConfig& workflow);

// For each of the last twelve months: an open sales order with one line, a received purchase order to a vendor
// and an invoice, dated in that month. Written directly, without numbers, events, audit rows or postings.
// Refused, with nothing written, while any of its document numbers is taken (a second run).
TrendDataSeeded seed_trend_data(SQLite::Database& db);

Json to_json(const SampleDataSeeded& r);
Json to_json(const FullSampleDataSeeded& r);
Json to_json(const TrendDataSeeded& r);

}  // namespace plixa
