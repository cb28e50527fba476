// The weekly snapshot of the production key figures.
#pragma once
#include <SQLiteCpp/Database.h>

#include <string>

namespace plixa {

// The Sunday that ends the Monday-to-Sunday week of a "YYYY-MM-DD" date (the date itself on a Sunday).
std::string kpi_week_ending(const std::string& date);

// Stores today's (UTC) figures as the row of this week, replacing an earlier row of the week; returns the row id.
std::string take_kpi_snapshot(SQLite::Database& db);

}  // namespace plixa
