/*
 * Builds the production board, either live from the open order lines or for a past week from the
 * stored daily snapshots. Both functions read the database rows first, setting aside and counting
 * those with unexpected column types, and then lay them over the configured stations. The
 * configuration decides which cells exist: a station without rows gets zeros, and rows of a
 * station that is not configured appear in no cell.
 */
#include "core/board/production_board.h"

#include <SQLiteCpp/Statement.h>

#include <algorithm>

#include "core/platform/log.h"
#include "core/util/clock.h"

namespace plixa {

ProductionBoard get_production_board(SQLite::Database& db, const std::vector<StationConfig>& stations,
                                     const std::optional<std::string>& as_of) {
  OperationContext ctx = new_operation_context("QUERY");
  ProductionBoard board;
  board.as_of = as_of ? *as_of : today_utc();

  struct Group {
    std::string station_id;
    int32_t total, overdue;
  };
  std::vector<Group> groups;
  int32_t unreadable = 0;
  // One row per station; a line promised for as_of itself or without a promise date adds 0 to the
  // overdue sum.
  SQLite::Statement st(db,
                       "SELECT station_id, COUNT(*), "
                       "SUM(CASE WHEN promise_date IS NOT NULL AND promise_date < ?1 THEN 1 ELSE 0 END) "
                       "FROM order_lines WHERE status = 'open' GROUP BY station_id");
  st.bind(1, board.as_of);
  while (st.executeStep()) {
    // SQLite can hold other types than the declared one in a column, and NULL ids form a group
    // too. Such a group is left out, and its lines are added up for the warning.
    if (!st.getColumn(0).isText()) {
      unreadable += st.getColumn(1).getInt();
      continue;
    }
    groups.push_back({st.getColumn(0).getString(), st.getColumn(1).getInt(), st.getColumn(2).getInt()});
  }

  if (unreadable > 0)
    LOG_WARN("[QUERY] GetProductionBoard skipped {} open order lines whose station_id is not text", unreadable);

  for (const StationConfig& s : stations) {
    BoardCell cell{s.id, s.label, s.order, s.category, 0, 0};
    // No match leaves the zeros set above.
    auto g = std::find_if(groups.begin(), groups.end(), [&](const Group& x) { return x.station_id == s.id; });
    if (g != groups.end()) {
      cell.total = g->total;
      cell.overdue = g->overdue;
    }
    board.cells.push_back(std::move(cell));
  }
  // The stable sort keeps stations with the same order value in the sequence of the configuration.
  std::stable_sort(board.cells.begin(), board.cells.end(),
                   [](const BoardCell& a, const BoardCell& b) { return a.display_order < b.display_order; });
  // Summed over the cells and not the groups, so the totals match what the board shows; 3 open
  // lines at a station that is no longer configured are not in total_lines.
  for (const BoardCell& c : board.cells) {
    board.total_lines += c.total;
    board.total_overdue += c.overdue;
  }
  LOG_INFO("[QUERY] GetProductionBoard stations={} total_lines={} overdue={}{}", board.cells.size(), board.total_lines,
           board.total_overdue, timing_suffix(ctx));
  return board;
}

std::vector<HistoricalDay> get_historical_board(SQLite::Database& db, const std::vector<StationConfig>& stations,
                                                const std::string& week_key) {
  OperationContext ctx = new_operation_context("QUERY");
  struct Row {
    int day_index;
    std::string station_id;
    int32_t total, overdue;
    std::string snapshot_at;
  };
  std::vector<Row> rows;
  SQLite::Statement st(db,
                       "SELECT day_index, station_id, total, overdue, snapshot_at FROM daily_snapshots "
                       "WHERE week_key = ?1 ORDER BY day_index, station_id");
  st.bind(1, week_key);
  int unreadable = 0;
  while (st.executeStep()) {
    // One value of the wrong type drops the whole row, so a cell is never filled from half a row.
    bool readable = st.getColumn(0).isInteger() && st.getColumn(1).isText() && st.getColumn(2).isInteger() &&
                    st.getColumn(3).isInteger() && st.getColumn(4).isText();
    if (!readable) {
      ++unreadable;
      continue;
    }
    rows.push_back({st.getColumn(0).getInt(), st.getColumn(1).getString(), st.getColumn(2).getInt(),
                    st.getColumn(3).getInt(), st.getColumn(4).getString()});
  }
  if (unreadable > 0)
    LOG_WARN("[QUERY] GetHistoricalBoard week={} skipped {} unreadable snapshot rows", week_key, unreadable);

  static const char* const kDayNames[] = {"Mon", "Tue", "Wed", "Thu", "Fri"};
  std::vector<HistoricalDay> days;
  int days_with_data = 0;
  // Days 0 to 4 are Monday to Friday; rows stored for a weekend are read but get no day here. A
  // weekday without rows is still returned, with zero cells.
  for (int d = 0; d < 5; ++d) {
    HistoricalDay day;
    day.day_index = d;
    day.day_name = kDayNames[d];
    // The rows are sorted by day, so this is where the day's block begins. Its first row supplies
    // snapshot_at, whether or not its station is configured.
    auto first_of_day = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.day_index == d; });
    if (first_of_day != rows.end()) {
      day.snapshot_at = first_of_day->snapshot_at;
      ++days_with_data;
    }
    for (const StationConfig& s : stations) {
      BoardCell cell{s.id, s.label, s.order, s.category, 0, 0};
      // Starts at the day's first row to skip earlier days. On a day without rows that is already
      // the end, so nothing is found and the zeros stay.
      auto r = std::find_if(first_of_day, rows.end(),
                            [&](const Row& x) { return x.day_index == d && x.station_id == s.id; });
      if (r != rows.end()) {
        cell.total = r->total;
        cell.overdue = r->overdue;
      }
      day.cells.push_back(std::move(cell));
    }
    days.push_back(std::move(day));
  }
  LOG_INFO("[QUERY] GetHistoricalBoard week={} days_with_data={}{}", week_key, days_with_data, timing_suffix(ctx));
  return days;
}

}  // namespace plixa
