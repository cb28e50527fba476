// The append-only event store: one checksummed row per event, numbered per aggregate.
#pragma once
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/board/domain_event.h"
#include "core/util/json.h"

namespace plixa {

struct StoredEvent {
  int64_t sequence_id = 0;
  std::string event_id;
  std::string aggregate_type;
  std::string aggregate_id;
  int64_t aggregate_sequence = 0;
  std::string event_type;
  std::string event_data;
  std::string metadata;
  std::string checksum;
  std::string created_at;
  int32_t schema_version = 1;
};

// Appends one event inside the caller's transaction; returns (sequence_id, aggregate_sequence).
std::pair<int64_t, int64_t> append_event(SQLite::Database& db, const DomainEvent& event,
                                         const std::optional<Json>& metadata = std::nullopt);
// The aggregate_sequence the next event of this aggregate id gets (1 for the first).
int64_t next_aggregate_sequence(SQLite::Database& db, const std::string& aggregate_id);
// SHA-256 over "event_type|aggregate_id|event_data|created_at".
std::string compute_event_checksum(const std::string& event_type, const std::string& aggregate_id,
                                   const std::string& event_data, const std::string& created_at);
// Every event of one aggregate, by aggregate_sequence.
std::vector<StoredEvent> load_aggregate_events(SQLite::Database& db, const std::string& aggregate_type,
                                               const std::string& aggregate_id);
// Reads the rows of a statement whose eleven columns stand in StoredEvent field order.
std::vector<StoredEvent> collect_stored_events(SQLite::Statement& rows);
// How a read error names the row: "stored event <sequence_id> (<event_type> <event_id>)".
std::string describe_stored_event(const StoredEvent& e);

// The unit of work of an appending command: append each event and project it, all or nothing.
void commit_events(SQLite::Database& db, const std::vector<DomainEvent>& events);

}  // namespace plixa
