// Everything the work orders screen shows of one work order: its fields with its BOM's number and its output
// part's number, its scheduling fields, its routing and its job cost, read under one lock.
#pragma once
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/production/wo_job_cost.h"
#include "core/production/wo_operations.h"

namespace plixa {

struct WorkOrderDetail {
  std::string id;
  std::string wo_number;
  std::string bom_id;
  std::string bom_name;  // the BOM's number
  std::string output_part_id;
  std::string output_part_number;
  double qty_to_produce = 0.0;
  std::string status;
  std::optional<std::string> notes;
  std::optional<std::string> started_at;
  std::optional<std::string> completed_at;
  std::string created_at;
  std::optional<std::string> scheduled_start;
  std::optional<std::string> scheduled_end;
  std::optional<std::string> due_date;
  int64_t priority = 0;
  std::string work_center;
  std::vector<WorkOrderOperation> operations;
  std::optional<JobCost> job_cost;  // none when it could not be computed
};

// "Query returned no rows" for an unknown work order, or one whose BOM or output part row is gone; a stored
// value of the wrong type fails with the column named. A job cost that fails leaves `job_cost` empty.
WorkOrderDetail load_work_order_detail(SQLite::Database& db, const std::string& wo_id);

}  // namespace plixa
