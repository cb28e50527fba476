// The station workflow: moves allowed between configured stations, and the stored station list.
#pragma once
#include <SQLiteCpp/Database.h>

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/platform/config.h"

namespace plixa {

using TransitionMap = std::unordered_map<std::string, std::vector<std::string>>;

// One entry per `from`; a later entry with the same `from` replaces the earlier list.
TransitionMap build_transition_map(const std::vector<TransitionConfig>& transitions);
// Allowed when the current station has an entry whose list holds the target (exact text).
bool move_allowed(const TransitionMap& map, const std::string& from, const std::string& to);

struct StationItem {
  std::string id;
  std::string label;
};
// The rows of `stations`, by display_order.
std::vector<StationItem> list_stations(SQLite::Database& db);

// User text for a log line: control characters escaped, so it cannot forge or break a line.
std::string escape_log_text(const std::string& text);
// `Some("text")` with the same escapes (quotes and backslashes too), or `None`.
std::string debug_option(const std::optional<std::string>& text);

}  // namespace plixa
