// The work order lists: the screen's table (newest first, searchable) and the scheduling list of work
// orders that can be placed on a time line.
#pragma once
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plixa {

struct WorkOrderListRow {
  std::string id;
  std::string wo_number;
  std::string bom_id;
  std::string bom_name;  // the BOM's number
  std::string output_part_id;
  std::string output_part_number;
  double qty_to_produce = 0.0;
  std::string status;
  std::string created_at;
};

struct GanttWorkOrder {
  std::string id;
  std::string wo_number;
  std::string output_part_number;
  double qty_to_produce = 0.0;
  std::string status;
  int64_t priority = 0;
  std::string work_center;
  std::optional<std::string> scheduled_start;
  std::optional<std::string> scheduled_end;
  std::optional<std::string> started_at;
  std::optional<std::string> completed_at;
};

inline constexpr int kWorkOrderListLimit = 500;

// The newest 500; an empty filter applies none. The search is a LIKE pattern over the work order, output
// part and BOM numbers, the status filter an exact match. Rows that cannot be read are left out.
std::vector<WorkOrderListRow> list_work_orders(SQLite::Database& db, const std::optional<std::string>& search,
                                               const std::optional<std::string>& status_filter);

// Work orders not cancelled that have a scheduled start or end or a start, by scheduled start (none first),
// then higher priority first. A row that cannot be read fails the whole list.
std::vector<GanttWorkOrder> list_work_orders_for_gantt(SQLite::Database& db);

}  // namespace plixa
