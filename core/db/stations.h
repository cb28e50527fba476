// The configured workflow stations and transitions, written into the database at every start.
#pragma once
#include <SQLiteCpp/Database.h>

#include "core/config.h"

namespace plixa {

void populate_stations(SQLite::Database& db, const WorkflowConfig& workflow);

}  // namespace plixa
