// Version 40: customers lose the second index on their number; the number's UNIQUE constraint already keeps one,
// so every lookup by number is served as before and each new customer updates one index less.
#include "core/platform/migration_steps.h"

namespace plixa {

void migrate_v40(SQLite::Database& db) {
  db.exec(R"sql(
DROP INDEX IF EXISTS idx_customers_number;
INSERT INTO schema_version (version, description) VALUES (40, 'V40: one index on the customer number');
)sql");
}

}  // namespace plixa
