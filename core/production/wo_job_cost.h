// The job cost of a work order: an estimate computed on demand and never stored. Material is the whole BOM
// for the whole work order at today's average costs (one level, sub-assemblies at their own average cost),
// labour the hours booked on its operations, overhead a fixed share of the labour.
#pragma once
#include <SQLiteCpp/Database.h>

#include <string>

namespace plixa {

inline constexpr double kOverheadRate = 0.15;

struct JobCost {
  double material_cost = 0.0;
  double labor_cost = 0.0;
  double overhead_cost = 0.0;
  double total_cost = 0.0;
  double cost_per_unit = 0.0;  // 0 when the work order's quantity is not above 0
};

// "Work order not found" when its row cannot be read; a missing BOM or an unreadable yield divides by 1, a
// yield below 0.001 by 0.001. Nothing is rounded.
JobCost compute_job_cost(SQLite::Database& db, const std::string& wo_id);

// A BOM's yield as the costing and the pick list divide by it: at least 0.001, and 1 when it cannot be read.
double bom_yield_divisor(SQLite::Database& db, const std::string& bom_id);

}  // namespace plixa
