// Versions 6 to 12: bills of materials and the stock journal, purchase and work orders, vendor
// bills and recurring invoices, the general ledger with its chart of accounts, sales tax.
#include "core/platform/migration_steps.h"

namespace plixa {

// Existing parts get a null barcode. The column has no unique constraint, which SQLite does not
// allow in ADD COLUMN, so two parts can hold the same barcode and a lookup by it may find several.
void migrate_v6(SQLite::Database& db) {
  // INSERT OR IGNORE leaves a sequence row that is already there untouched, so a counter that has
  // moved on is not set back to 1001. Deleting a bill of materials removes its lines, while a part
  // used as output or component is kept by its references when foreign keys are enforced. The cost
  // columns are stored values that no trigger maintains. SQLite cannot alter a CHECK in place, so
  // a further adj_type would mean rebuilding inventory_adjustments.
  db.exec(R"sql(
ALTER TABLE parts ADD COLUMN barcode TEXT;
INSERT OR IGNORE INTO number_sequences (entity_type, prefix, next_number) VALUES ('bom', 'BOM-', 1001);

CREATE TABLE IF NOT EXISTS boms (
  id TEXT PRIMARY KEY,
  bom_number TEXT NOT NULL UNIQUE,
  output_part_id TEXT NOT NULL REFERENCES parts(id),
  qty_produced REAL NOT NULL DEFAULT 1.0,
  description TEXT,
  total_cost REAL NOT NULL DEFAULT 0.0,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_boms_output_part ON boms(output_part_id);
CREATE INDEX IF NOT EXISTS idx_boms_number ON boms(bom_number);

CREATE TABLE IF NOT EXISTS bom_lines (
  id TEXT PRIMARY KEY,
  bom_id TEXT NOT NULL REFERENCES boms(id) ON DELETE CASCADE,
  component_part_id TEXT NOT NULL REFERENCES parts(id),
  qty REAL NOT NULL DEFAULT 1.0,
  unit_cost REAL NOT NULL DEFAULT 0.0,
  line_cost REAL NOT NULL DEFAULT 0.0,
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_bom_lines_bom ON bom_lines(bom_id);
CREATE INDEX IF NOT EXISTS idx_bom_lines_part ON bom_lines(component_part_id);

CREATE TABLE IF NOT EXISTS inventory_adjustments (
  id TEXT PRIMARY KEY,
  part_id TEXT NOT NULL REFERENCES parts(id),
  adj_type TEXT NOT NULL CHECK (adj_type IN ('receipt', 'issue', 'adjustment', 'count')),
  qty_delta REAL NOT NULL,
  reason TEXT,
  reference TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_adj_part ON inventory_adjustments(part_id);
CREATE INDEX IF NOT EXISTS idx_adj_created ON inventory_adjustments(created_at);

INSERT INTO schema_version (version, description)
VALUES (6, 'Sprint B: BOMs, inventory adjustments, barcode on parts');
)sql");
}

// These purchase orders live beside the purchase_orders table of version 1, and the two must not
// be mixed: native_po_lines.po_id refers to the new table, order_lines.po_id to the old one. The
// new table is also stricter, with a unique po_number and a required vendor.
void migrate_v7(SQLite::Database& db) {
  // The CHECK lists compare text exactly, so 'Draft' or 'in progress' is refused where 'draft' and
  // 'in_progress' pass. A purchase order has no status for a partial receipt; that shows only in
  // its lines, for example qty_ordered 10 with qty_received 4. A work order stores output_part_id
  // as well as bom_id, and nothing in the schema ties it to the output part of that bill of
  // materials, so the writer must keep the two in agreement.
  db.exec(R"sql(
INSERT OR IGNORE INTO number_sequences (entity_type, prefix, next_number) VALUES ('native_po', 'PO-', 1001);
INSERT OR IGNORE INTO number_sequences (entity_type, prefix, next_number) VALUES ('work_order', 'WO-', 1001);

CREATE TABLE IF NOT EXISTS native_purchase_orders (
  id TEXT PRIMARY KEY,
  po_number TEXT NOT NULL UNIQUE,
  vendor_id TEXT NOT NULL REFERENCES vendors(id),
  status TEXT NOT NULL DEFAULT 'draft' CHECK (status IN ('draft', 'sent', 'received', 'cancelled')),
  expected_date TEXT,
  notes TEXT,
  subtotal REAL NOT NULL DEFAULT 0.0,
  total REAL NOT NULL DEFAULT 0.0,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_npo_vendor ON native_purchase_orders(vendor_id);
CREATE INDEX IF NOT EXISTS idx_npo_status ON native_purchase_orders(status);
CREATE INDEX IF NOT EXISTS idx_npo_number ON native_purchase_orders(po_number);

CREATE TABLE IF NOT EXISTS native_po_lines (
  id TEXT PRIMARY KEY,
  po_id TEXT NOT NULL REFERENCES native_purchase_orders(id) ON DELETE CASCADE,
  part_id TEXT REFERENCES parts(id),
  description TEXT,
  qty_ordered REAL NOT NULL DEFAULT 1.0,
  qty_received REAL NOT NULL DEFAULT 0.0,
  unit_cost REAL NOT NULL DEFAULT 0.0,
  line_total REAL NOT NULL DEFAULT 0.0,
  sort_order INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_npo_lines_po ON native_po_lines(po_id);

CREATE TABLE IF NOT EXISTS work_orders (
  id TEXT PRIMARY KEY,
  wo_number TEXT NOT NULL UNIQUE,
  bom_id TEXT NOT NULL REFERENCES boms(id),
  output_part_id TEXT NOT NULL REFERENCES parts(id),
  qty_to_produce REAL NOT NULL DEFAULT 1.0,
  status TEXT NOT NULL DEFAULT 'draft' CHECK (status IN ('draft', 'in_progress', 'complete', 'cancelled')),
  notes TEXT,
  started_at TEXT,
  completed_at TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_wo_bom ON work_orders(bom_id);
CREATE INDEX IF NOT EXISTS idx_wo_status ON work_orders(status);

INSERT INTO schema_version (version, description) VALUES (7, 'Sprint C: native purchase orders, work orders');
)sql");
}

// Lines that exist at this point all start with nothing shipped, whatever the status of their
// order: an old line with qty 5 reads as 0 of 5.
void migrate_v8(SQLite::Database& db) {
  // The default is required, since SQLite rejects a NOT NULL column added without a non-null one.
  db.exec(R"sql(
ALTER TABLE sales_order_lines ADD COLUMN qty_shipped REAL NOT NULL DEFAULT 0.0;
INSERT INTO schema_version (version, description) VALUES (8, 'Sprint F: qty_shipped on sales_order_lines');
)sql");
}

// Existing customers start with a credit balance of 0. The lines of a recurring invoice are kept
// as JSON text in lines_json, not as rows, so the database cannot check part ids inside them and a
// deleted part may still be named there.
void migrate_v9(SQLite::Database& db) {
  // balance_due does not follow amount: a bill inserted with amount 100 alone has a balance of 0,
  // so both must be written. There is no status for a part-paid bill either; after a payment of 40
  // it can only stay 'open', with the writer setting the balance to 60. Deleting a bill deletes
  // its payments by cascade.
  db.exec(R"sql(
INSERT OR IGNORE INTO number_sequences (entity_type, prefix, next_number) VALUES ('vendor_bill', 'VB-', 1001);
INSERT OR IGNORE INTO number_sequences (entity_type, prefix, next_number) VALUES ('recurring_invoice', 'RI-', 1001);

CREATE TABLE IF NOT EXISTS vendor_bills (
  id TEXT PRIMARY KEY,
  bill_number TEXT NOT NULL UNIQUE,
  vendor_id TEXT NOT NULL REFERENCES vendors(id),
  status TEXT NOT NULL DEFAULT 'open' CHECK (status IN ('open', 'paid', 'void')),
  amount REAL NOT NULL DEFAULT 0.0,
  balance_due REAL NOT NULL DEFAULT 0.0,
  due_date TEXT,
  notes TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_vb_vendor ON vendor_bills(vendor_id);
CREATE INDEX IF NOT EXISTS idx_vb_status ON vendor_bills(status);
CREATE INDEX IF NOT EXISTS idx_vb_due ON vendor_bills(due_date);

CREATE TABLE IF NOT EXISTS vendor_bill_payments (
  id TEXT PRIMARY KEY,
  bill_id TEXT NOT NULL REFERENCES vendor_bills(id) ON DELETE CASCADE,
  amount REAL NOT NULL,
  payment_date TEXT NOT NULL,
  note TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_vbp_bill ON vendor_bill_payments(bill_id);

CREATE TABLE IF NOT EXISTS recurring_invoices (
  id TEXT PRIMARY KEY,
  ri_number TEXT NOT NULL UNIQUE,
  customer_id TEXT NOT NULL REFERENCES customers(id),
  description TEXT,
  interval_days INTEGER NOT NULL DEFAULT 30,
  next_due_date TEXT NOT NULL,
  enabled INTEGER NOT NULL DEFAULT 1,
  lines_json TEXT NOT NULL DEFAULT '[]',
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_ri_customer ON recurring_invoices(customer_id);
CREATE INDEX IF NOT EXISTS idx_ri_due ON recurring_invoices(next_due_date);

ALTER TABLE customers ADD COLUMN credit_balance REAL NOT NULL DEFAULT 0.0;

INSERT INTO schema_version (version, description)
VALUES (9, 'Sprint I: vendor bills (AP), recurring invoices, customer credit balance');
)sql");
}

// The seeded accounts have fixed ids built from their numbers, such as 'acc-1100', so later steps
// and other code can name an account without a lookup. INSERT OR IGNORE skips an account whose id
// or number is already taken.
void migrate_v10(SQLite::Database& db) {
  // normal_balance is stored because the type does not settle it: Owner Draw is equity but has a
  // debit balance. The schema does not check that an entry balances, so the writer must make
  // debits equal credits, as in 100 debited to 1100 and 100 credited to 4100. source_type and
  // source_id form a loose pair without a foreign key, and their index allows several entries for
  // one source. Unlike bill payments, invoice payments do not cascade: with foreign keys enforced
  // they block the deletion of their invoice.
  db.exec(R"sql(
INSERT OR IGNORE INTO number_sequences (entity_type, prefix, next_number) VALUES ('journal_entry', 'JE-', 1001);

CREATE TABLE IF NOT EXISTS accounts (
  id TEXT PRIMARY KEY,
  account_number TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  account_type TEXT NOT NULL CHECK (account_type IN ('asset', 'liability', 'equity', 'revenue', 'cogs', 'expense')),
  normal_balance TEXT NOT NULL CHECK (normal_balance IN ('debit', 'credit')),
  is_system INTEGER NOT NULL DEFAULT 0,
  is_active INTEGER NOT NULL DEFAULT 1,
  description TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_accounts_number ON accounts(account_number);
CREATE INDEX IF NOT EXISTS idx_accounts_type ON accounts(account_type);

CREATE TABLE IF NOT EXISTS journal_entries (
  id TEXT PRIMARY KEY,
  entry_number TEXT NOT NULL UNIQUE,
  entry_date TEXT NOT NULL,
  description TEXT NOT NULL,
  source_type TEXT,
  source_id TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_je_date ON journal_entries(entry_date);
CREATE INDEX IF NOT EXISTS idx_je_source ON journal_entries(source_type, source_id);

CREATE TABLE IF NOT EXISTS journal_entry_lines (
  id TEXT PRIMARY KEY,
  journal_entry_id TEXT NOT NULL REFERENCES journal_entries(id) ON DELETE CASCADE,
  account_id TEXT NOT NULL REFERENCES accounts(id),
  debit REAL NOT NULL DEFAULT 0.0,
  credit REAL NOT NULL DEFAULT 0.0,
  description TEXT,
  sort_order INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS idx_jel_entry ON journal_entry_lines(journal_entry_id);
CREATE INDEX IF NOT EXISTS idx_jel_account ON journal_entry_lines(account_id);

CREATE TABLE IF NOT EXISTS invoice_payments (
  id TEXT PRIMARY KEY,
  invoice_id TEXT NOT NULL REFERENCES invoices(id),
  amount REAL NOT NULL,
  payment_date TEXT NOT NULL DEFAULT (date('now')),
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_invpay_invoice ON invoice_payments(invoice_id);

CREATE TABLE IF NOT EXISTS fiscal_periods (
  id TEXT PRIMARY KEY,
  year INTEGER NOT NULL,
  month INTEGER NOT NULL,
  is_locked INTEGER NOT NULL DEFAULT 0,
  closed_at TEXT,
  UNIQUE (year, month)
);

INSERT OR IGNORE INTO accounts
  (id, account_number, name, account_type, normal_balance, is_system, is_active, description) VALUES
  ('acc-1010', '1010', 'Cash', 'asset', 'debit', 1, 1, 'Cash and cash equivalents'),
  ('acc-1100', '1100', 'Accounts Receivable', 'asset', 'debit', 1, 1, 'Amounts owed by customers'),
  ('acc-1200', '1200', 'Inventory', 'asset', 'debit', 1, 1, 'Inventory on hand'),
  ('acc-1300', '1300', 'Prepaid Expenses', 'asset', 'debit', 0, 1, NULL),
  ('acc-1500', '1500', 'Fixed Assets', 'asset', 'debit', 0, 1, 'Property, plant and equipment'),
  ('acc-2100', '2100', 'Accounts Payable', 'liability', 'credit', 1, 1, 'Amounts owed to vendors'),
  ('acc-2200', '2200', 'Accrued Liabilities', 'liability', 'credit', 0, 1, NULL),
  ('acc-2300', '2300', 'Sales Tax Payable', 'liability', 'credit', 0, 1, NULL),
  ('acc-3100', '3100', 'Owner Equity', 'equity', 'credit', 1, 1, 'Owner investment'),
  ('acc-3200', '3200', 'Retained Earnings', 'equity', 'credit', 1, 1, 'Accumulated prior year net income'),
  ('acc-3300', '3300', 'Owner Draw', 'equity', 'debit', 0, 1, NULL),
  ('acc-4100', '4100', 'Sales Revenue', 'revenue', 'credit', 1, 1, 'Revenue from product sales'),
  ('acc-4200', '4200', 'Service Revenue', 'revenue', 'credit', 0, 1, NULL),
  ('acc-4900', '4900', 'Other Income', 'revenue', 'credit', 0, 1, NULL),
  ('acc-5100', '5100', 'COGS - Materials', 'cogs', 'debit', 1, 1, 'Cost of materials sold'),
  ('acc-5200', '5200', 'COGS - Labor', 'cogs', 'debit', 0, 1, NULL),
  ('acc-6100', '6100', 'Rent Expense', 'expense', 'debit', 0, 1, NULL),
  ('acc-6200', '6200', 'Utilities', 'expense', 'debit', 0, 1, NULL),
  ('acc-6300', '6300', 'Payroll Expense', 'expense', 'debit', 0, 1, NULL),
  ('acc-6400', '6400', 'Office Supplies', 'expense', 'debit', 0, 1, NULL),
  ('acc-6500', '6500', 'Professional Services', 'expense', 'debit', 0, 1, NULL),
  ('acc-6600', '6600', 'Insurance', 'expense', 'debit', 0, 1, NULL),
  ('acc-6900', '6900', 'Other Expenses', 'expense', 'debit', 1, 1, 'General operating expenses');

INSERT INTO schema_version (version, description)
VALUES (10, 'Sprint J: accounting engine — CoA, journal entries, invoice_payments, fiscal periods');
)sql");
}

// The payments back-filled here are dated with the date part of the invoice's last change.
void migrate_v11(SQLite::Database& db) {
  // An invoice gets one payment for its whole amount_paid, so earlier part payments become a
  // single row. Those with nothing paid, or with a payment row already, are skipped, which
  // prevents counting money twice. substr counts from 1, so '2024-03-05 14:20:00' gives
  // '2024-03-05'. randomblob is evaluated for each row, and the resulting id is 32 lowercase hex
  // digits without dashes. Only invoice_payments is filled: no journal entries are made for these
  // payments.
  db.exec(R"sql(
INSERT OR IGNORE INTO accounts
  (id, account_number, name, account_type, normal_balance, is_system, is_active, description, created_at)
VALUES ('acc-2150', '2150', 'Goods Received Not Yet Invoiced', 'liability', 'credit', 1, 1,
        'Accrual account for inventory received but not yet billed by vendor', datetime('now'));

INSERT OR IGNORE INTO invoice_payments (id, invoice_id, amount, payment_date, created_at)
SELECT lower(hex(randomblob(16))), i.id, i.amount_paid, substr(i.updated_at, 1, 10), datetime('now')
FROM invoices AS i
WHERE i.amount_paid > 0 AND NOT EXISTS (SELECT 1 FROM invoice_payments AS p WHERE p.invoice_id = i.id);

INSERT INTO schema_version (version, description)
VALUES (11, 'Sprint J fixes: GRNI accrual account 2150, backfill invoice_payments');
)sql");
}

// The four new columns are nullable, so existing customers and documents carry no rate. SQLite
// also demands a null default for an added column with REFERENCES while foreign keys are enforced.
void migrate_v12(SQLite::Database& db) {
  // A document keeps its tax amount in the tax column from version 5 and here gains only a pointer
  // to the rate. Editing a row in tax_rates therefore leaves stored amounts as they were, though
  // the document now points to the changed rate. A rate still in use cannot be deleted while
  // foreign keys are enforced; is_active lets it be marked instead.
  db.exec(R"sql(
CREATE TABLE IF NOT EXISTS tax_rates (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  rate REAL NOT NULL DEFAULT 0.0,
  description TEXT,
  is_active INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

ALTER TABLE customers ADD COLUMN default_tax_rate_id TEXT REFERENCES tax_rates(id);
ALTER TABLE sales_orders ADD COLUMN tax_rate_id TEXT REFERENCES tax_rates(id);
ALTER TABLE quotes ADD COLUMN tax_rate_id TEXT REFERENCES tax_rates(id);
ALTER TABLE invoices ADD COLUMN tax_rate_id TEXT REFERENCES tax_rates(id);

INSERT OR IGNORE INTO accounts
  (id, account_number, name, account_type, normal_balance, is_system, is_active, description, created_at)
VALUES ('acc-2300', '2300', 'Sales Tax Payable', 'liability', 'credit', 1, 1,
        'Collected sales tax owed to tax authorities', datetime('now'));

INSERT INTO schema_version (version, description)
VALUES (12, 'Sprint K: sales tax rates, tax_rate_id columns, account 2300');
)sql");
}

}  // namespace plixa
