// Order lines of customer purchase orders, moving through the workflow's stations.
#pragma once
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/config.h"
#include "core/util/json.h"

namespace plixa {

// The order must exist and the station must be configured when the line is added. Dates are passed
// on as given, and the two amounts are rounded to cents.
struct AddOrderLineInput {
  std::string po_id;
  std::string ordline_id;
  std::string station_id;
  // Without a promise date a line never counts as overdue.
  std::optional<std::string> promise_date;
  std::optional<std::string> target_wip_date;
  std::optional<std::string> orig_ship_date;
  double ext_resale = 0;
  double ext_cost = 0;
};

// The station being left is not part of the input, as it is taken from the line's events.
struct MoveOrderLineInput {
  std::string line_id;
  std::string to_station;
  // Free text that may be empty.
  std::string moved_by;
};

struct LineHistoryEntry {
  std::string event_type;
  // An empty object when the stored text is not valid JSON.
  Json event_data;
  std::string created_at;
  int64_t sequence_id = 0;
};

// Each throws Error (DomainError for the rule violations) with the page's message.
std::string add_order_line(SQLite::Database& db, const AddOrderLineInput& in,
                           const std::vector<StationConfig>& stations);
void move_order_line(SQLite::Database& db, const MoveOrderLineInput& in,
                     const std::vector<TransitionConfig>& transitions);
void update_promise_date(SQLite::Database& db, const std::string& line_id, const std::string& new_date);
void complete_order_line(SQLite::Database& db, const std::string& line_id);
// An unknown id gives an empty list, unlike the commands, which throw.
std::vector<LineHistoryEntry> get_order_line_history(SQLite::Database& db, const std::string& line_id);

}  // namespace plixa
