/*
 * Builds a Monday to Friday grid of open work orders per work center, with late orders counted as
 * red and the others as blue. One query finds each order's effective center, the loop tallies
 * orders by center, and the sorted centers then become rows above a total row. All counts land in
 * the column of the current day, so the other columns stay zero. The date, the column and the week
 * label all derive from the single time passed in.
 */
#include "core/board/work_center_board.h"

#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <unordered_map>

#include "core/platform/log.h"

namespace plixa {

namespace {

// English names, whatever the process locale says.
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Monday comes first to match the day index computed in get_work_center_board.
const char* const kWeekdays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

// Carries the local calendar date as a plain day count, so the weekday and week arithmetic is not
// affected by time zones or clock changes.
std::chrono::sys_days local_day(TimePoint at) {
  std::string text = format_local(at, "%Y-%m-%d");
  int y, m, d;
  parse_date(text, y, m, d);
  return std::chrono::year{y} / std::chrono::month{static_cast<unsigned>(m)} /
         std::chrono::day{static_cast<unsigned>(d)};
}

std::string month_day(std::chrono::sys_days day) {
  std::chrono::year_month_day ymd{day};
  return fmt::format("{} {:02}", kMonths[static_cast<unsigned>(ymd.month()) - 1], static_cast<unsigned>(ymd.day()));
}

// The row label of a work center: its name, unless the board already uses that label for a row of its own.
std::string row_label_for(const std::string& center, const std::vector<std::string>& taken) {
  // The suffix is added until the label is free. Each pass makes it longer and the taken list is
  // finite, so the loop ends.
  std::string label = center;
  while (label == kTotalRow || std::find(taken.begin(), taken.end(), label) != taken.end()) label += " (work center)";
  return label;
}

}  // namespace

WorkCenterBoard get_work_center_board(SQLite::Database& db, TimePoint at) {
  std::chrono::sys_days today_day = local_day(at);
  std::string today = format_local(at, "%Y-%m-%d");
  int d = static_cast<int>(std::chrono::weekday{today_day}.iso_encoding()) - 1;  // Monday 0 ... Sunday 6
  // Saturday and Sunday are shown in the Friday column: on Sunday 2025-03-16 d is 6, the column is
  // 4, and the week still starts on Monday 2025-03-10.
  int column = std::min(d, 4);
  std::chrono::sys_days week_start = today_day - std::chrono::days{d};
  std::chrono::sys_days week_end = week_start + std::chrono::days{4};

  // The effective work center: the first pending or running operation's, else the work order's own, else
  // "Unassigned"; an empty text counts as none.
  SQLite::Statement st(db, R"sql(
SELECT wo.id,
       COALESCE(NULLIF((SELECT op.work_center FROM work_order_operations op
                        WHERE op.wo_id = wo.id AND op.status IN ('pending', 'in_progress')
                        ORDER BY op.sort_order, op.rowid LIMIT 1), ''),
                NULLIF(wo.work_center, ''), 'Unassigned') AS effective_center,
       wo.due_date
FROM work_orders wo
WHERE wo.status IN ('draft', 'in_progress')
ORDER BY effective_center)sql");

  std::unordered_map<std::string, WorkCenterCell> counts;
  std::vector<std::string> centers;  // first-seen order
  bool any_rows = false;
  while (st.executeStep()) {
    SQLite::Column center_col = st.getColumn(1);
    SQLite::Column due_col = st.getColumn(2);
    // Skipped before any_rows is set, so a board whose orders are all unreadable looks the same as
    // one with no open orders.
    if (!center_col.isText() || !(due_col.isNull() || due_col.isText())) {
      LOG_WARN("[QUERY] FetchProductionBoard skipped work order {}: work center or due date is not text",
               st.getColumn(0).getString());
      continue;
    }
    any_rows = true;
    std::string center = center_col.getString();
    // Compares text, which follows date order for YYYY-MM-DD. An order due today is still blue,
    // and so is one without a due date.
    bool red = !due_col.isNull() && due_col.getString() < today;
    WorkCenterCell& c = counts[center];
    (red ? c.red : c.blue) += 1;
    if (std::find(centers.begin(), centers.end(), center) == centers.end()) centers.push_back(center);
  }
  if (centers.size() >= 2)
    std::sort(centers.begin(), centers.end(), [](const std::string& a, const std::string& b) {
      bool a_last = a == "Unassigned", b_last = b == "Unassigned";
      // When exactly one of the two is "Unassigned", the other sorts first, so that row follows
      // all named centers; otherwise plain byte order decides.
      if (a_last != b_last) return b_last;
      return a < b;
    });

  WorkCenterBoard board;
  board.weekday_labels = {"M", "T", "W", "T", "F"};
  if (!any_rows) {
    board.row_labels = {kNoOpenWorkOrdersRow, kTotalRow};
    board.grid.emplace_back(kNoOpenWorkOrdersRow, std::vector<WorkCenterCell>(5));
    board.grid.emplace_back(kTotalRow, std::vector<WorkCenterCell>(5));
  } else {
    WorkCenterCell total;
    for (const std::string& center : centers) {
      std::vector<WorkCenterCell> cells(5);
      cells[column] = counts[center];
      total.blue += cells[column].blue;
      total.red += cells[column].red;
      // Chosen before the label is added to row_labels, or it would clash with itself. The same
      // label goes into row_labels and grid, which keeps the two in step.
      std::string label = row_label_for(center, board.row_labels);
      board.row_labels.push_back(label);
      board.grid.emplace_back(label, std::move(cells));
    }
    // The total goes last and sums the counts of the rows above it.
    std::vector<WorkCenterCell> cells(5);
    cells[column] = total;
    board.row_labels.push_back(kTotalRow);
    board.grid.emplace_back(kTotalRow, std::move(cells));
  }
  board.generated_at = format_local(at, "%Y-%m-%d %H:%M:%S");
  // For Wednesday 2025-03-12 this gives "Week of Mar 10 – Mar 14 · Today: Wednesday". The weekday
  // comes from d and not from column, so a weekend day is named as itself.
  board.week_label =
      fmt::format("Week of {} \u2013 {} \u00b7 Today: {}", month_day(week_start), month_day(week_end), kWeekdays[d]);
  return board;
}

}  // namespace plixa
