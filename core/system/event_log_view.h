// The stored events as the diagnostics screen lists them: newest first, each with its checksum re-verified.
#pragma once
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/util/json.h"

namespace plixa::diagnostics {

struct EventLogEntry {
  int64_t sequence_id = 0;
  std::string event_id;
  std::string event_type;
  std::string aggregate_type;
  std::string aggregate_id;
  std::string created_at;
  bool checksum_valid = false;
  // What people know the aggregate by, while its record is there, when the reader was asked for names: a board
  // purchase order's number, an order line's purchase-order number and line ("PO-1001 · 2"), a KPI snapshot's
  // week ("Week ending 2026-12-18").
  std::optional<std::string> aggregate_number;
};

// The newest `limit` rows of event_store, newest first, each named when `with_names` asks (one query per kind of
// aggregate). Throws the database error; a row whose content no longer matches its stored checksum is listed with
// checksum_valid false.
std::vector<EventLogEntry> read_event_log(SQLite::Database& db, int64_t limit, bool with_names = false);

// The entry's own fields; `with_names` adds "aggregate_number" after them (null for a record without a name).
Json to_json(const EventLogEntry& e, bool with_names = false);
Json to_json(const std::vector<EventLogEntry>& entries, bool with_names = false);

}  // namespace plixa::diagnostics
