// Version 39: a bill keeps the vendor's own invoice number, so the bill list can show what the vendor calls it.
#include "core/platform/migration_steps.h"

namespace plixa {

// Existing bills have none: the column starts empty for them.
void migrate_v39(SQLite::Database& db) {
  db.exec(R"sql(
ALTER TABLE vendor_bills ADD COLUMN vendor_invoice_number TEXT;
INSERT INTO schema_version (version, description) VALUES (39, 'V39: vendor invoice number on bills');
)sql");
}

}  // namespace plixa
