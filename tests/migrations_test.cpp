// The schema and its migrations on real database files: a new database, upgrades of databases
// built here at older versions, and migrations that fail part-way.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <regex>
#include <set>

#include "core/ledger/ledger_fixture.h"
#include "core/platform/database.h"
#include "core/platform/log.h"
#include "core/platform/migration_steps.h"
#include "core/platform/migrations.h"
#include "tests/support/query_rows.h"
#include "tests/support/test_support.h"

namespace plixa::test {

namespace {

// First column of the first row as text. The two markers keep a missing row, a NULL and an empty
// text apart, so an expectation can tell which of them it met.
std::string text_or_marker(SQLite::Database& db, const std::string& sql) {
  SQLite::Statement st(db, sql);
  if (!st.executeStep()) return "<no row>";
  return st.getColumn(0).isNull() ? "<null>" : st.getColumn(0).getString();
}

bool has_column(SQLite::Database& db, const std::string& table, const std::string& column) {
  SQLite::Statement st(db, "SELECT COUNT(*) FROM pragma_table_info(?1) WHERE name = ?2");
  st.bind(1, table);
  st.bind(2, column);
  st.executeStep();
  return st.getColumn(0).getInt() > 0;
}

// Looks in sqlite_master by name alone, so a table, an index or a trigger of that name counts.
// COUNT gives one row even when nothing matches, which is why the result of the step is not
// tested.
bool has_object(SQLite::Database& db, const std::string& name) {
  SQLite::Statement st(db, "SELECT COUNT(*) FROM sqlite_master WHERE name = ?1");
  st.bind(1, name);
  st.executeStep();
  return st.getColumn(0).getInt() > 0;
}

// In the expected texts each value is followed by a bar and each row by a line break, with NULL
// written as <null>. Two NULL columns therefore read as <null>|<null>| and an empty text as a bare
// bar.
std::string dump(SQLite::Database& db, const std::string& sql) { return query_rows(db, sql); }

// Error text of a statement that must fail.
std::string failure(SQLite::Database& db, const std::string& sql) {
  // Where the text holds several statements, SQLite runs them one by one and stops at the first
  // error. Outside a transaction the ones before it stay in effect, so a case that fails in its
  // second INSERT still leaves the row of its first.
  try {
    db.exec(sql);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "<succeeded>";
}

// The same idea for a whole migration run: the error comes back as text, so that a test can
// compare the messages of two runs, and the marker stands for a run that went through.
std::string failure_of_migrations(SQLite::Database& db) {
  try {
    run_migrations(db);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "<succeeded>";
}

// Log capture is switched on for the life of the object and off again when it leaves scope, also
// when an ASSERT returns early from the test. Declare it just before the action whose lines
// matter, and read text() while it is still alive.
struct Captured {
  Captured() { log::capture_for_tests(true); }
  ~Captured() { log::capture_for_tests(false); }
  std::string text() const { return log::captured(); }
};

// A database file at an older version, as an earlier build left it.
struct OldDatabase {
  // The order of these two members matters. The database is opened from the path of dir, so dir
  // must be built first, and on destruction the database closes before the folder object goes.
  TempDir dir;
  Database db;
  // The older schema is produced by the same migration steps, stopped at the given version. Tests
  // then add rows in the shape of that version and run the remaining steps over them.
  explicit OldDatabase(int version) : db(Database::open((dir.path() / "plixa-erp.db").string())) {
    run_migrations_up_to(*db.conn, version);
  }
  SQLite::Database& conn() { return *db.conn; }
};

// Queries that must give the same text on any new database. They have a fixed order, and
// applied_at is left out of the last one because it depends on the moment of the run.
const char* const kSeedQueries[] = {
    "SELECT id, name, default_terms, default_currency, onboarding_complete FROM company",
    "SELECT entity_type, prefix, next_number FROM number_sequences ORDER BY entity_type",
    "SELECT id, account_number, name, account_type, normal_balance, is_system, is_active, description FROM accounts "
    "ORDER BY id",
    "SELECT id, name, net_days, discount_percent, discount_days, is_default FROM payment_terms ORDER BY rowid",
    "SELECT version, description FROM schema_version ORDER BY rowid",
};

}  // namespace

// Follows one new file through the whole chain and checks the version records, their descriptions
// and the log. A new migration changes several expectations here: the final version, the list of
// versions, the first log line and, if it has one, the description.
TEST(Migrations, NewDatabaseFileReachesVersion42WithItsLogLines) {
  TempDir dir;
  Captured log;
  Database db = Database::open((dir.path() / "plixa-erp.db").string());
  run_migrations(*db.conn);
  SQLite::Database& c = *db.conn;

  EXPECT_EQ(current_schema_version(c), 42);
  // Number 29 is missing from the list, so a complete database holds 41 records although its
  // version is 42. Other tests count on that 41. The inner query fixes the order in which the
  // numbers are joined.
  EXPECT_EQ(dump(c, "SELECT group_concat(version, ',') FROM (SELECT version FROM schema_version ORDER BY rowid)"),
            "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,30,31,32,33,34,35,36,37,38,39,"
            "40,41,42|\n");
  EXPECT_EQ(text_or_marker(c, "SELECT description FROM schema_version WHERE version = 30"), "<null>");
  EXPECT_EQ(text_or_marker(c, "SELECT description FROM schema_version WHERE version = 34"),
            "V34: purchasing units and immutable PO conversion snapshots");
  EXPECT_EQ(text_or_marker(c, "SELECT description FROM schema_version WHERE version = 35"),
            "V35: entry date on journal lines");
  EXPECT_EQ(text_or_marker(c, "SELECT description FROM schema_version WHERE version = 36"), "V36: demo tour records");
  EXPECT_EQ(text_or_marker(c, "SELECT description FROM schema_version WHERE version = 37"),
            "V37: journal indexes by date and entry");
  EXPECT_EQ(text_or_marker(c, "SELECT description FROM schema_version WHERE version = 38"),
            "V38: list indexes by creation time");
  EXPECT_EQ(text_or_marker(c, "SELECT description FROM schema_version WHERE version = 39"),
            "V39: vendor invoice number on bills");
  EXPECT_EQ(text_or_marker(c, "SELECT description FROM schema_version WHERE version = 40"),
            "V40: one index on the customer number");
  EXPECT_EQ(text_or_marker(c, "SELECT description FROM schema_version WHERE version = 41"),
            "V41: register index of the journal lines");
  EXPECT_EQ(text_or_marker(c, "SELECT description FROM schema_version WHERE version = 42"),
            "V42: journal lines by account with their amounts");
  // Counts the records whose time does not have the form of a date, a space and a time with
  // seconds, and expects none.
  EXPECT_EQ(count(c,
                  "SELECT COUNT(*) FROM schema_version WHERE applied_at NOT GLOB "
                  "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'"),
            0);
  // SQLite reports 1 here when no transaction is open, so this shows that the run ended its last
  // one.
  EXPECT_EQ(sqlite3_get_autocommit(c.getHandle()), 1);

  // The lines come in order; versions 30 to 42 log nothing.
  std::string logtext = log.text();
  std::vector<std::string> expected = {
      "[DB] Migrating schema from version 0 to 42",
      "[DB] Applied migration v1: Foundation schema",
      "[DB] Applied migration v2: Per-aggregate sequences, command deduplication",
      "[DB] Applied migration v5: Plixa ERP Lite native entity tables",
      "[DB] Applied migration v10: accounting engine",
      "[DB] Applied migration v11: GRNI account + invoice_payments backfill",
      "[DB] Applied migration v12: sales tax",
      "[DB] Applied migration v14: payment_terms on invoices/bills, RMA tables",
      "[DB] Applied migration v22: WO operations, lot tracking, BOM substitutes",
      "[DB] Applied migration v28: product_classes, parts.product_class_id, payment provenance",
  };
  // Each search starts where the previous line ended, which is what makes this a check of the
  // order. ASSERT is needed inside the loop: after a failed search, found is the largest size_t
  // and adding the length to it would wrap round.
  size_t at = 0;
  for (const auto& line : expected) {
    size_t found = logtext.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << logtext;
    at = found + line.size();
  }
  // Collects the number of each migration that was logged, in order of appearance. Comparing the
  // whole list with 1 to 28 catches a line that is missing, repeated or out of place, and also one
  // logged by a version from 30 on.
  std::regex applied(R"(\[DB\] Applied migration v(\d+):)");
  std::vector<int> versions;
  for (auto it = std::sregex_iterator(logtext.begin(), logtext.end(), applied); it != std::sregex_iterator(); ++it)
    versions.push_back(std::stoi((*it)[1]));
  std::vector<int> one_to_28(28);
  for (int i = 0; i < 28; ++i) one_to_28[i] = i + 1;
  EXPECT_EQ(versions, one_to_28);
}

TEST(Migrations, InMemoryDatabaseGetsTheSameSchemaAndSeedsAsAFile) {
  TempDir dir;
  Database file = Database::open((dir.path() / "plixa-erp.db").string());
  Database memory = Database::open_in_memory();
  run_migrations(*file.conn);
  run_migrations(*memory.conn);
  // The SQL text of each object is compared along with its name, so a changed default or
  // constraint shows up too. The root page is left out, since it tells where the object lies in
  // its file and not what it is.
  const std::string schema = "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name";
  EXPECT_EQ(dump(*memory.conn, schema), dump(*file.conn, schema));
  for (const char* q : kSeedQueries) EXPECT_EQ(dump(*memory.conn, q), dump(*file.conn, q)) << q;
}

// Pins the starting data value by value. A migration that adds or changes a seeded row has to be
// reflected here, and in the account counts below.
TEST(Migrations, NewDatabaseHoldsTheSeededRows) {
  Database mem = Database::open_in_memory();
  run_migrations(*mem.conn);
  SQLite::Database& c = *mem.conn;

  EXPECT_EQ(dump(c, "SELECT id, name, address, default_terms, default_currency, onboarding_complete FROM company"),
            "1|My Company|<null>|Net 30|USD|0|\n");
  // Fourteen kinds of record have a sequence of their own, and each starts at 1001, so the numbers
  // of one kind do not use up those of another.
  EXPECT_EQ(dump(c, "SELECT entity_type, prefix, next_number FROM number_sequences ORDER BY entity_type"),
            "bom|BOM-|1001|\ncustomer|C-|1001|\ninvoice|INV-|1001|\njournal_entry|JE-|1001|\nnative_po|PO-|1001|\n"
            "part|P-|1001|\nquote|Q-|1001|\nrecurring_invoice|RI-|1001|\nrma|RMA-|1001|\nsales_order|SO-|1001|\n"
            "shipment|SHP-|1001|\nvendor|V-|1001|\nvendor_bill|VB-|1001|\nwork_order|WO-|1001|\n");

  // The 27 accounts are 24 with an id that begins with acc- and the three with system- ids that
  // are listed further down.
  EXPECT_EQ(count(c, "SELECT COUNT(*) FROM accounts"), 27);
  EXPECT_EQ(count(c, "SELECT COUNT(*) FROM accounts WHERE id LIKE 'acc-%'"), 24);
  // Version 12's account 2300 is ignored: version 10's row stays.
  EXPECT_EQ(dump(c, "SELECT is_system, description FROM accounts WHERE id = 'acc-2300'"), "0|<null>|\n");
  EXPECT_EQ(dump(c,
                 "SELECT id, account_number, name, account_type, normal_balance, is_system, is_active, description "
                 "FROM accounts WHERE id IN ('acc-1010', 'acc-1300', 'acc-2150', 'acc-6900') ORDER BY id"),
            "acc-1010|1010|Cash|asset|debit|1|1|Cash and cash equivalents|\n"
            "acc-1300|1300|Prepaid Expenses|asset|debit|0|1|<null>|\n"
            "acc-2150|2150|Goods Received Not Yet Invoiced|liability|credit|1|1|"
            "Accrual account for inventory received but not yet billed by vendor|\n"
            "acc-6900|6900|Other Expenses|expense|debit|1|1|General operating expenses|\n");
  EXPECT_EQ(dump(c,
                 "SELECT id, account_number, name, account_type, normal_balance, is_system, is_active, description "
                 "FROM accounts WHERE id LIKE 'system-%' ORDER BY rowid"),
            "system-customer-credit|2250|Customer Credits|liability|credit|1|1|<null>|\n"
            "system-rework-wip|1250|Rework In Progress|asset|debit|1|1|<null>|\n"
            "system-scrap|5150|Manufacturing Scrap|cogs|debit|1|1|<null>|\n");

  // Exactly one of the terms is the default, Net 30, and it has the same name as the default terms
  // of the seeded company. The early-payment terms carry both a percentage and its days, such as
  // 2.0 within 10 days.
  EXPECT_EQ(dump(c,
                 "SELECT id, name, net_days, discount_percent, discount_days, is_default FROM payment_terms "
                 "ORDER BY rowid"),
            "pt-net30|Net 30|30|0.0|0|1|\npt-net15|Net 15|15|0.0|0|0|\npt-net45|Net 45|45|0.0|0|0|\n"
            "pt-net60|Net 60|60|0.0|0|0|\npt-net90|Net 90|90|0.0|0|0|\npt-due|Due on Receipt|0|0.0|0|0|\n"
            "pt-1-10-30|1% 10 Net 30|30|1.0|10|0|\npt-2-10-30|2% 10 Net 30|30|2.0|10|0|\n"
            "pt-prepaid|Prepaid|0|0.0|0|0|\n");

  // In LIKE an underscore stands for any one character, so it is escaped to search for names that
  // really begin with mirror_.
  EXPECT_EQ(
      count(c, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'sync_log' OR name LIKE 'mirror\\_%' ESCAPE '\\'"), 0);
  EXPECT_FALSE(has_object(c, "idx_mirror_parts_number"));
  // Besides being empty, these tables have to exist, because SQLite refuses to prepare a query on
  // a table it does not know.
  for (const char* table : {"stations", "station_transitions", "fiscal_periods", "tax_rates", "users", "webhooks"})
    EXPECT_EQ(count(c, std::string("SELECT COUNT(*) FROM ") + table), 0) << table;
}

// Every table, column and index that the rest of the program names must be there as declared.
TEST(Migrations, NewDatabaseHasTheDeclaredColumnsAndIndexes) {
  Database mem = Database::open_in_memory();
  run_migrations(*mem.conn);
  SQLite::Database& c = *mem.conn;
  // Joins the column names in the order in which the table holds them. ALTER TABLE puts a new
  // column at the end, so the lists show later additions last, and a new one belongs at the end of
  // the expected text. The order counts wherever rows are copied with SELECT *, as one test below
  // does with journal_entries.
  auto columns = [&](const std::string& table) {
    return dump(
        c, "SELECT group_concat(name, ',') FROM (SELECT name FROM pragma_table_info('" + table + "') ORDER BY cid)");
  };
  EXPECT_EQ(columns("event_store"),
            "sequence_id,event_id,aggregate_type,aggregate_id,event_type,event_data,metadata,checksum,created_at,"
            "schema_version,aggregate_sequence|\n");
  EXPECT_EQ(columns("schema_version"), "version,applied_at,description|\n");
  EXPECT_EQ(columns("parts"),
            "id,part_number,description,category,uom,avg_cost,list_price,qoh,reorder_point,preferred_vendor_id,"
            "is_active,created_at,updated_at,barcode,product_class_id|\n");
  EXPECT_EQ(columns("customers"),
            "id,customer_number,name,email,phone,address,terms,credit_limit,is_active,created_at,updated_at,"
            "credit_balance,default_tax_rate_id|\n");
  EXPECT_EQ(columns("invoices"),
            "id,invoice_number,customer_id,sales_order_id,status,due_date,subtotal,tax,total,amount_paid,balance_due,"
            "notes,created_at,updated_at,tax_rate_id,payment_terms|\n");
  EXPECT_EQ(columns("invoice_payments"),
            "id,invoice_id,amount,payment_date,created_at,method,is_reconstructed,received_amount,credit_amount,"
            "reversed_at,reversal_reason|\n");
  EXPECT_EQ(columns("work_orders"),
            "id,wo_number,bom_id,output_part_id,qty_to_produce,status,notes,started_at,completed_at,created_at,"
            "updated_at,scheduled_start,scheduled_end,priority,work_center,due_date|\n");
  EXPECT_EQ(columns("native_po_lines"),
            "id,po_id,part_id,description,qty_ordered,qty_received,unit_cost,line_total,sort_order,created_at,"
            "purchase_uom,stock_uom,stock_per_purchase|\n");
  EXPECT_EQ(columns("vendor_bills"),
            "id,bill_number,vendor_id,status,amount,balance_due,due_date,notes,created_at,updated_at,payment_terms,"
            "po_id,vendor_invoice_number|\n");
  EXPECT_EQ(columns("sales_orders"),
            "id,order_number,customer_id,status,subtotal,tax,total,notes,created_at,updated_at,tax_rate_id,"
            "ship_to_name,ship_to_address|\n");
  EXPECT_EQ(columns("mutation_receipts"), "request_key,scope,payload,result|\n");
  EXPECT_EQ(columns("inventory_adjustments"),
            "id,part_id,adj_type,qty_delta,reason,reference,created_at,unit_cost,production_output_id|\n");

  // Asks for the type and not just for the name, so a table that took the name of an index would
  // fail. An index that is missing shows up as <no row> together with its name.
  for (const char* index : {"idx_event_store_aggregate",
                            "idx_event_store_type",
                            "idx_event_store_created",
                            "idx_event_store_aggregate_seq",
                            "idx_processed_commands_aggregate",
                            "idx_daily_snapshots_week",
                            "idx_kpi_snapshots_week",
                            "idx_po_number",
                            "idx_order_lines_station",
                            "idx_contacts_vendor",
                            "idx_parts_category",
                            "idx_so_status",
                            "idx_sol_order",
                            "idx_ql_quote",
                            "idx_inv_due",
                            "idx_il_invoice",
                            "idx_boms_number",
                            "idx_bom_lines_part",
                            "idx_adj_created",
                            "idx_npo_number",
                            "idx_npo_lines_po",
                            "idx_wo_status",
                            "idx_vb_due",
                            "idx_vbp_bill",
                            "idx_ri_due",
                            "idx_accounts_type",
                            "idx_je_source",
                            "idx_invpay_invoice",
                            "idx_rma_status",
                            "idx_users_username",
                            "idx_sessions_expires",
                            "idx_audit_time",
                            "idx_sched_resume",
                            "idx_notes_entity",
                            "idx_ship_tracking",
                            "idx_shipl_shipment",
                            "idx_attach_entity",
                            "idx_woo_wo",
                            "idx_lot_serial",
                            "idx_bls_line",
                            "idx_bomop_bom",
                            "idx_wo_due_date",
                            "idx_shared_chains_persona",
                            "idx_chain_schedules_next_run",
                            "idx_product_classes_active",
                            "idx_parts_product_class",
                            "idx_wo_purchase_orders",
                            "idx_jel_account_date",
                            "idx_je_date_entry",
                            "idx_jel_date_entry",
                            "idx_jel_account_amounts"})
    EXPECT_EQ(text_or_marker(c, std::string("SELECT type FROM sqlite_master WHERE name = '") + index + "'"), "index")
        << index;
  // The lines' index by account alone gave way to the one that holds their amounts too.
  EXPECT_FALSE(has_object(c, "idx_jel_account"));
  // The comparison inside the query gives 1 when the definition contains the word UNIQUE. That
  // index is what keeps two events of one aggregate from having the same number.
  EXPECT_EQ(
      text_or_marker(c, "SELECT sql LIKE '%UNIQUE%' FROM sqlite_master WHERE name = 'idx_event_store_aggregate_seq'"),
      "1");
}

TEST(Migrations, StoredEventsCannotBeChanged) {
  Database mem = Database::open_in_memory();
  run_migrations(*mem.conn);
  SQLite::Database& c = *mem.conn;
  // A row has to be there first: SQLite triggers run per row, so an UPDATE or DELETE on an empty
  // table would succeed without meeting the refusal. The second insert further down has an
  // event_id of its own and repeats only the aggregate and its number, so the number is what is
  // refused.
  c.exec(
      "INSERT INTO event_store (event_id, aggregate_type, aggregate_id, event_type, event_data, checksum, "
      "aggregate_sequence) VALUES ('e1', 'po', 'a1', 'Created', '{}', 'x', 1)");
  EXPECT_EQ(failure(c, "UPDATE event_store SET event_type = 'Changed'"),
            "event_store is immutable: updates are not allowed");
  EXPECT_EQ(failure(c, "DELETE FROM event_store"), "event_store is immutable: deletes are not allowed");
  EXPECT_EQ(text_or_marker(c, "SELECT event_type FROM event_store"), "Created");
  // Each aggregate numbers its own events once.
  EXPECT_NE(failure(c,
                    "INSERT INTO event_store (event_id, aggregate_type, aggregate_id, event_type, event_data, "
                    "checksum, aggregate_sequence) VALUES ('e2', 'po', 'a1', 'Created', '{}', 'x', 1)")
                .find("UNIQUE constraint failed"),
            std::string::npos);
}

// All the cases run in turn on one database. A refused row leaves nothing behind, but an accepted
// one stays, and a later case may use it: the operation o1 names the work order w2 that an earlier
// case put in.
TEST(Migrations, ConstraintsRefuseBadRows) {
  Database mem = Database::open_in_memory();
  run_migrations(*mem.conn);
  SQLite::Database& c = *mem.conn;
  // Parent rows for the cases, so that a refused row fails for the reason it is meant to test and
  // not for want of a customer, part or bill of materials.
  c.exec(R"sql(
INSERT INTO customers (id, customer_number, name) VALUES ('c1', 'C-1', 'Acme');
INSERT INTO vendors (id, vendor_code, name) VALUES ('v1', 'V-1', 'Supply');
INSERT INTO parts (id, part_number) VALUES ('p1', 'P-1');
INSERT INTO boms (id, bom_number, output_part_id) VALUES ('b1', 'BOM-1', 'p1');
INSERT INTO chain_executions (id) VALUES ('ch1');
INSERT INTO fiscal_periods (id, year, month) VALUES ('f1', 2024, 1);
)sql");
  struct Case {
    const char* sql;
    const char* error;  // nullptr: accepted
  };
  // Several refusals stand beside an accepted twin that differs in one point. A contact needs
  // exactly one owner: with none or with both it is refused, with the vendor alone it is taken. A
  // work order may be complete but not completed.
  const Case cases[] = {
      {"INSERT INTO company (id) VALUES (2)", "CHECK constraint failed"},
      {"INSERT INTO contacts (id, first_name) VALUES ('k1', 'Ann')", "CHECK constraint failed"},
      {"INSERT INTO contacts (id, customer_id, vendor_id, first_name) VALUES ('k2', 'c1', 'v1', 'Ann')",
       "CHECK constraint failed"},
      {"INSERT INTO contacts (id, vendor_id, first_name) VALUES ('k3', 'v1', 'Ann')", nullptr},
      {"INSERT INTO work_orders (id, wo_number, bom_id, output_part_id, status) VALUES ('w1', 'WO-1', 'b1', 'p1', "
       "'completed')",
       "CHECK constraint failed"},
      {"INSERT INTO work_orders (id, wo_number, bom_id, output_part_id, status) VALUES ('w2', 'WO-2', 'b1', 'p1', "
       "'complete')",
       nullptr},
      {"INSERT INTO native_purchase_orders (id, po_number, vendor_id, status) VALUES ('n1', 'PO-1', 'v1', 'open')",
       "CHECK constraint failed"},
      {"INSERT INTO vendor_bills (id, bill_number, vendor_id, status) VALUES ('vb1', 'VB-1', 'v1', 'draft')",
       "CHECK constraint failed"},
      {"INSERT INTO inventory_adjustments (id, part_id, adj_type, qty_delta) VALUES ('ia1', 'p1', 'scrap', 1)",
       "CHECK constraint failed"},
      {"INSERT INTO accounts (id, account_number, name, account_type, normal_balance) VALUES ('x1', '9999', 'X', "
       "'income', 'credit')",
       "CHECK constraint failed"},
      {"INSERT INTO accounts (id, account_number, name, account_type, normal_balance) VALUES ('x2', '9998', 'X', "
       "'revenue', 'both')",
       "CHECK constraint failed"},
      {"INSERT INTO accounts (id, account_number, name, account_type, normal_balance) VALUES ('x3', '1010', 'X', "
       "'asset', 'debit')",
       "UNIQUE constraint failed"},
      {"INSERT INTO fiscal_periods (id, year, month) VALUES ('f2', 2024, 1)", "UNIQUE constraint failed"},
      {"INSERT INTO scheduled_tasks (id, chain_id, node_id, task_type) VALUES ('t1', 'ch1', 'n', 'timer')", nullptr},
      {"INSERT INTO scheduled_tasks (id, chain_id, node_id, task_type, approval_status) VALUES ('t2', 'ch1', 'n', "
       "'approval', 'maybe')",
       "CHECK constraint failed"},
      {"INSERT INTO scheduled_tasks (id, chain_id, node_id, task_type) VALUES ('t3', 'ch1', 'n', 'sleep')",
       "CHECK constraint failed"},
      {"INSERT INTO chain_executions (id, status) VALUES ('ch2', 'paused')", "CHECK constraint failed"},
      {"INSERT INTO lot_numbers (id, part_id, status) VALUES ('l1', 'p1', 'lost')", "CHECK constraint failed"},
      {"INSERT INTO work_order_operations (id, wo_id, operation_name, status) VALUES ('o1', 'w2', 'Cut', 'done')",
       "CHECK constraint failed"},
      {"INSERT INTO part_purchase_units (part_id, purchase_uom, stock_uom, stock_per_purchase) VALUES ('p1', 'BOX', "
       "'EA', 0)",
       "CHECK constraint failed"},
      {"INSERT INTO native_purchase_orders (id, po_number, vendor_id) VALUES ('n2', 'PO-2', 'v1'); "
       "INSERT INTO native_po_lines (id, po_id, stock_per_purchase) VALUES ('nl1', 'n2', -1)",
       "CHECK constraint failed"},
      {"INSERT INTO sales_orders (id, order_number, customer_id) VALUES ('s1', 'SO-1', 'nobody')",
       "FOREIGN KEY constraint failed"},
  };
  for (const auto& k : cases) {
    // SQLite adds the constraint or the columns to its message, so only the kind of failure is
    // looked for. A case without an error must give the marker for success exactly.
    std::string got = failure(c, k.sql);
    if (k.error)
      EXPECT_NE(got.find(k.error), std::string::npos) << k.sql << " gave " << got;
    else
      EXPECT_EQ(got, "<succeeded>") << k.sql;
  }
  // The seeded company is still the only one, as the attempt to add a row with id 2 was turned
  // away.
  EXPECT_EQ(count(c, "SELECT COUNT(*) FROM company"), 1);
}

// Walks through the three ways in which a foreign key can answer a deletion: the dependent rows go
// too, the reference becomes NULL, or the deletion is refused. By default SQLite leaves foreign
// keys unenforced on a connection, so the results also depend on open_in_memory switching them on.
TEST(Migrations, DeletionsCascadeClearOrRefuseAsDeclared) {
  Database mem = Database::open_in_memory();
  run_migrations(*mem.conn);
  SQLite::Database& c = *mem.conn;
  c.exec(R"sql(
INSERT INTO customers (id, customer_number, name) VALUES ('c1', 'C-1', 'With contact'), ('c2', 'C-2', 'With order');
INSERT INTO contacts (id, customer_id, first_name) VALUES ('k1', 'c1', 'Ann');
INSERT INTO sales_orders (id, order_number, customer_id) VALUES ('s1', 'SO-1', 'c2');
INSERT INTO sales_order_lines (id, sales_order_id) VALUES ('sl1', 's1');
INSERT INTO vendors (id, vendor_code, name) VALUES ('v1', 'V-1', 'Supply');
INSERT INTO parts (id, part_number, preferred_vendor_id) VALUES ('p1', 'P-1', 'v1');
INSERT INTO return_authorizations (id, rma_number, customer_id, original_so_id) VALUES ('r1', 'RMA-1', 'c2', 's1');
INSERT INTO part_purchase_units (part_id, purchase_uom, stock_uom, stock_per_purchase) VALUES ('p1', 'BOX', 'EA', 12);
)sql");
  c.exec("DELETE FROM customers WHERE id = 'c1'");
  EXPECT_EQ(count(c, "SELECT COUNT(*) FROM contacts"), 0);
  // The order s1 and the return r1 both refer to this customer, so the deletion fails and the
  // customer stays for the steps that follow.
  EXPECT_NE(failure(c, "DELETE FROM customers WHERE id = 'c2'").find("FOREIGN KEY"), std::string::npos);
  c.exec("DELETE FROM vendors WHERE id = 'v1'");
  EXPECT_EQ(text_or_marker(c, "SELECT preferred_vendor_id FROM parts WHERE id = 'p1'"), "<null>");
  // One deletion shows two rules: the order's line disappears with it, while the return survives
  // and merely loses its link to the order.
  c.exec("DELETE FROM sales_orders WHERE id = 's1'");
  EXPECT_EQ(count(c, "SELECT COUNT(*) FROM sales_order_lines"), 0);
  EXPECT_EQ(text_or_marker(c, "SELECT original_so_id FROM return_authorizations"), "<null>");
  // The part can go now that its vendor has been deleted and its link cleared; its purchasing unit
  // goes with it.
  c.exec("DELETE FROM parts WHERE id = 'p1'");
  EXPECT_EQ(count(c, "SELECT COUNT(*) FROM part_purchase_units"), 0);
}

// Version 43 stands for a database from a newer program, one step beyond the highest version known
// here. It is treated like a current one: nothing is run, nothing is recorded, and the log gives
// the version that was found.
TEST(Migrations, DatabaseAtOrAboveTheCurrentVersionIsLeftAlone) {
  for (int version : {42, 43}) {
    Database mem = Database::open_in_memory();
    run_migrations(*mem.conn);
    if (version == 43) mem.conn->exec("INSERT INTO schema_version (version) VALUES (43)");
    std::string before = dump(*mem.conn, "SELECT type, name, sql FROM sqlite_master ORDER BY name");
    long long rows = count(*mem.conn, "SELECT COUNT(*) FROM schema_version");
    // Capture starts after the first run, which does log a migration, so the search for that word
    // sees the second run.
    Captured log;
    run_migrations(*mem.conn);
    EXPECT_EQ(log.text().find("Migrating"), std::string::npos);
    EXPECT_NE(log.text().find("[DB] Schema at version " + std::to_string(version) + ", no migrations needed"),
              std::string::npos);
    EXPECT_EQ(dump(*mem.conn, "SELECT type, name, sql FROM sqlite_master ORDER BY name"), before);
    EXPECT_EQ(count(*mem.conn, "SELECT COUNT(*) FROM schema_version"), rows);
  }
}

// A ledger of some thousands of lines upgrades to the index of the lines by account and amounts: the old
// account-only index gives its pages back and the new one takes them in the same step, which rewrites more pages
// than a sub-journal keeps in memory. Every account's sums read from the new index equal those of the date index.
TEST(Migrations, ALedgerOfThousandsOfLinesTakesTheAccountAmountsIndex) {
  // The rows go in at version 41, just before the step under test. There are 12000 entries with
  // two lines apiece, a debit and an equal credit, which gives the 24000 lines counted at the end.
  // The amounts are quarters, which doubles hold exactly, so the sums come out the same in
  // whatever order an index delivers the lines.
  OldDatabase old(41);
  old.conn().exec(R"sql(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12000)
INSERT INTO journal_entries (id, entry_number, entry_date, description, source_type)
SELECT printf('je-%05d', i), printf('JE-%05d', i), date('2025-01-01', printf('+%d days', i % 365)), 'bulk', 'manual'
FROM n;
INSERT INTO journal_entry_lines (id, journal_entry_id, account_id, debit, credit, sort_order)
SELECT 'd-' || id, id, CASE WHEN rowid % 3 = 0 THEN 'acc-1010' ELSE 'acc-1200' END, (rowid % 997) / 4.0, 0, 0
FROM journal_entries;
INSERT INTO journal_entry_lines (id, journal_entry_id, account_id, debit, credit, sort_order)
SELECT 'c-' || id, id, CASE WHEN rowid % 2 = 0 THEN 'acc-4100' ELSE 'acc-5100' END, 0, (rowid % 997) / 4.0, 1
FROM journal_entries;
)sql");
  // INDEXED BY makes SQLite use the named index or reject the query. Without it the planner could
  // choose another index, and the comparison would say nothing about the new one.
  auto sums = [&](const char* index) {
    return dump(old.conn(), std::string("SELECT account_id, TOTAL(debit), TOTAL(credit), COUNT(*) FROM "
                                        "journal_entry_lines INDEXED BY ") +
                                index + " GROUP BY account_id ORDER BY account_id");
  };
  const std::string before = sums("idx_jel_account_date");
  // Makes sure that the lines are spread over four accounts, so that the comparison after the
  // upgrade is between real groups and not between two empty results.
  ASSERT_EQ(count(old.conn(), "SELECT COUNT(DISTINCT account_id) FROM journal_entry_lines"), 4) << before;

  run_migrations(old.conn());
  EXPECT_EQ(current_schema_version(old.conn()), 42);
  EXPECT_FALSE(has_object(old.conn(), "idx_jel_account"));
  EXPECT_EQ(sums("idx_jel_account_amounts"), before);
  EXPECT_EQ(count(old.conn(), "SELECT COUNT(*) FROM journal_entry_lines"), 24000);
  // The check goes through the pages of the file and compares the indexes with their tables; a
  // single row saying ok means that it found nothing wrong.
  EXPECT_EQ(text_or_marker(old.conn(), "PRAGMA integrity_check"), "ok");
}

// A run takes up after the highest recorded version and does not repeat what came before. Starting
// at 12, the log must name v13 and not v12. Starting at 28 or later there is no step to look for,
// since the later versions log no line of their own.
TEST(Migrations, UpgradeContinuesAfterTheRecordedVersion) {
  struct Case {
    int from;
    const char* first_run;
  };
  for (const Case& k : {Case{12, "v13"}, Case{28, nullptr}, Case{33, nullptr}, Case{34, nullptr}}) {
    OldDatabase old(k.from);
    ASSERT_EQ(current_schema_version(old.conn()), k.from);
    // Created after the old database is built, so that the steps which brought it to its starting
    // version do not appear in the text being searched.
    Captured log;
    run_migrations(old.conn());
    EXPECT_NE(log.text().find("[DB] Migrating schema from version " + std::to_string(k.from) + " to 42"),
              std::string::npos);
    if (k.first_run) {
      EXPECT_NE(log.text().find(std::string("[DB] Applied migration ") + k.first_run), std::string::npos);
      EXPECT_EQ(log.text().find("[DB] Applied migration v12"), std::string::npos);
    }
    EXPECT_EQ(current_schema_version(old.conn()), 42);
    // A database upgraded in two stages ends with the same 41 records as a new one, and number 29
    // is absent from both.
    EXPECT_EQ(count(old.conn(), "SELECT COUNT(*) FROM schema_version"), 41);
    EXPECT_EQ(count(old.conn(), "SELECT COUNT(*) FROM schema_version WHERE version = 29"), 0);
    EXPECT_EQ(count(old.conn(), "SELECT COUNT(*) FROM schema_version WHERE version IN (13, 15)"), 2);
  }
}

// Version 2 numbers the events that a version-1 store already holds, per aggregate, and the
// store stays immutable afterwards.
TEST(Migrations, EventsOfAVersion1StoreGetTheirAggregateSequence) {
  OldDatabase old(1);
  old.conn().exec(R"sql(
INSERT INTO event_store (event_id, aggregate_type, aggregate_id, event_type, event_data, checksum) VALUES
  ('e1', 'po', 'a', 'Created', '{}', 'x'),
  ('e2', 'po', 'b', 'Created', '{}', 'x'),
  ('e3', 'po', 'a', 'LineAdded', '{}', 'x'),
  ('e4', 'po', 'a', 'LineMoved', '{}', 'x');
)sql");
  run_migrations(old.conn());
  EXPECT_EQ(current_schema_version(old.conn()), 42);
  // Numbers follow the order of storage within each aggregate: e1, e3 and e4 of aggregate a become
  // 1, 2 and 3, while e2, the only event of b, starts again at 1.
  EXPECT_EQ(dump(old.conn(), "SELECT event_id, aggregate_sequence FROM event_store ORDER BY sequence_id"),
            "e1|1|\ne2|1|\ne3|2|\ne4|3|\n");
  EXPECT_EQ(failure(old.conn(), "UPDATE event_store SET aggregate_sequence = 9"),
            "event_store is immutable: updates are not allowed");
  EXPECT_EQ(failure(old.conn(), "DELETE FROM event_store"), "event_store is immutable: deletes are not allowed");
}

TEST(Migrations, Version11BackFillsPaymentsOfPaidInvoices) {
  OldDatabase old(10);
  // Three cases in one go: i1 has an amount paid and no payment, i2 has paid nothing, and i3
  // already has its payment. Only i1 may receive a new row; one for i3 would count its 20.0 twice.
  old.conn().exec(R"sql(
INSERT INTO customers (id, customer_number, name) VALUES ('c1', 'C-1', 'Acme');
INSERT INTO invoices (id, invoice_number, customer_id, amount_paid, updated_at) VALUES
  ('i1', 'INV-1', 'c1', 50.0, '2024-03-15 10:20:30'),
  ('i2', 'INV-2', 'c1', 0.0, '2024-03-16 10:20:30'),
  ('i3', 'INV-3', 'c1', 20.0, '2024-03-17 10:20:30');
INSERT INTO invoice_payments (id, invoice_id, amount, payment_date) VALUES ('pay1', 'i3', 20.0, '2024-03-17');
)sql");
  run_migrations(old.conn());
  // The date of the new payment is the day part of the invoice's updated_at, so 2024-03-15
  // 10:20:30 becomes 2024-03-15. The payment method is empty and is_reconstructed is 0, the same
  // as on the payment that was there before.
  EXPECT_EQ(dump(old.conn(),
                 "SELECT invoice_id, amount, payment_date, method, is_reconstructed FROM invoice_payments "
                 "ORDER BY invoice_id"),
            "i1|50.0|2024-03-15||0|\ni3|20.0|2024-03-17||0|\n");
  std::string id = text_or_marker(old.conn(), "SELECT id FROM invoice_payments WHERE invoice_id = 'i1'");
  // The id is made by the migration and cannot be foretold, so only its form is checked: the whole
  // text must be 32 lower-case hexadecimal digits.
  EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{32}"))) << id;
  EXPECT_EQ(text_or_marker(old.conn(), "SELECT name FROM accounts WHERE id = 'acc-2150'"),
            "Goods Received Not Yet Invoiced");
}

TEST(Migrations, Version21MapsOldTermsCodes) {
  OldDatabase old(20);
  old.conn().exec(R"sql(
INSERT INTO customers (id, customer_number, name, terms) VALUES
  ('c1', 'C-1', 'A', '1'), ('c2', 'C-2', 'B', '5'), ('c3', 'C-3', 'C', '12'), ('c4', 'C-4', 'D', '7'),
  ('c5', 'C-5', 'E', NULL);
)sql");
  run_migrations(old.conn());
  // Three codes are turned into the names of payment terms: 1 into Net 30, 5 into 1% 10 Net 30 and
  // 12 into Net 60. The code 7 is left as it stands, and a customer without terms stays without.
  EXPECT_EQ(dump(old.conn(), "SELECT terms FROM customers ORDER BY id"),
            "Net 30|\n1% 10 Net 30|\nNet 60|\n7|\n<null>|\n");
}

TEST(Migrations, Version22GivesExistingWorkOrdersSchedulingDefaults) {
  OldDatabase old(21);
  old.conn().exec(R"sql(
INSERT INTO parts (id, part_number) VALUES ('p1', 'P-1');
INSERT INTO boms (id, bom_number, output_part_id) VALUES ('b1', 'BOM-1', 'p1');
INSERT INTO work_orders (id, wo_number, bom_id, output_part_id) VALUES ('w1', 'WO-1', 'b1', 'p1');
INSERT INTO users (id, username) VALUES ('u1', 'ann');
)sql");
  run_migrations(old.conn());
  // The work order gets priority 0 and an empty work center, not a NULL one, while its dates stay
  // NULL because nothing is known of them. The user's display name is likewise empty and the last
  // login NULL.
  EXPECT_EQ(dump(old.conn(), "SELECT priority, work_center, scheduled_start, scheduled_end, due_date FROM work_orders"),
            "0||<null>|<null>|<null>|\n");
  EXPECT_EQ(dump(old.conn(), "SELECT display_name, last_login_at FROM users"), "|<null>|\n");
}

TEST(Migrations, Version24AddsTheDueDateOnlyWhenMissing) {
  {
    // With the column already there the whole step is passed over, so the index on it is not made
    // either. The version is recorded all the same, which keeps the step from coming round again.
    OldDatabase old(23);
    old.conn().exec("ALTER TABLE work_orders ADD COLUMN due_date TEXT");
    run_migrations(old.conn());
    EXPECT_EQ(current_schema_version(old.conn()), 42);
    EXPECT_FALSE(has_object(old.conn(), "idx_wo_due_date"));
    EXPECT_EQ(count(old.conn(), "SELECT COUNT(*) FROM schema_version WHERE version = 24"), 1);
  }
  {
    // The ordinary upgrade, for contrast: the column is missing at first, and the step adds it
    // together with its index.
    OldDatabase old(23);
    ASSERT_FALSE(has_column(old.conn(), "work_orders", "due_date"));
    run_migrations(old.conn());
    EXPECT_TRUE(has_column(old.conn(), "work_orders", "due_date"));
    EXPECT_TRUE(has_object(old.conn(), "idx_wo_due_date"));
  }
}

// Unlike version 24, this step makes its index even when it finds the column in place. The payment
// that was already there gets an empty method and a credit of 0.0, while the received amount stays
// NULL, which sets it apart from a payment of nothing.
TEST(Migrations, Version28SkipsAColumnThatIsThereAndDefaultsExistingPayments) {
  OldDatabase old(27);
  old.conn().exec(R"sql(
ALTER TABLE parts ADD COLUMN product_class_id TEXT;
INSERT INTO customers (id, customer_number, name) VALUES ('c1', 'C-1', 'Acme');
INSERT INTO invoices (id, invoice_number, customer_id) VALUES ('i1', 'INV-1', 'c1');
INSERT INTO invoice_payments (id, invoice_id, amount) VALUES ('pay1', 'i1', 5.0);
)sql");
  run_migrations(old.conn());
  EXPECT_EQ(current_schema_version(old.conn()), 42);
  EXPECT_TRUE(has_object(old.conn(), "idx_parts_product_class"));
  EXPECT_EQ(dump(old.conn(), "SELECT method, is_reconstructed, credit_amount, received_amount FROM invoice_payments"),
            "|0|0.0|<null>|\n");
}

TEST(Migrations, Version34CopiesThePartUnitIntoExistingPurchaseLines) {
  OldDatabase old(33);
  old.conn().exec(R"sql(
INSERT INTO vendors (id, vendor_code, name) VALUES ('v1', 'V-1', 'Supply');
INSERT INTO parts (id, part_number, uom) VALUES ('p1', 'P-1', 'BOX');
INSERT INTO native_purchase_orders (id, po_number, vendor_id) VALUES ('n1', 'PO-1', 'v1');
INSERT INTO native_po_lines (id, po_id, part_id, sort_order) VALUES ('l1', 'n1', 'p1', 0), ('l2', 'n1', NULL, 1);
)sql");
  run_migrations(old.conn());
  // The line with a part takes the part's unit both for buying and for stock, and the factor 1.0
  // keeps its quantities as they were. The line without a part has no unit to copy, so both stay
  // empty, again with 1.0.
  EXPECT_EQ(dump(old.conn(), "SELECT purchase_uom, stock_uom, stock_per_purchase FROM native_po_lines ORDER BY id"),
            "BOX|BOX|1.0|\n||1.0|\n");
}

// The same ledger written by this build's engine, and as an earlier build left it in a version-34 file:
// once that file is upgraded, every line carries its entry's date and every report gives the same figures.
TEST(Migrations, Version35DatesTheLinesOfAnExistingLedgerAndTheReportsAgree) {
  // A database written by the current engine supplies both the expected reports and the rows for
  // the old one. It has to stay alive until those rows are copied, because they are read from its
  // data folder.
  App fresh;
  struct Posting {
    const char* date;
    const char* source;
    std::vector<JeLineInput> lines;
  };
  // The postings are placed around the report dates: two before the quarter from January to March
  // 2026, three inside it with one on its last day, and one on 2 April that the dated reports must
  // leave out. They make 13 lines in all, the number expected after the upgrade.
  const Posting postings[] = {
      {"2025-11-20", "manual", {dr("acc-1010", 1000), cr("acc-3100", 1000)}},
      {"2025-12-15", "test", {dr("acc-1100", 250.5), cr("acc-4100", 250.5)}},
      {"2026-01-10", "manual", {dr("acc-1010", 300.25), cr("acc-4100", 300.25)}},
      {"2026-02-01", "manual", {dr("acc-6100", 120.1), dr("acc-1500", 400), cr("acc-1010", 520.1)}},
      {"2026-03-31", "test", {dr("acc-5100", 80), cr("acc-1200", 80)}},
      {"2026-04-02", "test", {dr("acc-1010", 50), cr("acc-1100", 50)}},
  };
  for (const Posting& p : postings) ASSERT_EQ(post_error(fresh, p.date, p.lines, p.source), "") << p.date;

  // Runs a fixed series of reports and keeps each answer as text, so that two applications can be
  // compared in one step. The order matters: the three dates give six texts, the income statement
  // is number 6 and the cash flow number 7, the position that is read back below.
  auto reports = [](App& app) {
    std::vector<std::string> out;
    auto add = [&](const char* command, const Json& args) { out.push_back(app.ok(command, args).dump()); };
    for (const char* as_of : {"2025-12-31", "2026-02-01", "2026-03-31"}) {
      add("trial_balance", {{"asOf", as_of}});
      add("balance_sheet", {{"asOf", as_of}});
    }
    add("income_statement", {{"from", "2026-01-01"}, {"to", "2026-03-31"}});
    add("cash_flow_statement", {{"from", "2026-01-01"}, {"to", "2026-03-31"}});
    for (const char* account : {"acc-1010", "acc-4100"}) add("account_register", {{"accountId", account}});
    add("account_register", {{"accountId", "acc-1010"}, {"from", "2026-01-10"}, {"to", "2026-02-01"}});
    return out;
  };
  std::vector<std::string> expected = reports(fresh);
  // Not a comparison of empty reports: the opening cash and the quarter's figures are there.
  Json cash_flow = Json::parse(expected[7]);
  // The opening cash is the 1000 of November; the December sale went to receivables and not to
  // cash. The 400 debited to acc-1500 on 1 February is the investment.
  EXPECT_EQ(cash_flow["beginning_cash"], 1000.0) << expected[7];
  EXPECT_EQ(cash_flow["net_investing"], -400.0) << expected[7];

  // At version 34 the journal lines have no date of their own yet, so the upgrade has to work it
  // out for each of them.
  OldDatabase old(34);
  {
    SQLite::Statement attach(old.conn(), "ATTACH DATABASE ?1 AS fresh");
    attach.bind(1, (fresh.data_dir() / "plixa-erp.db").string());
    attach.exec();
  }
  // The entries can be copied whole because their columns are the same in both files. The lines
  // need a list of columns, since the source already has entry_date and the target does not. The
  // ids are kept, so that the answers can match as text.
  old.conn().exec(R"sql(
INSERT INTO journal_entries SELECT * FROM fresh.journal_entries;
INSERT INTO journal_entry_lines (id, journal_entry_id, account_id, debit, credit, description, sort_order)
SELECT id, journal_entry_id, account_id, debit, credit, description, sort_order FROM fresh.journal_entry_lines;
DETACH DATABASE fresh;
)sql");
  ASSERT_FALSE(has_column(old.conn(), "journal_entry_lines", "entry_date"));

  // The application is started on the old folder, and this start does the upgrade. The folder
  // belongs to old, which is declared earlier and so outlives it.
  App upgraded(old.dir.path());
  SQLite::Database& c = upgraded.db();
  EXPECT_EQ(current_schema_version(c), 42);
  EXPECT_EQ(count(c, "SELECT COUNT(*) FROM journal_entry_lines"), 13);
  // IS NOT treats NULL as a value, so a line left without a date is counted as a difference; with
  // the usual inequality it would slip through.
  EXPECT_EQ(count(c,
                  "SELECT COUNT(*) FROM journal_entry_lines l JOIN journal_entries je ON je.id = "
                  "l.journal_entry_id WHERE l.entry_date IS NOT je.entry_date"),
            0);
  EXPECT_EQ(reports(upgraded), expected);

  // A line written outside the engine takes its entry's date; a header's new date reaches its lines.
  std::string je = text_or_marker(c, "SELECT id FROM journal_entries WHERE entry_date = '2026-01-10'");
  // The insert gives no entry_date, so the date read back must have been filled in by the
  // database. The extra half unit of credit leaves the entry unbalanced, which does no harm here
  // since the reports have already been compared.
  SQLite::Statement line(c,
                         "INSERT INTO journal_entry_lines (id, journal_entry_id, account_id, credit, sort_order) "
                         "VALUES ('extra', ?1, 'acc-4900', 0.5, 2)");
  line.bind(1, je);
  line.exec();
  EXPECT_EQ(text_or_marker(c, "SELECT entry_date FROM journal_entry_lines WHERE id = 'extra'"), "2026-01-10");
  c.exec("UPDATE journal_entries SET entry_date = '2026-01-11' WHERE entry_date = '2026-01-10'");
  // DISTINCT leaves a single row only if the entry's lines, the extra one among them, have all
  // moved to the new date.
  EXPECT_EQ(dump(c, "SELECT DISTINCT entry_date FROM journal_entry_lines WHERE journal_entry_id = '" + je + "'"),
            "2026-01-11|\n");
}

// A user-made account with one of the new system numbers is adopted as that system account (so it can no
// longer be deactivated); the upgrade goes on.
TEST(Migrations, Version39GivesExistingBillsAnEmptyVendorInvoiceNumber) {
  // A bill from before the column existed keeps its number and amount and has NULL for the
  // vendor's invoice number, not an empty text.
  OldDatabase old(38);
  old.conn().exec(R"sql(
INSERT INTO vendors (id, vendor_code, name) VALUES ('v1', 'V-1', 'Fasteners');
INSERT INTO vendor_bills (id, bill_number, vendor_id, status, amount, balance_due) VALUES ('vb1', 'VB-1', 'v1', 'open', 35, 35);
)sql");
  ASSERT_FALSE(has_column(old.conn(), "vendor_bills", "vendor_invoice_number"));
  run_migrations(old.conn());
  EXPECT_EQ(current_schema_version(old.conn()), 42);
  EXPECT_EQ(dump(old.conn(), "SELECT bill_number, amount, vendor_invoice_number FROM vendor_bills"),
            "VB-1|35.0|<null>|\n");
}

// The customers keep one index on their number, the UNIQUE one: a lookup by number still reads it, and a
// number in use is still refused.
TEST(Migrations, Version40LeavesCustomersOneIndexOnTheirNumber) {
  OldDatabase old(39);
  old.conn().exec("INSERT INTO customers (id, customer_number, name) VALUES ('c1', 'C-1001', 'Acme')");
  // Confirms that the second index exists before the upgrade, so that its absence afterwards is
  // the work of the migration.
  ASSERT_EQ(text_or_marker(old.conn(), "SELECT type FROM sqlite_master WHERE name = 'idx_customers_number'"), "index");
  run_migrations(old.conn());
  EXPECT_EQ(current_schema_version(old.conn()), 42);
  EXPECT_EQ(count(old.conn(), "SELECT COUNT(*) FROM sqlite_master WHERE name = 'idx_customers_number'"), 0);
  // SQLite names the indexes behind its own constraints by table and position, so the 2 depends on
  // the order in which the table declares its keys. The plan shows that a lookup by number is
  // still an index search and not a scan.
  EXPECT_NE(dump(old.conn(), "EXPLAIN QUERY PLAN SELECT id FROM customers WHERE customer_number = 'C-1001'")
                .find("USING INDEX sqlite_autoindex_customers_2 (customer_number=?)"),
            std::string::npos);
  EXPECT_EQ(text_or_marker(old.conn(), "SELECT name FROM customers WHERE customer_number = 'C-1001'"), "Acme");
  EXPECT_EQ(failure(old.conn(), "INSERT INTO customers (id, customer_number, name) VALUES ('c2', 'C-1001', 'Other')"),
            "UNIQUE constraint failed: customers.customer_number");
}

// The account that the user made keeps its id and name and only gains the system mark. No second
// account with number 2250 is added, while 1250 and 5150, which nobody had taken, are created as
// usual.
TEST(Migrations, Version31AdoptsAnExistingAccountWithASystemNumber) {
  OldDatabase old(30);
  old.conn().exec(
      "INSERT INTO accounts (id, account_number, name, account_type, normal_balance) "
      "VALUES ('mine', '2250', 'Deposits Held', 'liability', 'credit')");
  Captured log;
  run_migrations(old.conn());
  EXPECT_EQ(current_schema_version(old.conn()), 42);
  EXPECT_EQ(dump(old.conn(), "SELECT id, name, is_system FROM accounts WHERE account_number = '2250'"),
            "mine|Deposits Held|1|\n");
  EXPECT_EQ(count(old.conn(), "SELECT COUNT(*) FROM accounts WHERE id = 'system-customer-credit'"), 0);
  EXPECT_EQ(dump(old.conn(), "SELECT id FROM accounts WHERE account_number IN ('1250', '5150') ORDER BY id"),
            "system-rework-wip|\nsystem-scrap|\n");
  // The adoption is written to the log with the id and the name found, so it can be traced later
  // why a user's own account became a system one.
  EXPECT_NE(log.text().find("account 2250 already exists (id mine, name 'Deposits Held')"), std::string::npos)
      << log.text();

  // Starting the application on the upgraded file shows the effect in use: the adopted account is
  // refused for deactivation.
  App app(old.dir.path());
  EXPECT_EQ(app.err("update_account", {{"id", "mine"}, {"isActive", false}}), "Cannot deactivate a system account");
}

// Any migration that fails part-way leaves nothing of itself and the database at the version
// before it; the next run repeats it in full once the cause is gone.
TEST(Migrations, FailedMigrationLeavesThePreviousVersion) {
  struct Case {
    // The version the database has before the failing step: with 30 the step that fails is 31,
    // with 21 it is 22 and with 27 it is 28.
    int at;
    const char* sabotage;
    const char* expected_error;
    const char* absent_table;                    // created by the failing migration before its fault
    std::pair<const char*, const char*> column;  // added by the failing migration before its fault
    const char* repair;
  };
  // Each fault puts in place something that the migration itself wants to create: a table, a
  // column, or a table under the name of an index. It strikes after other parts of the step have
  // run, so there is work to be undone.
  const Case cases[] = {
      {30,
       "CREATE TABLE mutation_receipts (x)",
       "already exists",
       "credit_applications",
       {"invoice_payments", "received_amount"},
       "DROP TABLE mutation_receipts"},
      {21,
       "ALTER TABLE users ADD COLUMN last_login_at TEXT",
       "duplicate column name",
       "work_order_operations",
       {"work_orders", "priority"},
       "ALTER TABLE users DROP COLUMN last_login_at"},
      {27,
       "CREATE TABLE idx_parts_product_class (x)",
       "already a table named",
       "product_classes",
       {"parts", "product_class_id"},
       "DROP TABLE idx_parts_product_class"},
  };
  for (const auto& k : cases) {
    OldDatabase old(k.at);
    old.conn().exec(k.sabotage);
    std::string err = failure_of_migrations(old.conn());
    EXPECT_NE(err.find(k.expected_error), std::string::npos) << k.at << ": " << err;
    EXPECT_EQ(current_schema_version(old.conn()), k.at);
    // The table and the column were made before the fault, so their absence shows that the step
    // was rolled back as a whole. SQLite can do this because changes to the schema are part of a
    // transaction too.
    EXPECT_FALSE(has_object(old.conn(), k.absent_table)) << k.absent_table;
    EXPECT_FALSE(has_column(old.conn(), k.column.first, k.column.second)) << k.column.second;
    // The failed run must also have closed its transaction; otherwise the repair below would
    // become part of one that nobody commits.
    EXPECT_EQ(sqlite3_get_autocommit(old.conn().getHandle()), 1);
    // Nothing was left half-done, so a second run fails the same way and not on a leftover.
    EXPECT_EQ(failure_of_migrations(old.conn()), err);
    // With the obstacle gone the same step runs again from its beginning and the chain goes on to
    // the end, without any cleaning up by hand beyond removing the cause.
    old.conn().exec(k.repair);
    run_migrations(old.conn());
    EXPECT_EQ(current_schema_version(old.conn()), 42);
    EXPECT_TRUE(has_object(old.conn(), k.absent_table));
  }
}

TEST(Migrations, AddColumnIfMissingRunsItsStatementOnlyWhenTheColumnIsMissing) {
  Database mem = Database::open_in_memory();
  SQLite::Database& c = *mem.conn;
  c.exec("CREATE TABLE t (a TEXT)");
  // Would fail if it ran.
  add_column_if_missing(c, "t", "a", "ALTER TABLE t ADD COLUMN a TEXT");
  // The first call for b adds the column. The one after it would fail with a duplicate column if
  // its statement ran, so passing without an exception is the proof that it was skipped.
  add_column_if_missing(c, "t", "b", "ALTER TABLE t ADD COLUMN b INTEGER NOT NULL DEFAULT 7");
  EXPECT_TRUE(has_column(c, "t", "b"));
  add_column_if_missing(c, "t", "b", "ALTER TABLE t ADD COLUMN b INTEGER");
  // Names compare exactly: "A" is not "a".
  add_column_if_missing(c, "t", "A", "ALTER TABLE t ADD COLUMN c TEXT");
  // The statement adds c and not A, because SQLite itself ignores case in column names and would
  // refuse A beside a. That c exists shows that the statement ran.
  EXPECT_TRUE(has_column(c, "t", "c"));
  // A table that does not exist has no columns, so the column counts as missing; the statement
  // runs, and its error reaches the caller.
  EXPECT_THROW(add_column_if_missing(c, "nope", "x", "ALTER TABLE nope ADD COLUMN x TEXT"), SQLite::Exception);
}

// At start-up an older database file is copied aside before it is upgraded.
TEST(Migrations, StartUpBacksUpAnOlderDatabaseBeforeUpgrading) {
  TempDir dir;
  {
    // The inner block closes this connection before the application opens the same file. The terms
    // code 5 is the kind of value that version 21 rewrites, so the upgraded data can be told from
    // the old.
    Database db = Database::open((dir.path() / "plixa-erp.db").string());
    run_migrations_up_to(*db.conn, 20);
    db.conn->exec("INSERT INTO customers (id, customer_number, name, terms) VALUES ('c1', 'C-1', 'Acme', '5')");
  }
  App app(dir.path());
  EXPECT_EQ(current_schema_version(app.db()), 42);
  EXPECT_EQ(text_or_marker(app.db(), "SELECT terms FROM customers"), "1% 10 Net 30");
  // One self-contained file: no -wal or -shm beside it, before or after it is read; only the record of its
  // verification.
  std::vector<fs::path> backups;
  for (const auto& e : fs::directory_iterator(dir.path() / "backups"))
    if (e.path().extension() == ".db") backups.push_back(e.path());
  // ASSERT and not EXPECT, because the lines below read the first element, which would be out of
  // range if no backup had been found.
  ASSERT_EQ(backups.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this asks whether the name
  // begins with the prefix, which carries the version the file had.
  EXPECT_EQ(backups[0].filename().string().rfind("pre_upgrade_v20_", 0), 0u) << backups[0];
  EXPECT_EQ(backups[0].extension(), ".db");
  {
    // The copy still being at version 20 shows that it was taken before the upgrade. The block
    // closes it again before the folder is listed for the second time.
    SQLite::Database copy(backups[0].string(), SQLite::OPEN_READONLY);
    EXPECT_EQ(current_schema_version(copy), 20);
  }
  std::set<fs::path> beside;
  // The whole folder is listed this time, with no filter on the extension, so that any file left
  // beside the backup by making or reading it would make the sets differ.
  for (const auto& e : fs::directory_iterator(dir.path() / "backups")) beside.insert(e.path());
  EXPECT_EQ(beside, (std::set<fs::path>{backups[0], backups[0].string() + ".verified"}));
}

}  // namespace plixa::test
