#include "core/db/stations.h"

#include "core/db/savepoint.h"
#include "core/log.h"

namespace plixa {

// Station rows are replaced, never deleted, so order lines at a station the file no longer names
// stay valid; the transitions are exactly those of the file. All or nothing: a transition to an
// unknown station fails the reference and leaves both tables as they were.
void populate_stations(SQLite::Database& db, const WorkflowConfig& workflow) {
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
