// The station board: open order lines per configured station, and how many are past their promise date.
#pragma once
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/config.h"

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

// One cell per configured station, by display order (stable); as_of defaults to today in UTC.
ProductionBoard get_production_board(SQLite::Database& db, const std::vector<StationConfig>& stations,
                                     const std::optional<std::string>& as_of = std::nullopt);

}  // namespace plixa
