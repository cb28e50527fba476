// Filling in missing preferred vendors from the purchasing history.
#pragma once
#include <SQLiteCpp/Database.h>

#include <cstdint>

namespace plixa {

// Gives every part without a preferred vendor (active or not) the vendor whose purchase orders hold the most
// lines of the part, orders of every status counted; among equals the vendor id that sorts first. One statement:
// all or nothing. Returns the number of parts changed.
int64_t backfill_preferred_vendors(SQLite::Database& db);

}  // namespace plixa
