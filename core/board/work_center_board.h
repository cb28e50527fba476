// The shop-floor board: open work orders per work center, on time and overdue, in today's weekday column.
#pragma once
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/util/clock.h"

namespace plixa {

struct WorkCenterCell {
  int32_t blue = 0;  // on time or no due date
  int32_t red = 0;   // due date passed
};

struct WorkCenterBoard {
  std::string generated_at;
  std::string week_label;
  std::vector<std::string> weekday_labels;
  std::vector<std::string> row_labels;  // display order, "Total" last
  // One entry per row label, in row_labels order: five cells, Monday to Friday.
  std::vector<std::pair<std::string, std::vector<WorkCenterCell>>> grid;
};

inline constexpr const char* kTotalRow = "Total";
inline constexpr const char* kNoOpenWorkOrdersRow = "No open work orders";

// Draft and in-progress work orders counted under their effective work center, judged against the local date of
// `at`. A work center whose name is a row label of the board itself gets a row label of its own.
WorkCenterBoard get_work_center_board(SQLite::Database& db, TimePoint at);

}  // namespace plixa
