#include "core/system/event_log_view.h"

#include <SQLiteCpp/Statement.h>

#include "core/board/event_store.h"

namespace plixa::diagnostics {

std::vector<EventLogEntry> read_event_log(SQLite::Database& db, int64_t limit) {
  SQLite::Statement q(db,
                      "SELECT sequence_id, event_id, aggregate_type, aggregate_id, aggregate_sequence, event_type, "
                      "event_data, metadata, checksum, created_at, schema_version\n"
                      "         FROM event_store\n"
                      "         ORDER BY sequence_id DESC\n"
                      "         LIMIT ?1");
  q.bind(1, static_cast<int64_t>(limit));
  std::vector<EventLogEntry> out;
  for (const StoredEvent& e : collect_stored_events(q)) {
    // Byte for byte: a stored checksum in another letter case no longer matches.
    bool valid = compute_event_checksum(e.event_type, e.aggregate_id, e.event_data, e.created_at) == e.checksum;
    out.push_back({e.sequence_id, e.event_id, e.event_type, e.aggregate_type, e.aggregate_id, e.created_at, valid});
  }
  return out;
}

Json to_json(const EventLogEntry& e) {
  return Json{{"sequence_id", e.sequence_id},       {"event_id", e.event_id},         {"event_type", e.event_type},
              {"aggregate_type", e.aggregate_type}, {"aggregate_id", e.aggregate_id}, {"created_at", e.created_at},
              {"checksum_valid", e.checksum_valid}};
}

Json to_json(const std::vector<EventLogEntry>& entries) {
  Json out = Json::array();
  for (const auto& e : entries) out.push_back(to_json(e));
  return out;
}

}  // namespace plixa::diagnostics
