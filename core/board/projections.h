// The read tables purchase_orders and order_lines, and the in-memory aggregates rebuilt from events.
#pragma once
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>

#include "core/board/domain_event.h"

namespace plixa {

struct PurchaseOrderAggregate {
  std::string po_id;
  std::string po_number;
  double total = 0.0;
  std::string entry_date;
  std::string status = "new";
  int32_t line_count = 0;
  uint64_t version = 0;
};

struct OrderLineAggregate {
  std::string line_id;
  std::string po_id;
  std::string ordline_id;
  std::string station_id;
  std::optional<std::string> promise_date;
  std::optional<std::string> target_wip_date;
  std::optional<std::string> orig_ship_date;
  double ext_resale = 0.0;
  double ext_cost = 0.0;
  std::string status = "open";
  uint64_t version = 0;
};

// Applies one event to the read tables inside the caller's transaction.
void project_event(SQLite::Database& db, const DomainEvent& event);

void apply_purchase_order_event(PurchaseOrderAggregate& po, const DomainEvent& event);
void apply_order_line_event(OrderLineAggregate& line, const DomainEvent& event);

// Rebuilds from the stored stream; nullopt when the aggregate has no events. Throws on an unreadable event.
std::optional<PurchaseOrderAggregate> rebuild_purchase_order(SQLite::Database& db, const std::string& po_id);
std::optional<OrderLineAggregate> rebuild_order_line(SQLite::Database& db, const std::string& line_id);

}  // namespace plixa
