// The CSV exports and the IIF export command, through the dispatcher on a real database file.
#include <gtest/gtest.h>

#include <SQLiteCpp/Statement.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

#include "core/util/clock.h"
#include "tests/support/test_support.h"

namespace plixa::test {

namespace {

using namespace std::chrono;

// Pins the time zone for one test.
class ScopedTz {
 public:
  explicit ScopedTz(const char* tz) {
    // The text is copied because the pointer from getenv may no longer be valid after setenv.
    if (const char* o = std::getenv("TZ")) old_ = o;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~ScopedTz() {
    // An unset TZ and an empty one are different settings, so the variable is removed again if it
    // was not there before.
    if (old_)
      setenv("TZ", old_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

// Runs the commands on a fixed day, noon UTC on 2026-12-14 in zone UTC0, which is why most
// expected file names carry 2026-12-14.
class Exports : public ::testing::Test {
 protected:
  // The zone is set before the app is built, because tz_ is declared first; the clock is pinned
  // after both.
  Exports() : tz_("UTC0") { set_clock_for_tests(sys_days{2026y / 12 / 14} + 12h); }
  // The pinned clock is cleared while app_ still exists; then app_ is destroyed, and last of all
  // tz_ restores the zone.
  ~Exports() override { set_clock_for_tests(std::nullopt); }

  void sql(const std::string& text) { app_.db().exec(text); }

  // Runs an export; checks the path it answers and returns the file's bytes.
  std::string exported(const std::string& command, const std::string& relative) {
    Json path = app_.ok(command);
    EXPECT_EQ(path, (app_.data_dir() / relative).string());
    return read_text(app_.data_dir() / relative);
  }

  ScopedTz tz_;
  App app_;
};

// One customer, vendor, part, BOM and one of each document, with the values the columns care about.
void insert_documents(SQLite::Database& db) {
  // Customer c2 and vendor v1 are inactive yet have documents, which must still be exported. BOM
  // b2 has two lines and b1 none; entry je2 has debits of 7.5 + 2.5 = 10 and je1 has no lines at
  // all.
  db.exec(R"sql(
INSERT INTO customers (id, customer_number, name, is_active) VALUES ('c1', 'C-1001', 'Acme, Inc.', 1);
INSERT INTO customers (id, customer_number, name, is_active) VALUES ('c2', 'C-1002', '-Gone Ltd', 0);
INSERT INTO vendors (id, vendor_code, name, is_active) VALUES ('v1', 'V-1001', 'Steel "Best" Co', 0);
INSERT INTO parts (id, part_number, uom) VALUES ('p1', 'P-1001', 'EA'), ('p2', 'P-1002', 'EA');
INSERT INTO sales_orders (id, order_number, customer_id, status, total, created_at) VALUES
  ('so1', 'SO-1001', 'c1', 'draft', 100, '2026-01-01 10:00:00'),
  ('so2', 'SO-1002', 'c2', 'confirmed', -12.5, '2026-01-02 10:00:00');
INSERT INTO invoices (id, invoice_number, customer_id, status, total, balance_due, due_date, created_at) VALUES
  ('i1', 'INV-1001', 'c1', 'void', 0.125, 0.375, NULL, '2026-02-01 10:00:00'),
  ('i2', 'INV-1002', 'c2', 'sent', 2.675, 2.675, '2026-03-01', '2026-02-02 10:00:00');
INSERT INTO native_purchase_orders (id, po_number, vendor_id, status, expected_date, subtotal, total, created_at)
  VALUES ('po1', 'PO-1001', 'v1', 'sent', NULL, 10, 10.8, '2026-03-01 09:00:00');
INSERT INTO boms (id, bom_number, output_part_id, qty_produced, total_cost, created_at) VALUES
  ('b1', 'BOM-1001', 'p1', 1, 10, '2026-01-01 00:00:00'),
  ('b2', '=BOM', 'p2', 2.5, 3.14159, '2026-01-02 00:00:00');
INSERT INTO bom_lines (id, bom_id, component_part_id, qty) VALUES ('bl1', 'b2', 'p1', 1), ('bl2', 'b2', 'p1', 2);
INSERT INTO work_orders (id, wo_number, bom_id, output_part_id, qty_to_produce, status, started_at, completed_at,
  created_at) VALUES
  ('w1', 'WO-1001', 'b1', 'p1', 2.5, 'draft', NULL, NULL, '2026-04-01 08:00:00'),
  ('w2', 'WO-1002', 'b2', 'p2', 1, 'complete', '2026-04-02 08:00:00', '2026-04-03 08:00:00', '2026-04-02 07:00:00');
INSERT INTO journal_entries (id, entry_number, entry_date, description, source_type) VALUES
  ('je1', 'JE-1001', '2026-05-01', 'Opening, cash', NULL),
  ('je2', 'JE-1002', '2026-05-02', '+adjust', 'invoice');
INSERT INTO journal_entry_lines (id, journal_entry_id, account_id, debit, credit, sort_order) VALUES
  ('l1', 'je2', 'acc-1010', 7.5, 0, 0), ('l2', 'je2', 'acc-1100', 2.5, 0, 1), ('l3', 'je2', 'acc-4100', 0, 10, 2);
)sql");
}

}  // namespace

// Runs the export twice on one day: first with no customers, then with five, of which the inactive
// c4 must be missing.
TEST_F(Exports, CustomersHoldTheActiveRowsByNameWithGuardedAndQuotedCells) {
  EXPECT_EQ(exported("export_customers_csv", "customers/customers_2026-12-14.csv"),
            "customer_number,name,email,phone,terms\n");

  sql(R"sql(
INSERT INTO customers (id, customer_number, name, email, phone, terms, is_active) VALUES
  ('c1', 'C-1001', 'Zeta "Z" Works', 'z@example.com', '+1 555 0100', 'Net 30', 1),
  ('c2', 'C-1002', '-Minus Co', NULL, NULL, NULL, 1),
  ('c3', 'C-1003', 'Alpha', '=HYPERLINK("http://x")', '555', 'Net, 15', 1),
  ('c4', 'C-1004', 'Asleep', NULL, NULL, NULL, 0),
  ('c5', 'C-1005', '=1,2', 'a@b', '@home', '|pipe', 1);
)sql");
  // The stored names sort byte by byte, so - comes before =, then Alpha, then Zeta; the guard tab
  // plays no part in the order. A cell that starts with -, =, @, | or + gets a tab, while a@b does
  // not. Quotes appear only round cells with a comma or a quote, and inner quotes are doubled.
  EXPECT_EQ(exported("export_customers_csv", "customers/customers_2026-12-14.csv"),
            "customer_number,name,email,phone,terms\n"
            "C-1002,\t-Minus Co,,,\n"
            "C-1005,\"\t=1,2\",a@b,\t@home,\t|pipe\n"
            "C-1003,Alpha,\"\t=HYPERLINK(\"\"http://x\"\")\",555,\"Net, 15\"\n"
            "C-1001,\"Zeta \"\"Z\"\" Works\",z@example.com,\t+1 555 0100,Net 30\n");
}

TEST_F(Exports, VendorsAndPartsRenderOptionalCellsAndNumbers) {
  sql(R"sql(
INSERT INTO vendors (id, vendor_code, name, email, phone, terms, is_active) VALUES
  ('v1', 'V-1001', 'Bolt Supply', NULL, '555-0101', NULL, 1),
  ('v2', 'V-1002', 'Old Vendor', NULL, NULL, NULL, 0);
INSERT INTO parts (id, part_number, description, category, uom, avg_cost, list_price, qoh, reorder_point, is_active)
VALUES
  ('p2', 'P-1002', NULL, NULL, 'EA', 0.125, 0.375, -0.001, 2.675, 1),
  ('p1', 'P-1001', 'Bracket, steel', '%promo', 'BOX', 12, -12.5, 1234567.891, 0, 1),
  ('p3', 'P-1003', 'Retired', NULL, 'EA', 1, 1, 1, 1, 0);
)sql");
  EXPECT_EQ(exported("export_vendors_csv", "vendors/vendors_2026-12-14.csv"),
            "vendor_code,name,email,phone,terms\n"
            "V-1001,Bolt Supply,,555-0101,\n");
  // 0.125 and 0.375 are exact in binary and, as ties, go to the even digit: 0.12 and 0.38. 2.675
  // is stored slightly below that value and gives 2.67, and -0.001 keeps its sign as -0.00. The
  // negative list price gets no guard tab, while the text %promo does.
  EXPECT_EQ(exported("export_parts_csv", "parts/parts_2026-12-14.csv"),
            "part_number,description,category,uom,avg_cost,list_price,qoh,reorder_point\n"
            "P-1001,\"Bracket, steel\",\t%promo,BOX,12.00,-12.50,1234567.89,0.00\n"
            "P-1002,,,EA,0.12,0.38,-0.00,2.67\n");
}

TEST_F(Exports, DocumentExportsWriteEveryRowNewestFirst) {
  insert_documents(app_.db());
  struct Case {
    const char* command;
    const char* file;
    const char* text;
  };
  // Each expected text has the later created_at or entry_date first, and a void invoice is
  // included. In these lists money has two decimals and quantities four, so 3.14159 becomes 3.14
  // and 2.5 becomes 2.5000; a NULL date is an empty cell.
  const Case cases[] = {
      {"export_sales_orders_csv", "sales_orders/sales_orders_2026-12-14.csv",
       "order_number,customer_name,status,total,created_at\n"
       "SO-1002,\t-Gone Ltd,confirmed,-12.50,2026-01-02 10:00:00\n"
       "SO-1001,\"Acme, Inc.\",draft,100.00,2026-01-01 10:00:00\n"},
      {"export_invoices_csv", "invoices/invoices_2026-12-14.csv",
       "invoice_number,customer_name,status,total,balance_due,due_date\n"
       "INV-1002,\t-Gone Ltd,sent,2.67,2.67,2026-03-01\n"
       "INV-1001,\"Acme, Inc.\",void,0.12,0.38,\n"},
      {"export_native_pos_csv", "purchase_orders/purchase_orders_2026-12-14.csv",
       "po_number,vendor_name,status,expected_date,subtotal,total,created_at\n"
       "PO-1001,\"Steel \"\"Best\"\" Co\",sent,,10.00,10.80,2026-03-01 09:00:00\n"},
      {"export_work_orders_csv", "work_orders/work_orders_2026-12-14.csv",
       "wo_number,bom_name,output_part_number,qty_to_produce,status,started_at,completed_at,created_at\n"
       "WO-1002,\t=BOM,P-1002,1.0000,complete,2026-04-02 08:00:00,2026-04-03 08:00:00,2026-04-02 07:00:00\n"
       "WO-1001,BOM-1001,P-1001,2.5000,draft,,,2026-04-01 08:00:00\n"},
      {"export_boms_csv", "boms/boms_2026-12-14.csv",
       "bom_number,output_part_number,qty_produced,total_cost,line_count,created_at\n"
       "\t=BOM,P-1002,2.5000,3.14,2,2026-01-02 00:00:00\n"
       "BOM-1001,P-1001,1.0000,10.00,0,2026-01-01 00:00:00\n"},
      {"export_journal_entries_csv", "accounting/journal_entries_2026-12-14.csv",
       "entry_number,entry_date,description,source_type,total_debits\n"
       "JE-1002,2026-05-02,\t+adjust,invoice,10.00\n"
       "JE-1001,2026-05-01,\"Opening, cash\",,0.00\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(exported(c.command, c.file), c.text) << c.command;
}

TEST_F(Exports, AnUnreadableRowIsAnErrorAndWritesNothing) {
  insert_documents(app_.db());
  struct Case {
    const char* command;
    const char* corrupt;
    const char* folder;
    const char* message;
  };
  // In the parts, BOM and journal cases the bad row comes second in the query's order, so a good
  // row has been read before the error. The indexes in the messages count from 0.
  const Case cases[] = {
      {"export_parts_csv", "UPDATE parts SET avg_cost = 'n/a' WHERE id = 'p2'", "parts",
       "Invalid column type Text at index: 4, name: avg_cost"},
      {"export_customers_csv", "UPDATE customers SET email = x'00ff' WHERE id = 'c1'", "customers",
       "Invalid column type Blob at index: 2, name: email"},
      // These two read all rows before writing; a bad row still stops them rather than being dropped.
      {"export_boms_csv", "UPDATE boms SET total_cost = 'lots' WHERE id = 'b1'", "boms",
       "Invalid column type Text at index: 3, name: total_cost"},
      {"export_journal_entries_csv", "UPDATE journal_entries SET description = x'00' WHERE id = 'je1'", "accounting",
       "Invalid column type Blob at index: 2, name: description"},
  };
  for (const auto& c : cases) {
    // Earlier damage stays in the database, but no later export in the list reads a column already
    // spoiled.
    sql(c.corrupt);
    EXPECT_EQ(app_.err(c.command), c.message) << c.command;
    // The folder itself must be missing too: it is made only when the finished text is written.
    EXPECT_FALSE(fs::exists(app_.data_dir() / c.folder)) << c.command;
  }
}

TEST_F(Exports, ARepeatOnTheSameDayReplacesTheFileAndAMissingFolderIsMadeAgain) {
  // is_active is left out, so this also relies on the table's default counting a customer as
  // active.
  sql("INSERT INTO customers (id, customer_number, name) VALUES ('c1', 'C-1001', 'First')");
  exported("export_customers_csv", "customers/customers_2026-12-14.csv");
  sql("UPDATE customers SET name = 'Second'");
  EXPECT_EQ(exported("export_customers_csv", "customers/customers_2026-12-14.csv"),
            "customer_number,name,email,phone,terms\nC-1001,Second,,,\n");
  // One entry means that the second export replaced the first and that no .partial- temporary file
  // stayed behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(app_.data_dir() / "customers"), fs::directory_iterator()), 1);

  fs::remove_all(app_.data_dir() / "customers");
  exported("export_customers_csv", "customers/customers_2026-12-14.csv");

  // A file where the folder should be: the file system's message, nothing written.
  write_text(app_.data_dir() / "vendors", "in the way");
  EXPECT_EQ(app_.err("export_vendors_csv"), "Not a directory");
  EXPECT_EQ(read_text(app_.data_dir() / "vendors"), "in the way");
}

TEST_F(Exports, TheFileIsNamedWithTheLocalDate) {
  // A POSIX zone string gives the offset to add to local time to reach UTC, so the minus sign puts
  // this zone east.
  ScopedTz ahead("XYZ-2");  // two hours ahead of UTC
  // 22:30 UTC is 00:30 on the 15th in this zone, so a name built from the UTC date would fail
  // here.
  set_clock_for_tests(sys_days{2026y / 12 / 14} + 22h + 30min);
  exported("export_vendors_csv", "vendors/vendors_2026-12-15.csv");
  exported("export_quickbooks_iif", "accounting/quorvalinde_quickbooks_2026-12-15.iif");
}

TEST_F(Exports, JournalEntriesPastFiveThousandAreAllWrittenNotCutSilently) {
  {
    SQLite::Transaction tx(app_.db());
    SQLite::Statement ins(app_.db(),
                          "INSERT INTO journal_entries (id, entry_number, entry_date, description) "
                          "VALUES (?1, ?2, date('2020-01-01', ?3), 'e')");
    // Entry i is dated i days after 2020-01-01, so the dates differ and JE-5000 is the first row
    // of the file, JE-0 the last.
    for (int i = 0; i < 5001; ++i) {
      ins.bind(1, "je" + std::to_string(i));
      ins.bind(2, "JE-" + std::to_string(i));
      ins.bind(3, "+" + std::to_string(i) + " days");
      ins.exec();
      // SQLite refuses to bind new values to a statement that has been stepped and not reset.
      ins.reset();
    }
    tx.commit();
  }
  std::string text = exported("export_journal_entries_csv", "accounting/journal_entries_2026-12-14.csv");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5002);  // the header and all 5001 entries
  EXPECT_NE(text.find("\nJE-5000,"), std::string::npos);        // the latest is in
  EXPECT_NE(text.find("\nJE-0,"), std::string::npos);           // and so is the oldest
}

TEST_F(Exports, TheIifExportSharesTheAccountingFolderUnderItsOwnName) {
  insert_documents(app_.db());
  exported("export_journal_entries_csv", "accounting/journal_entries_2026-12-14.csv");
  std::string iif = exported("export_quickbooks_iif", "accounting/quorvalinde_quickbooks_2026-12-14.iif");
  EXPECT_EQ(iif.rfind("!ACCNT\tNAME\tACCNTTYPE\tDESC\n", 0), 0u);
  // This is je2's debit of 7.5 on acc-1010: the date is written with slashes, the amount with two
  // decimals, and +adjust has no guard tab, unlike in the CSV export.
  EXPECT_NE(iif.find("TRNS\tGENERAL JOURNAL\t2026/05/02\t1010 Cash\t\t7.50\t+adjust\n"), std::string::npos);
  EXPECT_TRUE(fs::exists(app_.data_dir() / "accounting" / "journal_entries_2026-12-14.csv"));

  // A build that fails writes no file.
  fs::remove_all(app_.data_dir() / "accounting");
  // Only the credit of one line is spoiled. The folder was removed first so that the last check
  // shows the failed build did not make it again.
  sql("UPDATE journal_entry_lines SET credit = 'ten' WHERE id = 'l3'");
  EXPECT_EQ(app_.err("export_quickbooks_iif"), "Invalid column type Text at index: 2, name: credit");
  EXPECT_FALSE(fs::exists(app_.data_dir() / "accounting"));
}

}  // namespace plixa::test
