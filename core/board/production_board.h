// The station board: open order lines per configured station, and how many are past their promise date.
#pragma once
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/config.h"

namespace plixa {

struct BoardCell {
  std::string station_id;
  std::string station_label;
  int32_t display_order = 0;
  std::string category;
  int32_t total = 0;
  int32_t overdue = 0;
};

struct ProductionBoard {
  std::vector<BoardCell> cells;
  int32_t total_lines = 0;
  int32_t total_overdue = 0;
  std::string as_of;
};

// One weekday (Monday 0 to Friday 4) of a stored week of daily snapshots.
struct HistoricalDay {
  int32_t day_index = 0;
  std::string day_name;
  std::vector<BoardCell> cells;
  std::optional<std::string> snapshot_at;
};

// One cell per configured station, by display order (stable); as_of defaults to today in UTC.
// Open lines whose station cannot be read as text are left out and logged, not a failure of the board.
ProductionBoard get_production_board(SQLite::Database& db, const std::vector<StationConfig>& stations,
                                     const std::optional<std::string>& as_of = std::nullopt);

// Monday to Friday of a stored week: cells in configuration order with the current labels; unreadable rows are
// left out and logged.
std::vector<HistoricalDay> get_historical_board(SQLite::Database& db, const std::vector<StationConfig>& stations,
                                                const std::string& week_key);

}  // namespace plixa
