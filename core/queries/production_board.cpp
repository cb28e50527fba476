/*
 * Counts open order lines per station in one grouped query, then lays those counts over the
 * configured stations. The configuration decides which cells exist, and the query only supplies
 * their numbers. The cells are then sorted for display and added up into the board's totals.
 */
#include "core/queries/production_board.h"

#include <SQLiteCpp/Statement.h>

#include <algorithm>

#include "core/log.h"
#include "core/util/clock.h"
#include "core/util/error.h"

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
  // A line promised for the as-of date itself is not overdue, nor is one without a promise date.
  SQLite::Statement st(db,
                       "SELECT station_id, COUNT(*), "
                       "SUM(CASE WHEN promise_date IS NOT NULL AND promise_date < ?1 THEN 1 ELSE 0 END) "
                       "FROM order_lines WHERE status = 'open' GROUP BY station_id");
  st.bind(1, board.as_of);
  while (st.executeStep()) {
    // GROUP BY gathers lines without a station into a NULL group, so a single such open line fails
    // the whole board.
    if (st.getColumn(0).isNull()) throw Error("Invalid column type Null at index: 0, name: station_id");
    groups.push_back({st.getColumn(0).getString(), st.getColumn(1).getInt(), st.getColumn(2).getInt()});
  }

  for (const StationConfig& s : stations) {
    BoardCell cell{s.id, s.label, s.order, s.category, 0, 0};
    // A station with no open lines keeps its zeros, while a group whose station is not configured
    // gets no cell.
    auto g = std::find_if(groups.begin(), groups.end(), [&](const Group& x) { return x.station_id == s.id; });
    if (g != groups.end()) {
      cell.total = g->total;
      cell.overdue = g->overdue;
    }
    board.cells.push_back(std::move(cell));
  }
  std::stable_sort(board.cells.begin(), board.cells.end(),
                   [](const BoardCell& a, const BoardCell& b) { return a.display_order < b.display_order; });
  // Summed from the cells rather than the groups, so the totals match what the board shows.
  for (const BoardCell& c : board.cells) {
    board.total_lines += c.total;
    board.total_overdue += c.overdue;
  }
  LOG_INFO("[QUERY] GetProductionBoard stations={} total_lines={} overdue={}{}", board.cells.size(),
           board.total_lines, board.total_overdue, timing_suffix(ctx));
  return board;
}

}  // namespace plixa
