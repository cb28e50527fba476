// SQL's own "now" (datetime('now'), CURRENT_TIMESTAMP, the created_at column defaults) read from the program's
// clock, so a pinned clock pins every instant the database stores.
#pragma once

namespace plixa {

// Makes the default SQLite file system one that differs from the platform's only in its current time, which
// comes from now() in core/util/clock.h. Idempotent and thread-safe; a connection opened before the first call
// keeps the platform's clock. Database::open calls it.
void use_program_clock_in_sql();

}  // namespace plixa
