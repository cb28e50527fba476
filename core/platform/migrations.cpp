#include "core/platform/migrations.h"

#include "core/platform/database.h"
#include "core/platform/log.h"
#include "core/platform/migration_steps.h"
#include "core/platform/savepoint.h"

namespace plixa {

namespace {

struct Migration {
  int version;
  void (*run)(SQLite::Database&);
  const char* applied;  // what the log line names after "[DB] Applied migration v{}: "; null logs nothing
};

// In the order they run. There is no version 29.
const Migration kMigrations[] = {
    {1, migrate_v1, "Foundation schema"},
    {2, migrate_v2, "Per-aggregate sequences, command deduplication"},
    {3, migrate_v3, "Daily snapshots, KPI snapshots"},
    {4, migrate_v4, "outside-ERP mirror tables"},
    {5, migrate_v5, "Plixa ERP Lite native entity tables"},
    {6, migrate_v6, "BOMs, inventory adjustments, barcode on parts"},
    {7, migrate_v7, "native purchase orders, work orders"},
    {8, migrate_v8, "qty_shipped on sales_order_lines"},
    {9, migrate_v9, "vendor bills, recurring invoices, customer credit balance"},
    {10, migrate_v10, "accounting engine"},
    {11, migrate_v11, "GRNI account + invoice_payments backfill"},
    {12, migrate_v12, "sales tax"},
    {13, migrate_v13, "reserved version"},
    {14, migrate_v14, "payment_terms on invoices/bills, RMA tables"},
    {15, migrate_v15, "reserved version"},
    {16, migrate_v16, "users, sessions, audit_log"},
    {17, migrate_v17, "chain persistence"},
    {18, migrate_v18, "notes entity"},
    {19, migrate_v19, "shipments"},
    {20, migrate_v20, "attachments"},
    {21, migrate_v21, "payment terms"},
    {22, migrate_v22, "WO operations, lot tracking, BOM substitutes"},
    {23, migrate_v23, "BOM operation routing templates"},
    {24, migrate_v24, "due_date on work_orders"},
    {25, migrate_v25, "webhooks table"},
    {26, migrate_v26, "shared_chains table"},
    {27, migrate_v27, "chain_schedules table"},
    {28, migrate_v28, "product_classes, parts.product_class_id, payment provenance"},
    {30, migrate_v30, nullptr},
    {31, migrate_v31, nullptr},
    {32, migrate_v32, nullptr},
    {33, migrate_v33, nullptr},
    {34, migrate_v34, nullptr},
    {35, migrate_v35, nullptr},
    {36, migrate_v36, nullptr},
    {37, migrate_v37, nullptr},
    {38, migrate_v38, nullptr},
    {39, migrate_v39, nullptr},
    {40, migrate_v40, nullptr},
    {41, migrate_v41, nullptr},
    {42, migrate_v42, nullptr},
};

}  // namespace

void add_column_if_missing(SQLite::Database& db, const std::string& table, const std::string& column,
                           const std::string& sql) {
  SQLite::Statement st(db, "SELECT COUNT(*) FROM pragma_table_info(?1) WHERE name = ?2");
  st.bind(1, table);
  st.bind(2, column);
  st.executeStep();
  if (st.getColumn(0).getInt64() != 0) return;
  db.exec(sql);
}

namespace {

// Each migration runs with its version row inside one savepoint: a failure part-way leaves the
// database at the previous version with nothing of the failed migration, and the next start
// repeats it in full. Migrations that completed before stay completed.
void migrate(SQLite::Database& db, int target, bool logged) {
  int v = current_schema_version(db);
  if (v >= target) {
    if (logged) LOG_INFO("[DB] Schema at version {}, no migrations needed", v);
    return;
  }
  if (logged) LOG_INFO("[DB] Migrating schema from version {} to {}", v, target);
  for (const Migration& m : kMigrations) {
    if (m.version <= v) continue;
    if (m.version > target) break;
    SavepointGuard guard(db);
    // Another process on the same file may have applied it while this one waited for the write lock.
    if (current_schema_version(db) >= m.version) {
      guard.commit();
      continue;
    }
    m.run(db);
    guard.commit();
    if (logged && m.applied) LOG_INFO("[DB] Applied migration v{}: {}", m.version, m.applied);
  }
}

}  // namespace

void run_migrations_up_to(SQLite::Database& db, int target) { migrate(db, target, true); }

void run_migrations(SQLite::Database& db) { run_migrations_up_to(db, kSchemaVersion); }

Database schema_at_version(int version) {
  Database db = Database::open_in_memory();
  migrate(*db.conn, version, false);
  return db;
}

}  // namespace plixa
