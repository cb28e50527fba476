// The routing template of a BOM: ordered operations that a work order made from it copies.
#pragma once
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plixa {

struct AddBomOperation {
  std::string bom_id;
  std::string operation_name;
  std::optional<std::string> work_center;  // absent: ""
  std::optional<double> estimated_hours;   // absent: 0.0
  std::optional<double> labor_rate;        // absent: 0.0
  std::optional<int64_t> sort_order;       // absent: the greatest of the BOM's plus 10
};

struct BomOperation {
  std::string id;
  std::string bom_id;
  std::string operation_name;
  std::string work_center;
  double estimated_hours = 0.0;
  double labor_rate = 0.0;
  int64_t sort_order = 0;
  std::string created_at;
};

std::string add_bom_operation(SQLite::Database& db, const AddBomOperation& input);
void remove_bom_operation(SQLite::Database& db, const std::string& id);
// By sort_order, then by insertion; an unknown BOM has none.
std::vector<BomOperation> list_bom_operations(SQLite::Database& db, const std::string& bom_id);

}  // namespace plixa
