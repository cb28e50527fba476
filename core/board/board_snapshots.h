// The daily snapshot of the station board.
#pragma once
#include <SQLiteCpp/Database.h>

#include <string>
#include <vector>

#include "core/platform/config.h"

namespace plixa {

// "%Y-W%W" of a "YYYY-MM-DD" date: weeks begin on Monday, days before the year's first Monday are week 00.
std::string snapshot_week_key(const std::string& date);
// 0 for Monday to 6 for Sunday.
int snapshot_day_index(const std::string& date);

// Replaces today's (UTC) rows of daily_snapshots with the current board; returns a new run id.
std::string take_daily_snapshot(SQLite::Database& db, const std::vector<StationConfig>& stations);

}  // namespace plixa
