// The production board's events, their stored JSON form, and the errors of the commands that append them.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "core/util/clock.h"
#include "core/util/error.h"

namespace plixa {

struct PurchaseOrderCreated {
  std::string po_id, po_number;
  double total = 0;
  std::string entry_date;
};
struct PurchaseOrderUpdated {
  std::string po_id;
  std::optional<double> total;
  std::optional<std::string> status;
};
struct PurchaseOrderClosed {
  std::string po_id;
  TimePoint closed_at;
};
struct OrderLineCreated {
  std::string line_id, po_id, ordline_id, station_id;
  std::optional<std::string> promise_date, target_wip_date, orig_ship_date;
  double ext_resale = 0, ext_cost = 0;
};
struct OrderLineMoved {
  std::string line_id, po_id, from_station, to_station, moved_by;
};
struct OrderLinePromiseDateUpdated {
  std::string line_id;
  std::optional<std::string> old_date;
  std::string new_date;
};
struct OrderLineCompleted {
  std::string line_id, po_id;
  TimePoint completed_at;
};
struct DailySnapshotTaken {
  std::string snapshot_id, week_key;
  int32_t day_index = 0;
};
struct KpiSnapshotCaptured {
  std::string kpi_id, week_ending;
  double weekly_new_po_dollars = 0, total_backlog = 0;
  int32_t overdue_lines = 0, open_lines = 0;
};
struct SchemasMigrated {
  int32_t from_version = 0, to_version = 0;
};
struct BackupCreated {
  std::string backup_path;
  int64_t event_count = 0;
};
struct BackupRestored {
  std::string backup_path;
  int64_t event_count = 0;
};
struct IntegrityCheckCompleted {
  bool passed = false;
  std::string details;
};

// Variant order is fixed: it is the order of the names in the reader's "unknown variant" message.
using DomainEvent =
    std::variant<PurchaseOrderCreated, PurchaseOrderUpdated, PurchaseOrderClosed, OrderLineCreated, OrderLineMoved,
                 OrderLinePromiseDateUpdated, OrderLineCompleted, DailySnapshotTaken, KpiSnapshotCaptured,
                 SchemasMigrated, BackupCreated, BackupRestored, IntegrityCheckCompleted>;

// The variant name; stored as event_type and as the "type" member of the JSON form.
std::string event_type_name(const DomainEvent& e);
// "PurchaseOrder", "OrderLine", "Snapshot", "KPI" or "System".
std::string event_aggregate_type(const DomainEvent& e);
// The variant's id field, or "system".
std::string event_aggregate_id(const DomainEvent& e);

// Compact JSON: {"type":"...", fields in declared order}; absent optionals as null.
std::string serialize_domain_event(const DomainEvent& e);
// Reads one stored event_data text; throws Error with the reader's message. Text nested too deep is refused
// before it is parsed, naming the record as `what` (parse_stored_json).
DomainEvent deserialize_domain_event(const std::string& text, const std::string& what = "stored event");

// An instant as RFC 3339 UTC: seconds, then 3, 6 or 9 fraction digits (none when whole), then `suffix`.
std::string format_instant(TimePoint t, const char* suffix);

// The failures of the event-sourced commands; what() is the text the page shows.
struct DomainError : Error {
  enum class Kind {
    PurchaseOrderNotFound,
    OrderLineNotFound,
    InvalidStationTransition,
    StationNotFound,
    PurchaseOrderAlreadyClosed,
    OrderLineAlreadyCompleted,
    DuplicatePoNumber,
    Validation,
    ConcurrencyConflict,
  };
  DomainError(Kind kind, const std::string& a, const std::string& b = {});
  Kind kind;
};

std::string display_domain_error(DomainError::Kind kind, const std::string& a, const std::string& b = {});

}  // namespace plixa
