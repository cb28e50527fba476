// Versions 1 to 5: version bookkeeping, the event store and the board's projections, the
// master-data and sales tables, the first number sequences.
#include "core/platform/migration_steps.h"

namespace plixa {

// Shared by versions 1 and 2 so that the trigger version 2 puts back is the same as the one
// version 1 made. It fires once per row, so an UPDATE that matches no row still succeeds;
// otherwise ABORT undoes the whole statement and reports the message as an error, while the
// surrounding savepoint stays open. Because of IF NOT EXISTS, a changed text here reaches only
// databases that have yet to run version 1 or 2. The extern declaration in the header gives this
// constant external linkage, which a namespace-scope const would otherwise lack.
const char* const kPreventEventUpdateTrigger = R"sql(
CREATE TRIGGER IF NOT EXISTS prevent_event_update BEFORE UPDATE ON event_store
BEGIN
  SELECT RAISE(ABORT, 'event_store is immutable: updates are not allowed');
END;
)sql";

// The work is split into three exec calls only to fit the shared trigger constant in between; the
// runner's savepoint covers them together. The version row comes last and needs the schema_version
// table from the first call. That table has no unique constraint on version, so it is the runner's
// version check that prevents a second row for the same step.
void migrate_v1(SQLite::Database& db) {
  // Events are ordered by sequence_id: created_at has a resolution of one second and is in UTC, so
  // several events can share one value. AUTOINCREMENT keeps an id from being handed out again. The
  // schema_version column of event_store is a number stored with the event, with default 1, and is
  // separate from the table of the same name that records migrations. event_data and checksum have
  // no default, so a writer must supply both, while metadata falls back to an empty JSON object.
  db.exec(R"sql(
CREATE TABLE IF NOT EXISTS schema_version (
  version INTEGER NOT NULL,
  applied_at TEXT NOT NULL DEFAULT (datetime('now')),
  description TEXT
);

CREATE TABLE IF NOT EXISTS event_store (
  sequence_id INTEGER PRIMARY KEY AUTOINCREMENT,
  event_id TEXT NOT NULL UNIQUE,
  aggregate_type TEXT NOT NULL,
  aggregate_id TEXT NOT NULL,
  event_type TEXT NOT NULL,
  event_data TEXT NOT NULL,
  metadata TEXT NOT NULL DEFAULT '{}',
  checksum TEXT NOT NULL,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  schema_version INTEGER NOT NULL DEFAULT 1
);
CREATE INDEX IF NOT EXISTS idx_event_store_aggregate ON event_store(aggregate_type, aggregate_id);
CREATE INDEX IF NOT EXISTS idx_event_store_type ON event_store(event_type);
CREATE INDEX IF NOT EXISTS idx_event_store_created ON event_store(created_at);
)sql");
  // Has to follow the first call, because SQLite refuses to create a trigger on a table that does
  // not exist yet.
  db.exec(kPreventEventUpdateTrigger);
  // With this second trigger event_store becomes append-only. A transition row has a direction: A
  // to B and B to A are two rows, and the pair as primary key rules out duplicates. po_number is
  // indexed but not unique, so two purchase orders may carry the same number and code must
  // identify them by id. A line may have no station, since station_id is nullable. SQLite enforces
  // the REFERENCES clauses here and in later versions only on connections where foreign_keys is
  // switched on.
  db.exec(R"sql(
CREATE TRIGGER IF NOT EXISTS prevent_event_delete BEFORE DELETE ON event_store
BEGIN
  SELECT RAISE(ABORT, 'event_store is immutable: deletes are not allowed');
END;

CREATE TABLE IF NOT EXISTS stations (
  id TEXT PRIMARY KEY,
  label TEXT NOT NULL,
  code INTEGER,
  display_order INTEGER NOT NULL,
  category TEXT NOT NULL,
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS station_transitions (
  from_station TEXT NOT NULL REFERENCES stations(id),
  to_station TEXT NOT NULL REFERENCES stations(id),
  PRIMARY KEY (from_station, to_station)
);

CREATE TABLE IF NOT EXISTS purchase_orders (
  id TEXT PRIMARY KEY,
  po_number TEXT NOT NULL,
  total REAL NOT NULL DEFAULT 0.0,
  entry_date TEXT,
  status TEXT NOT NULL DEFAULT 'open',
  line_count INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_po_number ON purchase_orders(po_number);
CREATE INDEX IF NOT EXISTS idx_po_status ON purchase_orders(status);

CREATE TABLE IF NOT EXISTS order_lines (
  id TEXT PRIMARY KEY,
  po_id TEXT NOT NULL REFERENCES purchase_orders(id),
  ordline_id TEXT NOT NULL,
  station_id TEXT REFERENCES stations(id),
  station_label TEXT,
  promise_date TEXT,
  target_wip_date TEXT,
  orig_ship_date TEXT,
  ext_resale REAL NOT NULL DEFAULT 0.0,
  ext_cost REAL NOT NULL DEFAULT 0.0,
  on_target INTEGER NOT NULL DEFAULT 1,
  status TEXT NOT NULL DEFAULT 'open',
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_order_lines_po ON order_lines(po_id);
CREATE INDEX IF NOT EXISTS idx_order_lines_station ON order_lines(station_id);
CREATE INDEX IF NOT EXISTS idx_order_lines_status ON order_lines(status);

INSERT INTO schema_version (version, description)
VALUES (1, 'Foundation schema: event_store, stations, purchase_orders, order_lines');
)sql");
}

// The per-aggregate sequence is numbered before its unique index exists, with the no-update
// trigger lifted for that one statement, so a store that already holds several events of one
// aggregate upgrades with correct numbers. The runner's savepoint makes the lift invisible.
void migrate_v2(SQLite::Database& db) {
  // A NOT NULL column can be added only with a non-null default, so rows first get 0 and the
  // UPDATE then numbers them from 1. Each event's number is the count of events of its aggregate
  // up to and including itself: sequence ids 1, 2, 3 for aggregates A, B, A become 1, 1, 2. The
  // subquery reads only columns that the UPDATE leaves alone, so the order in which rows are
  // visited does not matter. Without the DROP, the first updated row would abort the migration.
  db.exec(R"sql(
ALTER TABLE event_store ADD COLUMN aggregate_sequence INTEGER NOT NULL DEFAULT 0;
DROP TRIGGER IF EXISTS prevent_event_update;
UPDATE event_store SET aggregate_sequence = (
  SELECT COUNT(*) FROM event_store AS e
  WHERE e.aggregate_id = event_store.aggregate_id AND e.sequence_id <= event_store.sequence_id
);
)sql");
  // The DROP above removed the trigger, so IF NOT EXISTS does create it here. Without this call
  // the migration would still succeed, and stored events would be open to change from then on.
  db.exec(kPreventEventUpdateTrigger);
  // The index can be built only now: while rows still held 0, two events of one aggregate would
  // have collided. From here on it also decides races, because two writers that pick the same next
  // number for an aggregate cannot both insert. An insert that leaves aggregate_sequence out gets
  // 0, which works once per aggregate and fails the second time, so writers must pass the number.
  // In processed_commands the primary key does the same for commands: a second row with the same
  // command_id is refused.
  db.exec(R"sql(
CREATE UNIQUE INDEX IF NOT EXISTS idx_event_store_aggregate_seq ON event_store(aggregate_id, aggregate_sequence);

CREATE TABLE IF NOT EXISTS processed_commands (
  command_id TEXT PRIMARY KEY,
  aggregate_id TEXT NOT NULL,
  command_type TEXT NOT NULL,
  processed_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_processed_commands_aggregate ON processed_commands(aggregate_id);

INSERT INTO schema_version (version, description)
VALUES (2, 'Per-aggregate sequences, command deduplication');
)sql");
}

// The two tables are keyed differently. week_ending is unique, so kpi_snapshots holds one row per
// week and a repeated capture must update or replace it. The index on week_key and day_index is
// not unique, so in daily_snapshots only the id stops a day and station from being stored twice.
void migrate_v3(SQLite::Database& db) {
  // station_id has no foreign key and the label is stored beside it, so a snapshot stays readable
  // after its station is renamed or removed. snapshot_at has no default and must be supplied,
  // unlike captured_at.
  db.exec(R"sql(
CREATE TABLE IF NOT EXISTS daily_snapshots (
  id TEXT PRIMARY KEY,
  week_key TEXT NOT NULL,
  day_index INTEGER NOT NULL,
  station_id TEXT NOT NULL,
  station_label TEXT NOT NULL,
  total INTEGER NOT NULL DEFAULT 0,
  overdue INTEGER NOT NULL DEFAULT 0,
  snapshot_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_daily_snapshots_week ON daily_snapshots(week_key, day_index);

CREATE TABLE IF NOT EXISTS kpi_snapshots (
  id TEXT PRIMARY KEY,
  week_ending TEXT NOT NULL UNIQUE,
  weekly_new_po_dollars REAL NOT NULL DEFAULT 0.0,
  total_backlog REAL NOT NULL DEFAULT 0.0,
  overdue_lines INTEGER NOT NULL DEFAULT 0,
  open_lines INTEGER NOT NULL DEFAULT 0,
  captured_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_kpi_snapshots_week ON kpi_snapshots(week_ending);

INSERT INTO schema_version (version, description) VALUES (3, 'Daily snapshots, KPI snapshots');
)sql");
}

// Mirror tables of an outside system; version 5 drops them all again.
void migrate_v4(SQLite::Database& db) {
  // The mirror tables point at each other through plain integer columns with no REFERENCES, so
  // their rows can be loaded in any order and a row may name a customer, quote or invoice that is
  // not there. mirror_id is an INTEGER PRIMARY KEY and therefore the rowid itself: an insert
  // without it gets a number chosen by SQLite. sync_log is keyed by entity_type, so it keeps one
  // row per type and no history. A full upgrade passes through these tables briefly; a database
  // built for version 4 exactly still has them.
  db.exec(R"sql(
CREATE TABLE IF NOT EXISTS sync_log (
  entity_type TEXT PRIMARY KEY,
  last_sync_at TEXT,
  record_count INTEGER NOT NULL DEFAULT 0,
  duration_ms INTEGER NOT NULL DEFAULT 0,
  error TEXT
);

CREATE TABLE IF NOT EXISTS mirror_customers (
  mirror_id INTEGER PRIMARY KEY,
  customer_number TEXT,
  name TEXT,
  email TEXT,
  phone TEXT,
  synced_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_mirror_customers_name ON mirror_customers(name);

CREATE TABLE IF NOT EXISTS mirror_vendors (
  mirror_id INTEGER PRIMARY KEY,
  vendor_code TEXT,
  name TEXT,
  synced_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_mirror_vendors_name ON mirror_vendors(name);

CREATE TABLE IF NOT EXISTS mirror_parts (
  mirror_id INTEGER PRIMARY KEY,
  part_number TEXT,
  description TEXT,
  qoh REAL,
  synced_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_mirror_parts_number ON mirror_parts(part_number);

CREATE TABLE IF NOT EXISTS mirror_sales_orders (
  mirror_id INTEGER PRIMARY KEY,
  order_number TEXT,
  customer_mirror_id INTEGER,
  status TEXT,
  total REAL,
  synced_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_mirror_so_customer ON mirror_sales_orders(customer_mirror_id);

CREATE TABLE IF NOT EXISTS mirror_quotes (
  mirror_id INTEGER PRIMARY KEY,
  quote_number TEXT,
  customer_mirror_id INTEGER,
  status TEXT,
  total REAL,
  synced_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_mirror_quotes_customer ON mirror_quotes(customer_mirror_id);

CREATE TABLE IF NOT EXISTS mirror_quote_lines (
  mirror_id INTEGER PRIMARY KEY,
  quote_mirror_id INTEGER,
  part_number TEXT,
  qty REAL,
  unit_price REAL,
  synced_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_mirror_quote_lines_quote ON mirror_quote_lines(quote_mirror_id);

CREATE TABLE IF NOT EXISTS mirror_invoices (
  mirror_id INTEGER PRIMARY KEY,
  invoice_number TEXT,
  customer_mirror_id INTEGER,
  status TEXT,
  total REAL,
  synced_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_mirror_invoices_customer ON mirror_invoices(customer_mirror_id);

CREATE TABLE IF NOT EXISTS mirror_invoice_lines (
  mirror_id INTEGER PRIMARY KEY,
  invoice_mirror_id INTEGER,
  part_number TEXT,
  qty REAL,
  unit_price REAL,
  synced_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_mirror_invoice_lines_invoice ON mirror_invoice_lines(invoice_mirror_id);

CREATE TABLE IF NOT EXISTS mirror_contacts (
  mirror_id INTEGER PRIMARY KEY,
  customer_mirror_id INTEGER,
  name TEXT,
  email TEXT,
  synced_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_mirror_contacts_customer ON mirror_contacts(customer_mirror_id);

CREATE TABLE IF NOT EXISTS mirror_notes (
  mirror_id INTEGER PRIMARY KEY,
  entity_type TEXT,
  entity_mirror_id INTEGER,
  body TEXT,
  synced_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_mirror_notes_entity ON mirror_notes(entity_type, entity_mirror_id);

INSERT INTO schema_version (version, description)
VALUES (4, 'outside-ERP mirror tables: customers, vendors, parts, sales_orders, quotes, invoices, contacts, notes, sync_log');
)sql");
}

// Nothing is copied out of the mirror tables before they are dropped: their rows are discarded and
// the native tables start empty, apart from the company row and the six number sequences. The
// final ALTER TABLE has no IF NOT EXISTS form, so running this step twice on one database would
// fail on a duplicate column. Purchase orders that already exist get a null vendor_id, and readers
// have to allow for that.
void migrate_v5(SQLite::Database& db) {
  // The CHECK on id limits company to a single row, which is inserted from the column defaults. A
  // contact belongs to exactly one customer or one vendor; both set or both null is refused.
  // Deleting a document removes its lines by cascade, but a customer with orders, quotes or
  // invoices cannot be deleted while foreign keys are enforced. Totals, amount_paid and
  // balance_due are plain stored columns, so whoever changes a line or records a payment must
  // update them too: an invoice inserted with only total 100 has balance_due 0.
  db.exec(R"sql(
DROP TABLE IF EXISTS mirror_notes;
DROP TABLE IF EXISTS mirror_contacts;
DROP TABLE IF EXISTS mirror_invoice_lines;
DROP TABLE IF EXISTS mirror_invoices;
DROP TABLE IF EXISTS mirror_quote_lines;
DROP TABLE IF EXISTS mirror_quotes;
DROP TABLE IF EXISTS mirror_sales_orders;
DROP TABLE IF EXISTS mirror_parts;
DROP TABLE IF EXISTS mirror_vendors;
DROP TABLE IF EXISTS mirror_customers;
DROP TABLE IF EXISTS sync_log;

CREATE TABLE IF NOT EXISTS company (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  name TEXT NOT NULL DEFAULT 'My Company',
  address TEXT,
  phone TEXT,
  email TEXT,
  tax_id TEXT,
  default_terms TEXT NOT NULL DEFAULT 'Net 30',
  default_currency TEXT NOT NULL DEFAULT 'USD',
  onboarding_complete INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);
INSERT OR IGNORE INTO company (id) VALUES (1);

CREATE TABLE IF NOT EXISTS number_sequences (
  entity_type TEXT PRIMARY KEY,
  prefix TEXT NOT NULL,
  next_number INTEGER NOT NULL DEFAULT 1001
);
INSERT OR IGNORE INTO number_sequences (entity_type, prefix, next_number) VALUES
  ('customer', 'C-', 1001),
  ('vendor', 'V-', 1001),
  ('part', 'P-', 1001),
  ('sales_order', 'SO-', 1001),
  ('quote', 'Q-', 1001),
  ('invoice', 'INV-', 1001);

CREATE TABLE IF NOT EXISTS customers (
  id TEXT PRIMARY KEY,
  customer_number TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  email TEXT,
  phone TEXT,
  address TEXT,
  terms TEXT,
  credit_limit REAL,
  is_active INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_customers_name ON customers(name);
CREATE INDEX IF NOT EXISTS idx_customers_number ON customers(customer_number);

CREATE TABLE IF NOT EXISTS vendors (
  id TEXT PRIMARY KEY,
  vendor_code TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  email TEXT,
  phone TEXT,
  address TEXT,
  terms TEXT,
  lead_time_days INTEGER,
  is_active INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_vendors_name ON vendors(name);
CREATE INDEX IF NOT EXISTS idx_vendors_code ON vendors(vendor_code);

CREATE TABLE IF NOT EXISTS contacts (
  id TEXT PRIMARY KEY,
  customer_id TEXT REFERENCES customers(id) ON DELETE CASCADE,
  vendor_id TEXT REFERENCES vendors(id) ON DELETE CASCADE,
  first_name TEXT NOT NULL,
  last_name TEXT,
  email TEXT,
  phone TEXT,
  title TEXT,
  is_primary INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now')),
  CHECK ((customer_id IS NOT NULL AND vendor_id IS NULL) OR (customer_id IS NULL AND vendor_id IS NOT NULL))
);
CREATE INDEX IF NOT EXISTS idx_contacts_customer ON contacts(customer_id);
CREATE INDEX IF NOT EXISTS idx_contacts_vendor ON contacts(vendor_id);

CREATE TABLE IF NOT EXISTS parts (
  id TEXT PRIMARY KEY,
  part_number TEXT NOT NULL UNIQUE,
  description TEXT,
  category TEXT,
  uom TEXT NOT NULL DEFAULT 'EA',
  avg_cost REAL NOT NULL DEFAULT 0.0,
  list_price REAL NOT NULL DEFAULT 0.0,
  qoh REAL NOT NULL DEFAULT 0.0,
  reorder_point REAL NOT NULL DEFAULT 0.0,
  preferred_vendor_id TEXT REFERENCES vendors(id) ON DELETE SET NULL,
  is_active INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_parts_number ON parts(part_number);
CREATE INDEX IF NOT EXISTS idx_parts_category ON parts(category);

CREATE TABLE IF NOT EXISTS sales_orders (
  id TEXT PRIMARY KEY,
  order_number TEXT NOT NULL UNIQUE,
  customer_id TEXT NOT NULL REFERENCES customers(id),
  status TEXT NOT NULL DEFAULT 'draft',
  subtotal REAL NOT NULL DEFAULT 0.0,
  tax REAL NOT NULL DEFAULT 0.0,
  total REAL NOT NULL DEFAULT 0.0,
  notes TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_so_number ON sales_orders(order_number);
CREATE INDEX IF NOT EXISTS idx_so_customer ON sales_orders(customer_id);
CREATE INDEX IF NOT EXISTS idx_so_status ON sales_orders(status);

CREATE TABLE IF NOT EXISTS sales_order_lines (
  id TEXT PRIMARY KEY,
  sales_order_id TEXT NOT NULL REFERENCES sales_orders(id) ON DELETE CASCADE,
  part_id TEXT REFERENCES parts(id),
  description TEXT,
  qty REAL NOT NULL DEFAULT 1.0,
  unit_price REAL NOT NULL DEFAULT 0.0,
  line_total REAL NOT NULL DEFAULT 0.0,
  sort_order INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_sol_order ON sales_order_lines(sales_order_id);

CREATE TABLE IF NOT EXISTS quotes (
  id TEXT PRIMARY KEY,
  quote_number TEXT NOT NULL UNIQUE,
  customer_id TEXT NOT NULL REFERENCES customers(id),
  status TEXT NOT NULL DEFAULT 'draft',
  expiration_date TEXT,
  subtotal REAL NOT NULL DEFAULT 0.0,
  tax REAL NOT NULL DEFAULT 0.0,
  total REAL NOT NULL DEFAULT 0.0,
  notes TEXT,
  converted_to_order_id TEXT REFERENCES sales_orders(id),
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_quotes_number ON quotes(quote_number);
CREATE INDEX IF NOT EXISTS idx_quotes_customer ON quotes(customer_id);
CREATE INDEX IF NOT EXISTS idx_quotes_status ON quotes(status);

CREATE TABLE IF NOT EXISTS quote_lines (
  id TEXT PRIMARY KEY,
  quote_id TEXT NOT NULL REFERENCES quotes(id) ON DELETE CASCADE,
  part_id TEXT REFERENCES parts(id),
  description TEXT,
  qty REAL NOT NULL DEFAULT 1.0,
  unit_price REAL NOT NULL DEFAULT 0.0,
  line_total REAL NOT NULL DEFAULT 0.0,
  sort_order INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_ql_quote ON quote_lines(quote_id);

CREATE TABLE IF NOT EXISTS invoices (
  id TEXT PRIMARY KEY,
  invoice_number TEXT NOT NULL UNIQUE,
  customer_id TEXT NOT NULL REFERENCES customers(id),
  sales_order_id TEXT REFERENCES sales_orders(id),
  status TEXT NOT NULL DEFAULT 'draft',
  due_date TEXT,
  subtotal REAL NOT NULL DEFAULT 0.0,
  tax REAL NOT NULL DEFAULT 0.0,
  total REAL NOT NULL DEFAULT 0.0,
  amount_paid REAL NOT NULL DEFAULT 0.0,
  balance_due REAL NOT NULL DEFAULT 0.0,
  notes TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_inv_number ON invoices(invoice_number);
CREATE INDEX IF NOT EXISTS idx_inv_customer ON invoices(customer_id);
CREATE INDEX IF NOT EXISTS idx_inv_status ON invoices(status);
CREATE INDEX IF NOT EXISTS idx_inv_due ON invoices(due_date);

CREATE TABLE IF NOT EXISTS invoice_lines (
  id TEXT PRIMARY KEY,
  invoice_id TEXT NOT NULL REFERENCES invoices(id) ON DELETE CASCADE,
  part_id TEXT REFERENCES parts(id),
  description TEXT,
  qty REAL NOT NULL DEFAULT 1.0,
  unit_price REAL NOT NULL DEFAULT 0.0,
  line_total REAL NOT NULL DEFAULT 0.0,
  sort_order INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_il_invoice ON invoice_lines(invoice_id);

ALTER TABLE purchase_orders ADD COLUMN vendor_id TEXT REFERENCES vendors(id);

INSERT INTO schema_version (version, description)
VALUES (5, 'Plixa ERP Lite: native CRUD tables, drop outside-ERP mirror, number sequences');
)sql");
}

}  // namespace plixa
