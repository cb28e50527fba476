// Production key figures of the customer purchase orders and their lines, and the stored weekly history.
#pragma once
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plixa {

struct CurrentKpis {
  double total_backlog = 0;
  int32_t open_lines = 0;
  int32_t overdue_lines = 0;
  int32_t open_pos = 0;
  double total_po_value = 0;
  double avg_lines_per_po = 0;
  std::string as_of;
};

struct KpiSnapshot {
  std::string week_ending;
  double weekly_new_po_dollars = 0;
  double total_backlog = 0;
  int32_t overdue_lines = 0;
  int32_t open_lines = 0;
};

// The figures as of a date (default: today in UTC); a line is overdue when its promise date is before as_of.
CurrentKpis get_current_kpis(SQLite::Database& db, const std::optional<std::string>& as_of = std::nullopt);

// Stored weekly rows, latest week first; a negative limit means all rows.
std::vector<KpiSnapshot> get_kpi_history(SQLite::Database& db, int64_t limit);

}  // namespace plixa
