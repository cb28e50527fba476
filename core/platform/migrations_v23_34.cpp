// Versions 23 to 34 (there is no 29): routing templates, work-order due dates, webhooks, shared
// chains and schedules, product classes, the tables of the audited corrections and mutation
// receipts, procurement links and purchase units.
#include <string>

#include "core/platform/log.h"
#include "core/platform/migration_steps.h"
#include "core/platform/migrations.h"

namespace plixa {

// These rows are the planned side of work_order_operations: name, work center, estimated hours,
// rate and order are shared, while actual hours, status and times exist only on the work order. No
// key ties the two tables together, so changing a template does not touch operations already on a
// work order.
void migrate_v23(SQLite::Database& db) {
  db.exec(R"sql(
CREATE TABLE IF NOT EXISTS bom_operations (
  id TEXT PRIMARY KEY,
  bom_id TEXT NOT NULL REFERENCES boms(id) ON DELETE CASCADE,
  operation_name TEXT NOT NULL,
  work_center TEXT NOT NULL DEFAULT '',
  estimated_hours REAL NOT NULL DEFAULT 0.0,
  labor_rate REAL NOT NULL DEFAULT 0.0,
  sort_order INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_bomop_bom ON bom_operations(bom_id);

INSERT INTO schema_version (version, description) VALUES (23, 'V23: BOM operation routing templates');
)sql");
}

// Some databases got work_orders.due_date outside the numbered migrations: add it only when missing.
void migrate_v24(SQLite::Database& db) {
  long long count = 0;
  try {
    SQLite::Statement st(db, "SELECT COUNT(*) FROM pragma_table_info('work_orders') WHERE name='due_date'");
    if (st.executeStep()) count = st.getColumn(0).getInt64();
  } catch (const SQLite::Exception&) {
    count = 0;  // unreadable: treated as missing, the addition then reports the real fault
  }
  if (count == 0) {
    // The column must exist before the next statement can index it. Existing work orders get NULL,
    // meaning no due date.
    db.exec("ALTER TABLE work_orders ADD COLUMN due_date TEXT");
    db.exec("CREATE INDEX IF NOT EXISTS idx_wo_due_date ON work_orders(due_date)");
  }
  // OR IGNORE accepts a version 24 row that is already there.
  db.exec(
      "INSERT OR IGNORE INTO schema_version (version, description) "
      "VALUES (24, 'V24: due_date on work_orders for production board')");
}

void migrate_v25(SQLite::Database& db) {
  // url has no default and must be supplied. A row given only an id and a url starts enabled, with
  // events set to '*'.
  db.exec(R"sql(
CREATE TABLE IF NOT EXISTS webhooks (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL DEFAULT '',
  url TEXT NOT NULL,
  secret TEXT,
  events TEXT NOT NULL DEFAULT '*',
  enabled INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

INSERT INTO schema_version (version, description) VALUES (25, 'V25: webhooks outbound API hooks');
)sql");
}

// The version column counts revisions of a chain from 1 and has nothing to do with schema_version.
// created_by is plain text without a reference to users, so it puts no limit on deleting a user.
void migrate_v26(SQLite::Database& db) {
  // steps_json is required but graph_json may be NULL, so readers need to cope with a chain that
  // has steps and no graph.
  db.exec(R"sql(
CREATE TABLE IF NOT EXISTS shared_chains (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  description TEXT NOT NULL DEFAULT '',
  persona TEXT NOT NULL DEFAULT 'General',
  folder TEXT NOT NULL DEFAULT 'Shared',
  entity_scope TEXT,
  steps_json TEXT NOT NULL,
  graph_json TEXT,
  created_by TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now')),
  use_count INTEGER NOT NULL DEFAULT 0,
  version INTEGER NOT NULL DEFAULT 1
);
CREATE INDEX IF NOT EXISTS idx_shared_chains_folder ON shared_chains(folder);
CREATE INDEX IF NOT EXISTS idx_shared_chains_persona ON shared_chains(persona);

INSERT INTO schema_version (version, description) VALUES (26, 'V26: shared corvanti-link chains for Multi mode');
)sql");
}

// chain_id has no foreign key; chain_source beside it says where the chain comes from, with
// 'local' as the default. A schedule can thus name a chain that is not in shared_chains, and it is
// not removed when a chain is deleted.
void migrate_v27(SQLite::Database& db) {
  // next_run_at is NULL until something sets it. A comparison such as next_run_at <= now is never
  // true for NULL, so a fresh schedule is not picked up by such a query before its first run time
  // has been computed.
  db.exec(R"sql(
CREATE TABLE IF NOT EXISTS chain_schedules (
  id TEXT PRIMARY KEY,
  chain_id TEXT NOT NULL,
  chain_source TEXT NOT NULL DEFAULT 'local',
  cron_expr TEXT NOT NULL,
  enabled INTEGER NOT NULL DEFAULT 1,
  last_run_at TEXT,
  last_run_status TEXT,
  next_run_at TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  created_by TEXT
);
CREATE INDEX IF NOT EXISTS idx_chain_schedules_enabled ON chain_schedules(enabled);
CREATE INDEX IF NOT EXISTS idx_chain_schedules_next_run ON chain_schedules(next_run_at);

INSERT INTO schema_version (version, description) VALUES (27, 'V27: corvanti-link chain schedules');
)sql");
}

// The version row comes last, after the column additions, so a failure in them is repeated in
// full at the next start instead of being skipped for good.
void migrate_v28(SQLite::Database& db) {
  // Repeatable by design: the table and indexes use IF NOT EXISTS, and the columns below are added
  // through add_column_if_missing. The account columns are nullable, so a class may map only some
  // of its accounts, and readers must handle a missing mapping. With foreign keys enforced, an
  // account or vendor used by a class cannot be deleted.
  db.exec(R"sql(
CREATE TABLE IF NOT EXISTS product_classes (
  id TEXT PRIMARY KEY,
  code TEXT NOT NULL UNIQUE,
  description TEXT NOT NULL DEFAULT '',
  inventory_account_id TEXT REFERENCES accounts(id),
  revenue_account_id TEXT REFERENCES accounts(id),
  cos_account_id TEXT REFERENCES accounts(id),
  cos_labor_account_id TEXT REFERENCES accounts(id),
  cos_overhead_account_id TEXT REFERENCES accounts(id),
  cos_outsource_account_id TEXT REFERENCES accounts(id),
  voucher_account_id TEXT REFERENCES accounts(id),
  default_vendor_id TEXT REFERENCES vendors(id),
  leadtime_days INTEGER NOT NULL DEFAULT 0,
  force_resale INTEGER NOT NULL DEFAULT 0,
  block_autopick INTEGER NOT NULL DEFAULT 0,
  non_inventory_default INTEGER NOT NULL DEFAULT 0,
  inspection_instructions TEXT NOT NULL DEFAULT '',
  shipping_instructions TEXT NOT NULL DEFAULT '',
  is_default INTEGER NOT NULL DEFAULT 0,
  is_active INTEGER NOT NULL DEFAULT 1,
  source_ref TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_product_classes_code ON product_classes(code);
CREATE INDEX IF NOT EXISTS idx_product_classes_active ON product_classes(is_active);
)sql");
  // Existing parts get NULL, meaning no class assigned; nothing here moves them into a default
  // class.
  add_column_if_missing(db, "parts", "product_class_id",
                        "ALTER TABLE parts ADD COLUMN product_class_id TEXT REFERENCES product_classes(id)");
  // Has to follow the column addition, since an index on a missing column is an error.
  db.exec("CREATE INDEX IF NOT EXISTS idx_parts_product_class ON parts(product_class_id)");
  // Existing payments get '', so an empty method means not recorded.
  add_column_if_missing(db, "invoice_payments", "method",
                        "ALTER TABLE invoice_payments ADD COLUMN method TEXT NOT NULL DEFAULT ''");
  add_column_if_missing(db, "invoice_payments", "is_reconstructed",
                        "ALTER TABLE invoice_payments ADD COLUMN is_reconstructed INTEGER NOT NULL DEFAULT 0");
  db.exec(
      "INSERT INTO schema_version (version, description) "
      "VALUES (28, 'V28: product classes with per-class GL account mapping')");
}

void migrate_v30(SQLite::Database& db) {
  // All three columns stay NULL on existing rows. For unit_cost this matters: NULL says that no
  // cost was recorded, which is different from a cost of 0. Likewise a bill with a NULL po_id has
  // no purchase order linked.
  db.exec(R"sql(
ALTER TABLE inventory_adjustments ADD COLUMN unit_cost REAL;
ALTER TABLE inventory_adjustments ADD COLUMN production_output_id TEXT REFERENCES parts(id);
ALTER TABLE vendor_bills ADD COLUMN po_id TEXT REFERENCES native_purchase_orders(id);
INSERT INTO schema_version (version) VALUES (30);
)sql");
}

namespace {

// The five fields are filled by position and share one type, so swapped values still compile. They
// point to string literals, which live as long as the program, so nothing needs freeing.
struct SystemAccount {
  const char* id;
  const char* number;
  const char* name;
  const char* type;
  const char* normal_balance;
};

// Postings find these accounts by number. Where the chart already has an account with the number
// (a user may have made one), that account is used as it is instead of failing the upgrade.
void seed_system_account(SQLite::Database& db, const SystemAccount& a) {
  // Looks for the id as well as the number, because an id already in use would make the insert
  // below fail too.
  SQLite::Statement existing(db, "SELECT id, name FROM accounts WHERE account_number = ?1 OR id = ?2 LIMIT 1");
  existing.bind(1, a.number);
  existing.bind(2, a.id);
  if (existing.executeStep()) {
    // Records which account was taken over, since its name may differ from the one expected here.
    // If a user's 5150 is called 'Shop Supplies', it keeps that name, and its type and normal
    // balance also stay as they are; only is_system changes.
    LOG_WARN("[DB] Migration v31: account {} already exists (id {}, name '{}'), adopted as system account '{}'",
             a.number, existing.getColumn(0).getString(), existing.getColumn(1).getString(), a.name);
    // Adopted means kept as a system account from now on: it cannot be deactivated any more.
    SQLite::Statement adopt(db, "UPDATE accounts SET is_system = 1 WHERE id = ?1");
    // The id has to be read before the reset, because the column values belong to the current row
    // and are gone afterwards.
    adopt.bind(1, existing.getColumn(0).getString());
    // Ends the read on accounts before the same table is updated.
    existing.reset();
    adopt.exec();
    // Leaves before the insert, which would otherwise collide with the adopted account.
    return;
  }
  SQLite::Statement insert(db,
                           "INSERT INTO accounts (id, account_number, name, account_type, normal_balance, is_system) "
                           "VALUES (?1, ?2, ?3, ?4, ?5, 1)");
  insert.bind(1, a.id);
  insert.bind(2, a.number);
  insert.bind(3, a.name);
  insert.bind(4, a.type);
  insert.bind(5, a.normal_balance);
  insert.exec();
}

}  // namespace

// Needs return_authorizations from version 14. The new tables are created without IF NOT EXISTS,
// so a table of the same name stops the upgrade instead of being accepted with other columns.
void migrate_v31(SQLite::Database& db) {
  // Corrections are kept as data rather than overwriting: a payment or credit application with
  // reversed_at NULL is in force, and a reversed one stays with its time and reason. A receipt
  // corrected from 10 to 8 is one row with old_qty 10 and new_qty 8. request_key as primary key
  // admits one stored result per request, so a repeat can be recognised. A work order can have
  // several production reports, and a report several rework dispositions, such as 3 good and 2
  // scrap out of 5 reworked. rma_receipts allows a return to be received only once.
  db.exec(R"sql(
ALTER TABLE invoice_payments ADD COLUMN received_amount REAL;
ALTER TABLE invoice_payments ADD COLUMN credit_amount REAL NOT NULL DEFAULT 0;
ALTER TABLE invoice_payments ADD COLUMN reversed_at TEXT;
ALTER TABLE invoice_payments ADD COLUMN reversal_reason TEXT;

CREATE TABLE mutation_receipts (
  request_key TEXT PRIMARY KEY,
  scope TEXT NOT NULL,
  payload TEXT NOT NULL,
  result TEXT NOT NULL
);

CREATE TABLE credit_applications (
  id TEXT PRIMARY KEY,
  customer_id TEXT NOT NULL REFERENCES customers(id),
  invoice_id TEXT NOT NULL REFERENCES invoices(id),
  amount REAL NOT NULL,
  reversed_at TEXT,
  reversal_reason TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE credit_refunds (
  id TEXT PRIMARY KEY,
  customer_id TEXT NOT NULL REFERENCES customers(id),
  amount REAL NOT NULL,
  reason TEXT NOT NULL,
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE receipt_corrections (
  id TEXT PRIMARY KEY,
  line_id TEXT NOT NULL REFERENCES native_po_lines(id),
  old_qty REAL NOT NULL,
  new_qty REAL NOT NULL,
  reason TEXT NOT NULL,
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE production_reports (
  id TEXT PRIMARY KEY,
  wo_id TEXT NOT NULL REFERENCES work_orders(id),
  good_qty REAL NOT NULL,
  scrap_qty REAL NOT NULL,
  rework_qty REAL NOT NULL DEFAULT 0,
  rework_cost REAL NOT NULL DEFAULT 0,
  material_cost REAL NOT NULL,
  reason TEXT NOT NULL,
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE rework_dispositions (
  id TEXT PRIMARY KEY,
  report_id TEXT NOT NULL REFERENCES production_reports(id),
  material_cost REAL NOT NULL DEFAULT 0,
  good_qty REAL NOT NULL,
  scrap_qty REAL NOT NULL,
  reason TEXT NOT NULL,
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

ALTER TABLE return_authorizations ADD COLUMN credit_issued REAL NOT NULL DEFAULT 0;

CREATE TABLE rma_receipts (
  rma_id TEXT PRIMARY KEY REFERENCES return_authorizations(id),
  received_at TEXT NOT NULL DEFAULT (datetime('now'))
);
)sql");
  static const SystemAccount kAccounts[] = {
      {"system-customer-credit", "2250", "Customer Credits", "liability", "credit"},
      {"system-rework-wip", "1250", "Rework In Progress", "asset", "debit"},
      {"system-scrap", "5150", "Manufacturing Scrap", "cogs", "debit"},
  };
  // Runs before the version row is written, so version 31 is recorded only after the three
  // accounts exist or have been adopted.
  for (const auto& a : kAccounts) seed_system_account(db, a);
  db.exec(
      "INSERT INTO schema_version (version, description) "
      "VALUES (31, 'V31: audited corrections, safe retries, partial production')");
}

void migrate_v32(SQLite::Database& db) {
  // Gives vendor payments the same reversal pair that version 31 gave invoice_payments: NULL means
  // in force, and existing payments therefore count as not reversed.
  db.exec(R"sql(
ALTER TABLE vendor_bill_payments ADD COLUMN reversed_at TEXT;
ALTER TABLE vendor_bill_payments ADD COLUMN reversal_reason TEXT;
INSERT INTO schema_version (version, description) VALUES (32, 'V32: audited vendor payment reversals');
)sql");
}

void migrate_v33(SQLite::Database& db) {
  // po_id is the primary key, so a purchase order belongs to at most one work order, while a work
  // order may have many; the index on wo_id serves that direction. With foreign keys enforced,
  // deleting either side removes only the link row, not the record on the other side.
  db.exec(R"sql(
CREATE TABLE work_order_purchase_orders (
  po_id TEXT PRIMARY KEY REFERENCES native_purchase_orders(id) ON DELETE CASCADE,
  wo_id TEXT NOT NULL REFERENCES work_orders(id) ON DELETE CASCADE
);
CREATE INDEX idx_wo_purchase_orders ON work_order_purchase_orders(wo_id);
INSERT INTO schema_version (version, description) VALUES (33, 'V33: work order procurement linkage');
)sql");
}

// part_purchase_units holds the current conversion of a part, one row each. Order lines carry
// their own copy of the units and factor, so a later change to the part's row leaves existing
// lines as they were.
void migrate_v34(SQLite::Database& db) {
  // stock_per_purchase converts ordered into stocked quantity: with 100 pieces to a box, 3 boxes
  // are 300 pieces. The CHECK rules out 0 and negatives, which also keeps the reverse division
  // defined. Existing lines get the part's uom for both units and the default factor 1, so an old
  // line of 25 still means 25. COALESCE turns a missing part or a NULL uom into '', because a NULL
  // would violate NOT NULL and abort the UPDATE. The UPDATE must follow the ALTERs that create its
  // columns.
  db.exec(R"sql(
CREATE TABLE part_purchase_units (
  part_id TEXT PRIMARY KEY REFERENCES parts(id) ON DELETE CASCADE,
  purchase_uom TEXT NOT NULL,
  stock_uom TEXT NOT NULL,
  stock_per_purchase REAL NOT NULL CHECK (stock_per_purchase>0)
);
ALTER TABLE native_po_lines ADD COLUMN purchase_uom TEXT NOT NULL DEFAULT '';
ALTER TABLE native_po_lines ADD COLUMN stock_uom TEXT NOT NULL DEFAULT '';
ALTER TABLE native_po_lines ADD COLUMN stock_per_purchase REAL NOT NULL DEFAULT 1 CHECK (stock_per_purchase>0);
UPDATE native_po_lines SET
  purchase_uom = COALESCE((SELECT p.uom FROM parts AS p WHERE p.id = native_po_lines.part_id), ''),
  stock_uom = COALESCE((SELECT p.uom FROM parts AS p WHERE p.id = native_po_lines.part_id), '');
INSERT INTO schema_version (version, description)
VALUES (34, 'V34: purchasing units and immutable PO conversion snapshots');
)sql");
}

}  // namespace plixa
