// A work order's routing after creation: operations added and removed, started and completed, and labour
// hours booked on them. Their status is their own; no command here touches the work order row.
#pragma once
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plixa {

struct AddOperation {
  std::string wo_id;
  std::string operation_name;
  std::optional<std::string> work_center;  // absent: ""
  std::optional<double> estimated_hours;   // absent: 0
  std::optional<double> labor_rate;        // absent: 0
  std::optional<int64_t> sort_order;       // absent: 10 above the work order's highest (10 for the first)
};

struct WorkOrderOperation {
  std::string id;
  std::string operation_name;
  std::string work_center;
  double estimated_hours = 0.0;
  double actual_hours = 0.0;
  double labor_rate = 0.0;
  std::string status;
  int64_t sort_order = 0;
  std::optional<std::string> started_at;
  std::optional<std::string> completed_at;
};

// Allowed while the work order is a draft or in progress; returns the new operation's id.
std::string add_wo_operation(SQLite::Database& db, const AddOperation& input);
// Only a pending or skipped operation of a draft or running work order.
void remove_wo_operation(SQLite::Database& db, const std::string& operation_id);
// pending -> in_progress.
void start_wo_operation(SQLite::Database& db, const std::string& operation_id);
// in_progress -> complete; the hours given replace those booked so far.
void complete_wo_operation(SQLite::Database& db, const std::string& operation_id, double actual_hours);
// Adds labour hours to an operation in any status.
void record_wo_labor(SQLite::Database& db, const std::string& operation_id, double hours);

// The routing by sort order, then creation; an unknown work order has none. A stored value of the wrong
// type fails the whole read.
std::vector<WorkOrderOperation> load_wo_operations(SQLite::Database& db, const std::string& wo_id);

}  // namespace plixa
