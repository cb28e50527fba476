#include "core/db/stations.h"

namespace plixa {

void populate_stations(SQLite::Database&, const WorkflowConfig&) {}

}  // namespace plixa
