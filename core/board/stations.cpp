#include "core/board/stations.h"

#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <utility>

#include "core/platform/log.h"
#include "core/platform/savepoint.h"

namespace plixa {

namespace {

using StationRow =
    std::tuple<std::string, std::optional<int64_t>, int64_t, std::string>;  // label, code, order, category

// Whether the tables already hold exactly what the configuration would write: every configured station's row
// with its values (the later of two entries with one id), and the same set of transitions.
bool already_stored(SQLite::Database& db, const WorkflowConfig& workflow) {
  std::map<std::string, StationRow> wanted;
  for (const StationConfig& s : workflow.stations)
    wanted[s.id] = StationRow{s.label, s.code ? std::optional<int64_t>(*s.code) : std::nullopt, s.order, s.category};
  SQLite::Statement station(db, "SELECT label, code, display_order, category FROM stations WHERE id = ?1");
  for (const auto& [id, row] : wanted) {
    station.reset();
    station.bind(1, id);
    if (!station.executeStep()) return false;
    const SQLite::Column code = station.getColumn(1);
    if (!station.getColumn(0).isText() || !station.getColumn(2).isInteger() || !station.getColumn(3).isText() ||
        !(code.isNull() || code.isInteger()))
      return false;
    StationRow stored{station.getColumn(0).getString(),
                      code.isNull() ? std::nullopt : std::optional<int64_t>(code.getInt64()),
                      station.getColumn(2).getInt64(), station.getColumn(3).getString()};
    if (stored != row) return false;
  }
  std::set<std::pair<std::string, std::string>> pairs, stored_pairs;
  for (const TransitionConfig& t : workflow.transitions)
    for (const std::string& to : t.to) pairs.emplace(t.from, to);
  SQLite::Statement st(db, "SELECT from_station, to_station FROM station_transitions");
  while (st.executeStep()) stored_pairs.emplace(st.getColumn(0).getString(), st.getColumn(1).getString());
  return pairs == stored_pairs;
}

}  // namespace

// Station rows are replaced, never deleted, so order lines at a station the file no longer names
// stay valid; the transitions are exactly those of the file. All or nothing: a transition to an
// unknown station fails the reference and leaves both tables as they were. A start whose file matches
// the tables writes nothing, so starts beside a running window or other calls take no write lock.
void populate_stations(SQLite::Database& db, const WorkflowConfig& workflow) {
  if (already_stored(db, workflow)) {
    LOG_INFO("[DB] Stations unchanged: {} stations, {} transition rules", workflow.stations.size(),
             workflow.transitions.size());
    return;
  }
  SavepointGuard guard(db);
  SQLite::Statement station(
      db, "INSERT OR REPLACE INTO stations (id, label, code, display_order, category) VALUES (?1, ?2, ?3, ?4, ?5)");
  for (const StationConfig& s : workflow.stations) {
    station.bind(1, s.id);
    station.bind(2, s.label);
    if (s.code)
      station.bind(3, *s.code);
    else
      station.bind(3);
    station.bind(4, s.order);
    station.bind(5, s.category);
    station.exec();
    station.reset();
  }
  db.exec("DELETE FROM station_transitions");
  SQLite::Statement pair(db, "INSERT OR IGNORE INTO station_transitions (from_station, to_station) VALUES (?1, ?2)");
  for (const TransitionConfig& t : workflow.transitions) {
    for (const std::string& to : t.to) {
      pair.bind(1, t.from);
      pair.bind(2, to);
      pair.exec();
      pair.reset();
    }
  }
  guard.commit();
  LOG_INFO("[DB] Populated {} stations, {} transition rules", workflow.stations.size(), workflow.transitions.size());
}

}  // namespace plixa
