// Customer purchase orders on the production board, recorded through the event store.
#pragma once
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plixa {

struct PoSummary {
  std::string id;
  std::string po_number;
  double total = 0;
  std::optional<std::string> entry_date;
  std::string status;
  int32_t line_count = 0;
  std::string created_at;
  std::string updated_at;
};

struct PoDetailLine {
  std::string id;
  std::string ordline_id;
  std::optional<std::string> station_id;
  std::optional<std::string> station_label;
  std::optional<std::string> promise_date;
  std::optional<std::string> target_wip_date;
  double ext_resale = 0;
  double ext_cost = 0;
  bool on_target = true;
  std::string status;
};

struct PoDetail {
  PoSummary head;
  std::vector<PoDetailLine> lines;
};

// Each returns or throws Error (DomainError for the rule violations) with the page's message.
std::string create_po(SQLite::Database& db, const std::string& po_number, double total, const std::string& entry_date);
void update_po(SQLite::Database& db, const std::string& po_id, std::optional<double> total,
               std::optional<std::string> status);
void close_po(SQLite::Database& db, const std::string& po_id);
std::vector<PoSummary> list_pos(SQLite::Database& db, const std::optional<std::string>& status_filter);
std::optional<PoDetail> get_po_detail(SQLite::Database& db, const std::string& po_id);

}  // namespace plixa
