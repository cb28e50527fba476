// The configured workflow stations and transitions, written into the database at a start that finds them changed.
#pragma once
#include <SQLiteCpp/Database.h>

#include "core/platform/config.h"

namespace plixa {

void populate_stations(SQLite::Database& db, const WorkflowConfig& workflow);

}  // namespace plixa
