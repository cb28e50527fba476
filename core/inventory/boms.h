// Bills of materials: headers, lines with their cost snapshots, and the cost roll-up.
// A line's qty is per batch of qty_produced output units; total_cost is the cost of one batch.
#pragma once
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace SQLite {
class Column;
}

namespace plixa {

// Reading stored BOM rows: a row whose numbers are not numbers is left out of lists, not reported.
bool stored_number(const SQLite::Column& c);

struct BomLineInput {
  std::string component_part_id;
  double qty = 0.0;
};

struct CreateBom {
  std::string output_part_id;
  std::optional<double> qty_produced;  // absent: 1.0; stored as given otherwise
  std::optional<std::string> description;
  std::vector<BomLineInput> lines;
};

struct UpdateBom {
  std::optional<std::string> description;
  std::optional<double> qty_produced;
};

struct CreatedBom {
  std::string id;
  std::string bom_number;
};

struct BomSummary {
  std::string id;
  std::string bom_number;
  std::string output_part_id;
  std::string output_part_number;
  std::optional<std::string> output_part_description;
  double qty_produced = 0.0;
  double total_cost = 0.0;
  int64_t line_count = 0;
  std::string created_at;
};

struct BomLineDetail {
  std::string id;
  std::string component_part_id;
  std::string part_number;
  std::optional<std::string> description;
  double qty = 0.0;
  double unit_cost = 0.0;
  double line_cost = 0.0;
};

struct BomDetail {
  std::string id;
  std::string bom_number;
  std::string output_part_id;
  std::string output_part_number;
  std::optional<std::string> output_part_description;
  double qty_produced = 0.0;
  std::optional<std::string> description;
  double total_cost = 0.0;
  double cost_per_unit = 0.0;
  std::string created_at;
  std::vector<BomLineDetail> lines;
};

// Inserts one line priced at the component's current avg_cost (0 when unknown). Leaves total_cost alone.
std::string add_bom_line_core(SQLite::Database& db, const std::string& bom_id, const BomLineInput& line);
// total_cost = sum of the lines' line_cost; updated_at = now. An unknown BOM changes nothing.
void recompute_bom_cost(SQLite::Database& db, const std::string& bom_id);

CreatedBom create_bom(SQLite::Database& db, const CreateBom& input);
std::string add_bom_line(SQLite::Database& db, const std::string& bom_id, const BomLineInput& line);
void remove_bom_line(SQLite::Database& db, const std::string& line_id);
void update_bom(SQLite::Database& db, const std::string& id, const UpdateBom& input);
void delete_bom(SQLite::Database& db, const std::string& id);

// Newest first, at most 500; `search` matches the number, output part number or description (LIKE).
std::vector<BomSummary> list_boms(SQLite::Database& db, const std::optional<std::string>& search);
BomDetail get_bom_detail(SQLite::Database& db, const std::string& id);

}  // namespace plixa
