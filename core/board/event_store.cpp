/*
 * Turns domain events into checksummed, numbered rows and reads such rows back. A command's events
 * enter through commit_events, which opens a savepoint and, event by event, calls append_event and
 * then the projection, so row and projected state are kept or dropped together. append_event
 * derives the row's texts from the event, hashes them and takes the next number for its aggregate
 * id. Reads go through collect_stored_events, which depends on the column order of the SELECT it
 * is given.
 */
#include "core/board/event_store.h"

#include <fmt/format.h>

#include <limits>

#include "core/board/projections.h"
#include "core/platform/savepoint.h"
#include "core/util/ids.h"

namespace plixa {

// The order of the parts and the "|" between them belong to the stored format: change either and
// rows already written no longer match a recomputed checksum.
std::string compute_event_checksum(const std::string& event_type, const std::string& aggregate_id,
                                   const std::string& event_data, const std::string& created_at) {
  return sha256_hex(event_type + "|" + aggregate_id + "|" + event_data + "|" + created_at);
}

int64_t next_aggregate_sequence(SQLite::Database& db, const std::string& aggregate_id) {
  SQLite::Statement st(db, "SELECT MAX(aggregate_sequence) FROM event_store WHERE aggregate_id = ?1");
  st.bind(1, aggregate_id);
  st.executeStep();
  SQLite::Column max = st.getColumn(0);
  // MAX over no rows still yields one row, holding NULL, so an unused id starts at 1.
  if (max.isNull()) return 1;
  if (!max.isInteger()) throw Error("Invalid column type: aggregate_sequence is not an integer");
  return max.getInt64() + 1;
}

// The number is read first and inserted later, so both must happen in one transaction, or another
// writer could take the same number in between.
std::pair<int64_t, int64_t> append_event(SQLite::Database& db, const DomainEvent& event,
                                         const std::optional<Json>& metadata) {
  std::string event_id = new_uuid_v4();
  std::string event_type = event_type_name(event);
  std::string aggregate_type = event_aggregate_type(event);
  std::string aggregate_id = event_aggregate_id(event);
  std::string event_data = serialize_domain_event(event);
  std::string meta;
  // dump() throws on text that is not valid UTF-8; rethrowing as Error gives callers one exception
  // type.
  try {
    meta = metadata ? metadata->dump() : "{}";
  } catch (const nlohmann::json::exception& e) {
    throw Error(e.what());
  }
  // Formatted once, so the hashed text and the stored text are identical.
  std::string created_at = format_instant(now(), "+00:00");
  std::string checksum = compute_event_checksum(event_type, aggregate_id, event_data, created_at);
  int64_t aggregate_sequence = next_aggregate_sequence(db, aggregate_id);

  SQLite::Statement ins(db,
                        "INSERT INTO event_store (event_id, aggregate_type, aggregate_id, aggregate_sequence, "
                        "event_type, event_data, metadata, checksum, created_at) "
                        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
  ins.bind(1, event_id);
  ins.bind(2, aggregate_type);
  ins.bind(3, aggregate_id);
  ins.bind(4, aggregate_sequence);
  ins.bind(5, event_type);
  ins.bind(6, event_data);
  ins.bind(7, meta);
  ins.bind(8, checksum);
  ins.bind(9, created_at);
  ins.exec();
  return {db.getLastInsertRowid(), aggregate_sequence};
}

std::string describe_stored_event(const StoredEvent& e) {
  return fmt::format("stored event {} ({} {})", e.sequence_id, e.event_type, e.event_id);
}

std::vector<StoredEvent> collect_stored_events(SQLite::Statement& rows) {
  std::vector<StoredEvent> out;
  while (rows.executeStep()) {
    StoredEvent e;
    e.sequence_id = rows.getColumn(0).getInt64();
    e.event_id = rows.getColumn(1).getString();
    e.aggregate_type = rows.getColumn(2).getString();
    e.aggregate_id = rows.getColumn(3).getString();
    e.aggregate_sequence = rows.getColumn(4).getInt64();
    e.event_type = rows.getColumn(5).getString();
    e.event_data = rows.getColumn(6).getString();
    e.metadata = rows.getColumn(7).getString();
    e.checksum = rows.getColumn(8).getString();
    e.created_at = rows.getColumn(9).getString();
    int64_t version = rows.getColumn(10).getInt64();
    // Checked at 64 bits before narrowing: 4294967297 would otherwise turn into version 1.
    if (version < std::numeric_limits<int32_t>::min() || version > std::numeric_limits<int32_t>::max())
      throw Error(fmt::format("Invalid column type: schema_version {} is out of range for i32", version));
    e.schema_version = static_cast<int32_t>(version);
    out.push_back(std::move(e));
  }
  return out;
}

std::vector<StoredEvent> load_aggregate_events(SQLite::Database& db, const std::string& aggregate_type,
                                               const std::string& aggregate_id) {
  SQLite::Statement st(db,
                       "SELECT sequence_id, event_id, aggregate_type, aggregate_id, aggregate_sequence, event_type, "
                       "event_data, metadata, checksum, created_at, schema_version FROM event_store "
                       "WHERE aggregate_type = ?1 AND aggregate_id = ?2 ORDER BY aggregate_sequence ASC");
  st.bind(1, aggregate_type);
  st.bind(2, aggregate_id);
  return collect_stored_events(st);
}

void commit_events(SQLite::Database& db, const std::vector<DomainEvent>& events) {
  SavepointGuard tx(db);
  // Each event is projected before the next is appended, so a later event sees the rows and
  // numbers of the earlier ones.
  for (const DomainEvent& e : events) {
    append_event(db, e);
    project_event(db, e);
  }
  // An exception from either call skips this line, and the guard then undoes the whole batch.
  tx.commit();
}

}  // namespace plixa
