// The schema a database file may hold to be taken in: only what this program's migrations create.
#pragma once
#include <SQLiteCpp/Database.h>

namespace plixa {

// Throws Error("The backup holds a {kind} this program does not create: {name}") for the first table, index,
// view or trigger of `db` that the migrations up to `version` do not create as it stands there (for an
// index, view or trigger: on the same table with the same statement). SQLite's own objects and the
// attachment-bytes table of a backup are allowed. Only reads `db`; throws SQLite::Exception when it cannot.
void refuse_foreign_schema_objects(SQLite::Database& db, int version);

}  // namespace plixa
