#include "core/system/event_log_view.h"

#include <SQLiteCpp/Statement.h>

#include <map>

#include "core/board/event_store.h"

namespace plixa::diagnostics {

namespace {

// How each kind of aggregate is known to people, as one query over a JSON array of ids (?1) answering (id, name).
// A kind not listed here, or a record that is gone, keeps no name.
struct Namer {
  const char* aggregate_type;
  const char* sql;
};
constexpr Namer kNamers[] = {
    {"PurchaseOrder", "SELECT id, po_number FROM purchase_orders WHERE id IN (SELECT value FROM json_each(?1))"},
    {"OrderLine",
     "SELECT l.id, p.po_number || ' · ' || l.ordline_id FROM order_lines l JOIN purchase_orders p ON p.id = l.po_id "
     "WHERE l.id IN (SELECT value FROM json_each(?1))"},
    {"KPI",
     "SELECT id, 'Week ending ' || week_ending FROM kpi_snapshots WHERE id IN (SELECT value FROM json_each(?1))"},
};

// Fills in the names of the listed aggregates: one query per kind that occurs, whatever the number of rows.
void name_aggregates(SQLite::Database& db, std::vector<EventLogEntry>& entries) {
  for (const Namer& namer : kNamers) {
    Json ids = Json::array();
    for (const EventLogEntry& e : entries)
      if (e.aggregate_type == namer.aggregate_type) ids.push_back(e.aggregate_id);
    if (ids.empty()) continue;
    std::map<std::string, std::string> names;
    SQLite::Statement q(db, namer.sql);
    q.bind(1, ids.dump());
    while (q.executeStep())
      if (!q.getColumn(1).isNull()) names[q.getColumn(0).getString()] = q.getColumn(1).getString();
    for (EventLogEntry& e : entries) {
      if (e.aggregate_type != namer.aggregate_type) continue;
      auto found = names.find(e.aggregate_id);
      if (found != names.end()) e.aggregate_number = found->second;
    }
  }
}

}  // namespace

std::vector<EventLogEntry> read_event_log(SQLite::Database& db, int64_t limit, bool with_names) {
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
    out.push_back(
        {e.sequence_id, e.event_id, e.event_type, e.aggregate_type, e.aggregate_id, e.created_at, valid, std::nullopt});
  }
  if (with_names) name_aggregates(db, out);
  return out;
}

Json to_json(const EventLogEntry& e, bool with_names) {
  Json out{{"sequence_id", e.sequence_id},       {"event_id", e.event_id},         {"event_type", e.event_type},
           {"aggregate_type", e.aggregate_type}, {"aggregate_id", e.aggregate_id}, {"created_at", e.created_at},
           {"checksum_valid", e.checksum_valid}};
  if (with_names) out["aggregate_number"] = e.aggregate_number ? Json(*e.aggregate_number) : Json(nullptr);
  return out;
}

Json to_json(const std::vector<EventLogEntry>& entries, bool with_names) {
  Json out = Json::array();
  for (const auto& e : entries) out.push_back(to_json(e, with_names));
  return out;
}

}  // namespace plixa::diagnostics
