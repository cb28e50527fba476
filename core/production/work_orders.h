// Work orders: a production job that builds a BOM's output part, with its own copy of the BOM's routing.
// Created as a draft, started, cancelled; completion comes only from production reports.
#pragma once
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>

namespace plixa {

struct CreateWorkOrder {
  std::string bom_id;
  double qty_to_produce = 0.0;
  std::optional<std::string> notes;
};

struct CreatedWorkOrder {
  std::string id;
  std::string wo_number;
};

// The planning fields of a work order; an absent field is left as it is.
// Absent fields are left as they are; a date given as "" is cleared.
struct UpdateWorkOrder {
  std::optional<std::string> notes;
  std::optional<std::string> scheduled_start;
  std::optional<std::string> scheduled_end;
  std::optional<std::string> due_date;
  std::optional<int64_t> priority;
  std::optional<std::string> work_center;
};

// A new draft with the next "WO-" number and the BOM's routing copied in its sort order, all or nothing.
CreatedWorkOrder create_work_order_from_bom(SQLite::Database& db, const CreateWorkOrder& input);

// draft -> in_progress, stamping started_at.
void mark_work_order_started(SQLite::Database& db, const std::string& id);

// draft or in_progress -> cancelled, refused while units of its production reports are held for rework.
void cancel_work_order(SQLite::Database& db, const std::string& id);

// Writes the fields sent, all or nothing; a work order in any status may be updated.
void update_work_order(SQLite::Database& db, const std::string& id, const UpdateWorkOrder& input);

// Units of all its production reports: good, scrap and rework alike (0 without reports or for an unknown id).
// What is left to produce is qty_to_produce minus this.
double reported_quantity(SQLite::Database& db, const std::string& wo_id);

// Units reported for rework and not yet resolved as good or scrap (0 without reports or for an unknown id).
double held_rework(SQLite::Database& db, const std::string& wo_id);

}  // namespace plixa
