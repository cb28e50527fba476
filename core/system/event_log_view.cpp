#include "core/system/event_log_view.h"

#include <SQLiteCpp/Statement.h>

#include "core/board/event_store.h"

namespace plixa::diagnostics {

namespace {

std::optional<std::string> aggregate_number(SQLite::Statement& q, const std::string& type, const std::string& id) {
  q.reset();
  q.bind(1, type);
  q.bind(2, id);
  if (!q.executeStep() || q.getColumn(0).isNull()) return std::nullopt;
  return q.getColumn(0).getString();
}

}  // namespace

std::vector<EventLogEntry> read_event_log(SQLite::Database& db, int64_t limit) {
  SQLite::Statement q(db,
                      "SELECT sequence_id, event_id, aggregate_type, aggregate_id, aggregate_sequence, event_type, "
                      "event_data, metadata, checksum, created_at, schema_version\n"
                      "         FROM event_store\n"
                      "         ORDER BY sequence_id DESC\n"
                      "         LIMIT ?1");
  q.bind(1, static_cast<int64_t>(limit));
  SQLite::Statement number(db,
                           "SELECT CASE ?1 WHEN 'PurchaseOrder' THEN (SELECT po_number FROM purchase_orders WHERE id = ?2) "
                           "WHEN 'OrderLine' THEN (SELECT p.po_number FROM order_lines l JOIN purchase_orders p "
                           "ON p.id = l.po_id WHERE l.id = ?2) END");
  std::vector<EventLogEntry> out;
  for (const StoredEvent& e : collect_stored_events(q)) {
    // Byte for byte: a stored checksum in another letter case no longer matches.
    bool valid = compute_event_checksum(e.event_type, e.aggregate_id, e.event_data, e.created_at) == e.checksum;
    out.push_back({e.sequence_id, e.event_id, e.event_type, e.aggregate_type, e.aggregate_id,
                   aggregate_number(number, e.aggregate_type, e.aggregate_id), e.created_at, valid});
  }
  return out;
}

Json to_json(const EventLogEntry& e) {
  return Json{{"sequence_id", e.sequence_id},
              {"event_id", e.event_id},
              {"event_type", e.event_type},
              {"aggregate_type", e.aggregate_type},
              {"aggregate_id", e.aggregate_id},
              {"aggregate_number", e.aggregate_number ? Json(*e.aggregate_number) : Json(nullptr)},
              {"created_at", e.created_at},
              {"checksum_valid", e.checksum_valid}};
}

Json to_json(const std::vector<EventLogEntry>& entries) {
  Json out = Json::array();
  for (const auto& e : entries) out.push_back(to_json(e));
  return out;
}

}  // namespace plixa::diagnostics
