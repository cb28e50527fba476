// Version 38: the daily lists read their newest documents through an index on the creation time, so a page of
// them costs the rows it shows, however long the book.
#include "core/platform/migration_steps.h"

namespace plixa {

// Invoices, sales orders and quotes list ties of the same second oldest row first: their indexes run newest
// first, and a forward walk keeps the ties in row order. Purchase orders, bills and work orders list ties newest
// row first: a backward walk of an ascending index gives that.
void migrate_v38(SQLite::Database& db) {
  db.exec(R"sql(
CREATE INDEX idx_inv_created ON invoices(created_at DESC);
CREATE INDEX idx_so_created ON sales_orders(created_at DESC);
CREATE INDEX idx_quotes_created ON quotes(created_at DESC);
CREATE INDEX idx_npo_created ON native_purchase_orders(created_at);
CREATE INDEX idx_vb_created ON vendor_bills(created_at);
CREATE INDEX idx_wo_created ON work_orders(created_at);
INSERT INTO schema_version (version, description) VALUES (38, 'V38: list indexes by creation time');
)sql");
}

}  // namespace plixa
