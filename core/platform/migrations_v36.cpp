// Version 36: the records the workflow demo created, so that its clean-up removes those and nothing else.
#include "core/platform/migration_steps.h"

namespace plixa {

void migrate_v36(SQLite::Database& db) {
  db.exec(R"sql(
CREATE TABLE demo_tour_records (
  entity_type TEXT NOT NULL,
  entity_id TEXT NOT NULL,
  recorded_at TEXT NOT NULL DEFAULT (datetime('now')),
  PRIMARY KEY (entity_type, entity_id)
);
INSERT INTO schema_version (version, description) VALUES (36, 'V36: demo tour records');
)sql");
}

}  // namespace plixa
