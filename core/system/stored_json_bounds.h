// The JSON that tables hold for the program to read back (event data, receipts, recurring lines, chains),
// checked against the bounds its readers keep, so that a restore never brings in rows the program could not
// read afterwards.
#pragma once
#include <SQLiteCpp/Database.h>

namespace plixa {

// Throws Error("Backup table {table} holds JSON the program cannot read: row {rowid} ({column}): JSON nested
// deeper than 64 levels") for the first stored JSON value beyond the bounds; a table or column the database
// does not have is skipped.
void refuse_unreadable_stored_json(SQLite::Database& db);

}  // namespace plixa
