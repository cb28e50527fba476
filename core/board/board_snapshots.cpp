/*
 * Copies the production board into daily_snapshots, one row per board cell, filed under a week key
 * and a weekday index. Today's UTC date is read once and feeds the board query, the key and the
 * index, so the three agree even if midnight passes during the run. The old rows are deleted and
 * the new ones inserted under one savepoint guard, committed only after the last insert.
 */
#include "core/board/board_snapshots.h"

#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>

#include <chrono>

#include "core/board/production_board.h"
#include "core/platform/log.h"
#include "core/platform/savepoint.h"
#include "core/util/clock.h"
#include "core/util/error.h"
#include "core/util/ids.h"

namespace plixa {

namespace {
std::chrono::sys_days to_days(const std::string& date) {
  int y, m, d;
  if (!parse_date(date, y, m, d)) throw Error(fmt::format("input is not a date: {}", date));
  return std::chrono::year{y} / std::chrono::month{static_cast<unsigned>(m)} /
         std::chrono::day{static_cast<unsigned>(d)};
}
}  // namespace

int snapshot_day_index(const std::string& date) {
  std::chrono::weekday wd{to_days(date)};
  // iso_encoding() runs from 1 for Monday to 7 for Sunday, hence the shift.
  return static_cast<int>(wd.iso_encoding()) - 1;
}

std::string snapshot_week_key(const std::string& date) {
  std::chrono::sys_days day = to_days(date);
  std::chrono::year_month_day ymd{day};
  std::chrono::sys_days jan1 = ymd.year() / std::chrono::January / 1;
  int yday = static_cast<int>((day - jan1).count());
  // For Friday 2025-03-14, yday is 72 and the day index 4, so (72 + 7 - 4) / 7 gives W10; Sunday
  // 2025-01-05 gives (4 + 7 - 6) / 7, so W00.
  int week = (yday + 7 - snapshot_day_index(date)) / 7;  // strftime's %W
  return fmt::format("{:04}-W{:02}", static_cast<int>(ymd.year()), week);
}

std::string take_daily_snapshot(SQLite::Database& db, const std::vector<StationConfig>& stations) {
  OperationContext ctx = new_operation_context("CMD");
  std::string today = today_utc();
  std::string week_key = snapshot_week_key(today);
  int day_index = snapshot_day_index(today);
  ProductionBoard board = get_production_board(db, stations, today);
  std::string snapshot_id = new_uuid_v4();

  SavepointGuard tx(db);
  // Clearing the day first lets a second run replace the rows, and drops stations that have left
  // the board.
  SQLite::Statement del(db, "DELETE FROM daily_snapshots WHERE week_key = ?1 AND day_index = ?2");
  del.bind(1, week_key);
  del.bind(2, day_index);
  del.exec();
  SQLite::Statement ins(db,
                        "INSERT INTO daily_snapshots (id, week_key, day_index, station_id, station_label, total, "
                        "overdue, snapshot_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
  for (const BoardCell& c : board.cells) {
    // SQLite refuses new bindings on a statement that has been stepped and not reset.
    ins.reset();
    ins.bind(1, new_uuid_v4());
    ins.bind(2, week_key);
    ins.bind(3, day_index);
    ins.bind(4, c.station_id);
    ins.bind(5, c.station_label);
    ins.bind(6, c.total);
    ins.bind(7, c.overdue);
    ins.bind(8, today);
    ins.exec();
  }
  tx.commit();
  LOG_INFO("[CMD] TakeDailySnapshot week={} day={} stations={}{}", week_key, day_index, board.cells.size(),
           timing_suffix(ctx));
  return snapshot_id;
}

}  // namespace plixa
