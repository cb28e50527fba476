// Versions 13 to 22: payment terms and returns, users and the audit log, suspended chain runs,
// notes, shipments, attachments, the payment-terms table, work-order operations and lots.
#include "core/platform/migration_steps.h"

namespace plixa {

// Versions 13 and 15 keep the numbering of existing databases: no schema change.
void migrate_v13(SQLite::Database& db) {
  // schema_version gets a row even for a step that alters nothing, so the recorded versions run on
  // to 14 without a hole.
  db.exec("INSERT INTO schema_version (version, description) VALUES (13, 'Reserved version: no schema change')");
}

// Meant to run once per database. SQLite has no IF NOT EXISTS for ADD COLUMN, so a second run
// stops with a duplicate column error at the first statement, before it reaches the tables.
void migrate_v14(SQLite::Database& db) {
  // exec runs the statements in order and throws at the first one that fails, so the version row
  // at the end is written only when the rest succeeded. Old invoices and bills get NULL
  // payment_terms. With foreign keys enforced, deleting a return removes its lines, while deleting
  // a part or the original sales order only clears the reference and keeps the return's history. A
  // customer with returns cannot be deleted. OR IGNORE leaves a conflicting number_sequences row
  // as it is, so a counter already in use is not set back to 1001.
  db.exec(R"sql(
ALTER TABLE invoices ADD COLUMN payment_terms TEXT;
ALTER TABLE vendor_bills ADD COLUMN payment_terms TEXT;

CREATE TABLE IF NOT EXISTS return_authorizations (
  id TEXT PRIMARY KEY,
  rma_number TEXT NOT NULL UNIQUE,
  customer_id TEXT NOT NULL REFERENCES customers(id),
  original_so_id TEXT REFERENCES sales_orders(id) ON DELETE SET NULL,
  status TEXT NOT NULL DEFAULT 'draft',
  notes TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_rma_customer ON return_authorizations(customer_id);
CREATE INDEX IF NOT EXISTS idx_rma_status ON return_authorizations(status);

CREATE TABLE IF NOT EXISTS rma_lines (
  id TEXT PRIMARY KEY,
  rma_id TEXT NOT NULL REFERENCES return_authorizations(id) ON DELETE CASCADE,
  part_id TEXT REFERENCES parts(id) ON DELETE SET NULL,
  quantity REAL NOT NULL DEFAULT 1.0,
  unit_price REAL NOT NULL DEFAULT 0.0,
  reason TEXT
);

INSERT OR IGNORE INTO number_sequences (entity_type, prefix, next_number) VALUES ('rma', 'RMA-', 1001);

INSERT INTO schema_version (version, description)
VALUES (14, 'Sprint M: payment_terms on invoices/bills, RMA tables');
)sql");
}

void migrate_v15(SQLite::Database& db) {
  db.exec("INSERT INTO schema_version (version, description) VALUES (15, 'Reserved version: no schema change')");
}

// Has to come before version 22, which adds columns to users. IF NOT EXISTS compares only the
// table name: a table that is already there keeps its own columns, whatever they are.
void migrate_v16(SQLite::Database& db) {
  // Sessions go with their user, but audit_log has no delete action: with foreign keys enforced, a
  // user who has audit entries cannot be deleted, and is_active offers a way to retire the account
  // instead. audit_log.user_id may be NULL for entries without a user. expires_at has no default,
  // so the code that inserts a session must supply it. datetime('now') yields UTC text such as
  // 2024-01-31 08:00:00, which sorts in time order; the time indexes are useful for ranges only if
  // writers keep to one format.
  db.exec(R"sql(
CREATE TABLE IF NOT EXISTS users (
  id TEXT PRIMARY KEY,
  username TEXT NOT NULL UNIQUE,
  email TEXT,
  password_hash TEXT NOT NULL DEFAULT '',
  role TEXT NOT NULL DEFAULT 'user',
  is_active INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_users_username ON users(username);

CREATE TABLE IF NOT EXISTS sessions (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  issued_at TEXT NOT NULL DEFAULT (datetime('now')),
  expires_at TEXT NOT NULL,
  revoked INTEGER NOT NULL DEFAULT 0,
  user_agent TEXT,
  ip_address TEXT
);
CREATE INDEX IF NOT EXISTS idx_sessions_user ON sessions(user_id);
CREATE INDEX IF NOT EXISTS idx_sessions_expires ON sessions(expires_at);

CREATE TABLE IF NOT EXISTS audit_log (
  id TEXT PRIMARY KEY,
  user_id TEXT REFERENCES users(id),
  action TEXT NOT NULL,
  entity_type TEXT NOT NULL,
  entity_id TEXT NOT NULL,
  old_data TEXT,
  new_data TEXT,
  ip_address TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_audit_entity ON audit_log(entity_type, entity_id);
CREATE INDEX IF NOT EXISTS idx_audit_user ON audit_log(user_id);
CREATE INDEX IF NOT EXISTS idx_audit_time ON audit_log(created_at);

INSERT INTO schema_version (version, description) VALUES (16, 'Multi-user: users, sessions, audit_log');
)sql");
}

// A run carries its own graph in nodes_json and edges_json and has no reference to a chain
// definition, so the row by itself describes what was being executed. scheduled_tasks holds what a
// suspended run is waiting for.
void migrate_v17(SQLite::Database& db) {
  // The task types timer, approval and scan pair with the run states suspended_timer,
  // suspended_approval and suspended_scan, so a new kind of wait needs both CHECK lists extended.
  // SQLite cannot alter a CHECK in place; that takes a rebuild of the table. One table serves the
  // three types, which is why resume_at, approval_status and scan_value are nullable. A NULL
  // approval_status passes its CHECK, because SQLite rejects only a false result. Deleting a run
  // deletes its tasks when foreign keys are enforced.
  db.exec(R"sql(
CREATE TABLE IF NOT EXISTS chain_executions (
  id TEXT PRIMARY KEY,
  chain_name TEXT NOT NULL DEFAULT '',
  status TEXT NOT NULL DEFAULT 'running' CHECK (status IN ('running', 'suspended_timer', 'suspended_approval',
                                                           'suspended_scan', 'completed', 'failed')),
  nodes_json TEXT NOT NULL DEFAULT '[]',
  edges_json TEXT NOT NULL DEFAULT '[]',
  current_node TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS scheduled_tasks (
  id TEXT PRIMARY KEY,
  chain_id TEXT NOT NULL REFERENCES chain_executions(id) ON DELETE CASCADE,
  node_id TEXT NOT NULL,
  task_type TEXT NOT NULL CHECK (task_type IN ('timer', 'approval', 'scan')),
  resume_at TEXT,
  approval_status TEXT CHECK (approval_status IN ('pending', 'approved', 'rejected')),
  approved_by TEXT,
  scan_value TEXT,
  status TEXT NOT NULL DEFAULT 'pending' CHECK (status IN ('pending', 'completed', 'cancelled')),
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_sched_chain ON scheduled_tasks(chain_id);
CREATE INDEX IF NOT EXISTS idx_sched_status ON scheduled_tasks(status);
CREATE INDEX IF NOT EXISTS idx_sched_resume ON scheduled_tasks(resume_at);

INSERT INTO schema_version (version, description)
VALUES (17, 'Chain persistence: chain_executions, scheduled_tasks for timer/approval/scan suspension');
)sql");
}

// A note points to its owner by entity_type and entity_id, which no foreign key can cover because
// the target table varies. The database therefore neither checks that the owner exists nor removes
// the notes when it is deleted.
void migrate_v18(SQLite::Database& db) {
  // The index serves lookups by type and id together, or by type alone, but not by entity_id
  // alone. The updated_at default applies only on insert; no trigger is created here, so an UPDATE
  // has to set the column itself.
  db.exec(R"sql(
CREATE TABLE IF NOT EXISTS notes (
  id TEXT PRIMARY KEY,
  entity_type TEXT NOT NULL,
  entity_id TEXT NOT NULL,
  note_text TEXT NOT NULL,
  created_by TEXT NOT NULL DEFAULT '',
  is_pinned INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_notes_entity ON notes(entity_type, entity_id);

INSERT INTO schema_version (version, description) VALUES (18, 'Notes entity: polymorphic notes on any entity');
)sql");
}

// Like version 14, this starts with ADD COLUMN and can be applied only once. Existing orders get
// NULL in both ship-to columns, which readers must accept.
void migrate_v19(SQLite::Database& db) {
  // Quantities are kept per shipment line, so an order line can go out in parts: 10 pieces sent as
  // 6 and then 4 make two rows, and the shipped total is their sum. With foreign keys enforced,
  // deleting a shipment removes its lines, but a sales order or order line that has been shipped
  // cannot be deleted. Carrier and tracking number are '' when unknown, not NULL, and the tracking
  // index is not unique, so several shipments may share the empty value. ship_date defaults to the
  // UTC date, which can differ from the local day.
  db.exec(R"sql(
ALTER TABLE sales_orders ADD COLUMN ship_to_name TEXT;
ALTER TABLE sales_orders ADD COLUMN ship_to_address TEXT;

INSERT OR IGNORE INTO number_sequences (entity_type, prefix, next_number) VALUES ('shipment', 'SHP-', 1001);

CREATE TABLE IF NOT EXISTS shipments (
  id TEXT PRIMARY KEY,
  shipment_number TEXT NOT NULL UNIQUE,
  sales_order_id TEXT NOT NULL REFERENCES sales_orders(id),
  carrier TEXT NOT NULL DEFAULT '',
  tracking_number TEXT NOT NULL DEFAULT '',
  ship_date TEXT NOT NULL DEFAULT (date('now')),
  notes TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_ship_so ON shipments(sales_order_id);
CREATE INDEX IF NOT EXISTS idx_ship_tracking ON shipments(tracking_number);

CREATE TABLE IF NOT EXISTS shipment_lines (
  id TEXT PRIMARY KEY,
  shipment_id TEXT NOT NULL REFERENCES shipments(id) ON DELETE CASCADE,
  so_line_id TEXT NOT NULL REFERENCES sales_order_lines(id),
  qty_shipped REAL NOT NULL DEFAULT 0.0
);
CREATE INDEX IF NOT EXISTS idx_shipl_shipment ON shipment_lines(shipment_id);

INSERT INTO schema_version (version, description)
VALUES (19, 'Shipments: tracking numbers, carriers, ship-to on sales orders');
)sql");
}

// Uses the same untyped link as notes: entity_type and entity_id without a foreign key, so
// attachment rows do not follow the deletion of their owner.
void migrate_v20(SQLite::Database& db) {
  // The table stores a path and descriptive data, not the content, so deleting a row leaves the
  // file itself where it is. file_size stays 0 and mime_type '' when the writer does not supply
  // them.
  db.exec(R"sql(
CREATE TABLE IF NOT EXISTS attachments (
  id TEXT PRIMARY KEY,
  entity_type TEXT NOT NULL,
  entity_id TEXT NOT NULL,
  file_name TEXT NOT NULL,
  file_path TEXT NOT NULL,
  file_size INTEGER NOT NULL DEFAULT 0,
  mime_type TEXT NOT NULL DEFAULT '',
  uploaded_by TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_attach_entity ON attachments(entity_type, entity_id);

INSERT INTO schema_version (version, description) VALUES (20, 'Attachments: file attachments on any entity');
)sql");
}

// Older data carried numeric terms codes; three of them become the names of seeded terms.
void migrate_v21(SQLite::Database& db) {
  // OR IGNORE skips a seed whose id or name is taken, so an existing 'Net 30' under another id
  // stays as it is. Customers hold the name of the terms, not the id, so the texts in the UPDATEs
  // must match the seeded names exactly. A customer with '5' gets '1% 10 Net 30', which is the
  // seed with net_days 30, discount_percent 1.0 and discount_days 10. Other values are left alone.
  // No result equals one of the old codes, so the order of the UPDATEs does not matter.
  db.exec(R"sql(
CREATE TABLE IF NOT EXISTS payment_terms (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL UNIQUE,
  net_days INTEGER NOT NULL DEFAULT 30,
  discount_percent REAL NOT NULL DEFAULT 0.0,
  discount_days INTEGER NOT NULL DEFAULT 0,
  is_default INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
INSERT OR IGNORE INTO payment_terms (id, name, net_days, discount_percent, discount_days, is_default) VALUES
  ('pt-net30', 'Net 30', 30, 0.0, 0, 1),
  ('pt-net15', 'Net 15', 15, 0.0, 0, 0),
  ('pt-net45', 'Net 45', 45, 0.0, 0, 0),
  ('pt-net60', 'Net 60', 60, 0.0, 0, 0),
  ('pt-net90', 'Net 90', 90, 0.0, 0, 0),
  ('pt-due', 'Due on Receipt', 0, 0.0, 0, 0),
  ('pt-1-10-30', '1% 10 Net 30', 30, 1.0, 10, 0),
  ('pt-2-10-30', '2% 10 Net 30', 30, 2.0, 10, 0),
  ('pt-prepaid', 'Prepaid', 0, 0.0, 0, 0);

UPDATE customers SET terms = 'Net 30' WHERE terms = '1';
UPDATE customers SET terms = '1% 10 Net 30' WHERE terms = '5';
UPDATE customers SET terms = 'Net 60' WHERE terms = '12';

INSERT INTO schema_version (version, description)
VALUES (21, 'Payment terms: configurable terms with net days, discount');
)sql");
}

// Needs users from version 16. The new tables come first and the column additions last, followed
// by the version row.
void migrate_v22(SQLite::Database& db) {
  // A column added as NOT NULL needs a non-NULL default to fill existing rows, hence 0 and ''.
  // sub_bom_id stays NULL instead, as SQLite requires of an added REFERENCES column while foreign
  // keys are enforced. Lots leave lot_number or serial_number as '' when only one applies, and
  // neither index is unique, so duplicates are accepted. A part with lots, or one named as a
  // substitute, cannot be deleted under enforcement, while operations and substitutes go with
  // their work order or BOM line.
  db.exec(R"sql(
CREATE TABLE IF NOT EXISTS work_order_operations (
  id TEXT PRIMARY KEY,
  wo_id TEXT NOT NULL REFERENCES work_orders(id) ON DELETE CASCADE,
  operation_name TEXT NOT NULL,
  work_center TEXT NOT NULL DEFAULT '',
  estimated_hours REAL NOT NULL DEFAULT 0.0,
  actual_hours REAL NOT NULL DEFAULT 0.0,
  labor_rate REAL NOT NULL DEFAULT 0.0,
  status TEXT NOT NULL DEFAULT 'pending' CHECK (status IN ('pending', 'in_progress', 'complete', 'skipped')),
  sort_order INTEGER NOT NULL DEFAULT 0,
  started_at TEXT,
  completed_at TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_woo_wo ON work_order_operations(wo_id);

CREATE TABLE IF NOT EXISTS lot_numbers (
  id TEXT PRIMARY KEY,
  part_id TEXT NOT NULL REFERENCES parts(id),
  lot_number TEXT NOT NULL DEFAULT '',
  serial_number TEXT NOT NULL DEFAULT '',
  qty REAL NOT NULL DEFAULT 0.0,
  received_date TEXT,
  expiry_date TEXT,
  status TEXT NOT NULL DEFAULT 'available' CHECK (status IN ('available', 'reserved', 'consumed', 'expired',
                                                             'quarantine')),
  reference_type TEXT,
  reference_id TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_lot_part ON lot_numbers(part_id);
CREATE INDEX IF NOT EXISTS idx_lot_number ON lot_numbers(lot_number);
CREATE INDEX IF NOT EXISTS idx_lot_serial ON lot_numbers(serial_number);

CREATE TABLE IF NOT EXISTS bom_line_substitutes (
  id TEXT PRIMARY KEY,
  bom_line_id TEXT NOT NULL REFERENCES bom_lines(id) ON DELETE CASCADE,
  substitute_part_id TEXT NOT NULL REFERENCES parts(id),
  conversion_factor REAL NOT NULL DEFAULT 1.0,
  priority INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_bls_line ON bom_line_substitutes(bom_line_id);

ALTER TABLE bom_lines ADD COLUMN sub_bom_id TEXT REFERENCES boms(id);
ALTER TABLE work_orders ADD COLUMN scheduled_start TEXT;
ALTER TABLE work_orders ADD COLUMN scheduled_end TEXT;
ALTER TABLE work_orders ADD COLUMN priority INTEGER NOT NULL DEFAULT 0;
ALTER TABLE work_orders ADD COLUMN work_center TEXT NOT NULL DEFAULT '';
ALTER TABLE users ADD COLUMN display_name TEXT NOT NULL DEFAULT '';
ALTER TABLE users ADD COLUMN last_login_at TEXT;

INSERT INTO schema_version (version, description)
VALUES (22, 'V22: WO operations, lot/serial tracking, BOM substitutes, scheduling fields');
)sql");
}

}  // namespace plixa
