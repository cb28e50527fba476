// Commands of the station board, its daily history, the production key figures and the work-center board.
#include <SQLiteCpp/Exception.h>
#include <fmt/format.h>

#include <limits>
#include <optional>

#include "app/ipc/dispatcher.h"
#include "core/board/kpi_snapshots.h"
#include "core/board/kpis.h"
#include "core/board/production_board.h"
#include "core/board/work_center_board.h"
#include "core/util/clock.h"
#include "core/util/error.h"

namespace plixa {
namespace {

// Answers the page's requests for the station board, its past days, the key figures and the
// work-center board by calling core functions under the database lock and turning their structs
// into JSON. The live board and the historical days share cells_json, so a change to a cell's
// members reaches both replies. Most handlers let errors pass as they come; the work-center board
// goes through fetch_work_center_board, which takes the lock itself so that it can word lock
// failures and unexpected failures differently.
Json cells_json(const std::vector<BoardCell>& cells) {
  Json out = Json::array();
  for (const BoardCell& c : cells)
    out.push_back(Json{{"station_id", c.station_id},
                       {"station_label", c.station_label},
                       {"display_order", c.display_order},
                       {"category", c.category},
                       {"total", c.total},
                       {"overdue", c.overdue}});
  return out;
}

Json board_json(const ProductionBoard& b) {
  return Json{{"cells", cells_json(b.cells)},
              {"total_lines", b.total_lines},
              {"total_overdue", b.total_overdue},
              {"as_of", b.as_of}};
}

Json day_json(const HistoricalDay& d) {
  return Json{{"day_index", d.day_index},
              {"day_name", d.day_name},
              {"cells", cells_json(d.cells)},
              {"snapshot_at", opt_json(d.snapshot_at)}};
}

Json kpis_json(const CurrentKpis& k) {
  return Json{{"total_backlog", k.total_backlog},
              {"open_lines", k.open_lines},
              {"overdue_lines", k.overdue_lines},
              {"open_pos", k.open_pos},
              {"total_po_value", k.total_po_value},
              {"avg_lines_per_po", k.avg_lines_per_po},
              {"as_of", k.as_of}};
}

Json kpi_snapshot_json(const KpiSnapshot& s) {
  return Json{{"week_ending", s.week_ending},
              {"weekly_new_po_dollars", s.weekly_new_po_dollars},
              {"total_backlog", s.total_backlog},
              {"overdue_lines", s.overdue_lines},
              {"open_lines", s.open_lines}};
}

// The grid is an object keyed by row label, each row an array of cells in the order the core gave
// them. The row labels also travel as a list of their own, next to the grid.
Json work_center_board_json(const WorkCenterBoard& b) {
  Json grid = Json::object();
  for (const auto& [label, cells] : b.grid) {
    Json row = Json::array();
    for (const WorkCenterCell& c : cells) row.push_back(Json{{"blue", c.blue}, {"red", c.red}});
    grid[label] = std::move(row);
  }
  return Json{{"generated_at", b.generated_at},
              {"week_label", b.week_label},
              {"weekday_labels", b.weekday_labels},
              {"row_labels", b.row_labels},
              {"grid", std::move(grid)}};
}

// The work-center board runs on a worker: a poisoned lock names itself, an unexpected failure of the task is
// reported as such; database and operation errors keep their own text.
Json fetch_work_center_board(AppState& state) {
  // Held in an optional so the lock can be taken inside the first try and still be held in the
  // second; a DbLock declared inside that try would be released at its closing brace.
  std::optional<DbLock> db;
  try {
    db.emplace(state);
  } catch (const Error& e) {
    throw Error(fmt::format("DB lock: {}", e.what()));
  }
  try {
    // The JSON is built inside the try as well, so a failure while shaping the reply is worded
    // like one in the query.
    return work_center_board_json(get_work_center_board(db->conn(), now()));
  } catch (const SQLite::Exception&) {
    // Clauses are tried from top to bottom. SQLite::Exception is itself a std::exception, so with
    // the general clause first a database error would lose its own text to the prefix below.
    throw;
  } catch (const Error&) {
    throw;
  } catch (const std::exception& e) {
    // For example, a std::out_of_range whose text is "bad index" leaves as "Board task panicked:
    // bad index".
    throw Error(fmt::format("Board task panicked: {}", e.what()));
  }
}

void register_production_board(CommandTable& t) {
  t.on("get_production_board", [](AppState* state, const Args&) -> Json {
    DbLock db(*state);
    auto stations = read_config(*state).workflow.stations;
    return board_json(get_production_board(db.conn(), stations));
  });
  t.on("get_historical_board", [](AppState* state, const Args& a) -> Json {
    auto week_key = a.text("weekKey");
    DbLock db(*state);
    auto stations = read_config(*state).workflow.stations;
    Json out = Json::array();
    for (const HistoricalDay& d : get_historical_board(db.conn(), stations, week_key)) out.push_back(day_json(d));
    return out;
  });
  t.on("get_current_kpis", [](AppState* state, const Args&) -> Json {
    DbLock db(*state);
    return kpis_json(get_current_kpis(db.conn()));
  });
  t.on("get_kpi_history", [](AppState* state, const Args& a) -> Json {
    // The i32 bounds replace the default range, which starts at 0, so a negative limit is read
    // without an error and handed on unchanged.
    auto limit = a.opt_whole("limit", "i32", std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    DbLock db(*state);
    Json out = Json::array();
    // Only a limit that was not given becomes 12; a sent 0 stays 0.
    for (const KpiSnapshot& s : get_kpi_history(db.conn(), limit.value_or(12))) out.push_back(kpi_snapshot_json(s));
    return out;
  });
  t.on("take_kpi_snapshot", [](AppState* state, const Args&) -> Json {
    DbLock db(*state);
    return take_kpi_snapshot(db.conn());
  });
  // Despite the similar name, this replies with the work-center grid, not the station cells of
  // get_production_board. It takes no DbLock here because the function called takes its own.
  t.on("fetch_production_board", [](AppState* state, const Args&) -> Json { return fetch_work_center_board(*state); });
}

const CommandRegistration register_production_board_registered(register_production_board);

}  // namespace
}  // namespace plixa
