// The part list (search, paging, inactive parts, the preferred vendor's name), where a part is used on
// documents, and the fill of missing preferred vendors from the purchase orders.
#include <SQLiteCpp/Statement.h>

#include "core/master_data/master_data_fixture.h"
#include "tests/support/query_rows.h"

namespace plixa::test {
namespace {

// Parts, vendors, customers and documents written directly, as the document subsystems would.
class PartLists : public ::testing::Test {
 protected:
  // Keys missing from `more` leave their parameter unbound, which SQLite stores as NULL. Columns
  // not named in the INSERT get the table's defaults, and a part is active unless told otherwise.
  void part(const std::string& id, const std::string& number, Json more = Json::object()) {
    SQLite::Statement st(app.db(),
                         "INSERT INTO parts (id, part_number, description, category, barcode, is_active, "
                         "preferred_vendor_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    st.bind(1, id);
    st.bind(2, number);
    if (more.contains("description")) st.bind(3, more["description"].get<std::string>());
    if (more.contains("category")) st.bind(4, more["category"].get<std::string>());
    if (more.contains("barcode")) st.bind(5, more["barcode"].get<std::string>());
    st.bind(6, more.value("active", true) ? 1 : 0);
    if (more.contains("vendor")) st.bind(7, more["vendor"].get<std::string>());
    st.exec();
  }
  // Puts a space after each number, the last included, so the expected strings end in a space and
  // an empty list gives an empty string.
  std::string numbers(const Json& list) {
    std::string out;
    for (const auto& p : list) out += p["part_number"].get<std::string>() + " ";
    return out;
  }
  Json list(Json args = Json::object()) { return app.ok("list_parts", args); }

  // GoogleTest makes a new fixture object for each test, so the tests do not share this app.
  App app;
};

// Four parts cover the cases: one with a vendor, one with category and barcode, one inactive, and
// one whose vendor is removed again.
TEST_F(PartLists, ListSearchesPagesAndNamesThePreferredVendor) {
  // The vendor is inactive on purpose: its name must still show on the part that prefers it.
  app.db().exec("INSERT INTO vendors (id, vendor_code, name, is_active) VALUES ('v1', 'V-1', 'Old Steel', 0);");
  part("a", "P-1001", {{"description", "Hex bolt"}, {"vendor", "v1"}});
  part("b", "P-10000", {{"category", "Fasteners"}, {"barcode", "4006381333931"}});
  part("c", "P-1002", {{"description", "50% off_cut"}, {"active", false}});
  part("d", "P-0999", {{"description", "Washer  wide"}, {"vendor", "v1"}});
  app.db().exec("UPDATE parts SET preferred_vendor_id = NULL WHERE id = 'd'");

  Json all = list();
  EXPECT_EQ(numbers(all), "P-0999 P-10000 P-1001 ");  // text order, active only
  // The unit EA and the zero amounts were not set by the helper and come from the table's
  // defaults. The category and barcode appear as null keys.
  EXPECT_EQ(all[2].dump(),
            R"({"id":"a","part_number":"P-1001","description":"Hex bolt","category":null,"uom":"EA","avg_cost":0.0,)"
            R"("list_price":0.0,"qoh":0.0,"reorder_point":0.0,"preferred_vendor_id":"v1",)"
            R"("preferred_vendor_name":"Old Steel","barcode":null,"is_active":true})");
  EXPECT_EQ(numbers(list({{"includeInactive", true}})), "P-0999 P-10000 P-1001 P-1002 ");
  // P-1002 sorts last and is the only inactive part, so the flag is read from index 3.
  EXPECT_EQ(list({{"includeInactive", true}})[3]["is_active"], false);

  struct Case {
    std::string search;
    std::string expected;
  } cases[] = {
      {"", "P-0999 P-10000 P-1001 "},
      {"HEX", "P-1001 "},             // ASCII letters without regard to case
      {"fasten", "P-10000 "},         // category
      {"333931", "P-10000 "},         // barcode
      {" ", "P-0999 P-1001 "},        // not trimmed: only texts with a space
      {"Old Steel", ""},              // the vendor's name is not searched
      {"P-100_", "P-10000 P-1001 "},  // "_" is a wildcard
  };
  for (const auto& c : cases) EXPECT_EQ(numbers(list({{"search", c.search}})), c.expected) << "'" << c.search << "'";
  // The wildcard search matches every part, and the inactive one comes back only because it was
  // asked for.
  EXPECT_EQ(numbers(list({{"search", "%"}, {"includeInactive", true}})), "P-0999 P-10000 P-1001 P-1002 ");

  // Paging in SQL, with and without a search; a negative limit returns the rest.
  EXPECT_EQ(numbers(list({{"limit", 1}, {"offset", 1}})), "P-10000 ");
  // The offset counts within the matches: P-1 finds P-10000 and P-1001 among the active parts, and
  // skipping one leaves P-1001.
  EXPECT_EQ(numbers(list({{"search", "P-1"}, {"limit", 1}, {"offset", 1}})), "P-1001 ");
  // Three active parts less the two skipped leave one; the limit of -1 puts no bound on the rest.
  EXPECT_EQ(numbers(list({{"limit", -1}, {"offset", 2}})), "P-1001 ");
  // A limit of 0 is taken literally and does not fall back to the default.
  EXPECT_EQ(numbers(list({{"limit", 0}})), "");
  EXPECT_EQ(app.err("list_parts", {{"offset", 1.5}}),
            "invalid args `offset` for command `list_parts`: invalid type: floating point `1.5`, expected i64");
  EXPECT_EQ(
      app.err("list_parts", {{"includeInactive", "yes"}}),
      "invalid args `includeInactive` for command `list_parts`: invalid type: string \"yes\", expected a boolean");

  // At most 200 by default; a row that cannot be read is left out.
  app.db().exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 250) "
      "INSERT INTO parts (id, part_number) SELECT 'bulk' || i, printf('Q-%04d', i) FROM n");
  // The 250 new parts and the three active ones make 253, so the default limit cuts the list.
  EXPECT_EQ(list().size(), 200u);
  // The text cannot be read as a number, so P-1001 drops out while the other two stay. Searching
  // for P- keeps the bulk parts, numbered with Q-, out of the result.
  app.db().exec("UPDATE parts SET qoh = 'lots' WHERE id = 'a'");
  EXPECT_EQ(numbers(list({{"search", "P-"}})), "P-0999 P-10000 ");
}

// Builds one part's use on two sales orders, a draft purchase order and 60 invoices, with a line
// of another part mixed in that must not show up.
TEST_F(PartLists, WhereUsedListsEveryLineOfTheNewestDocuments) {
  app.db().exec(
      "INSERT INTO customers (id, customer_number, name) VALUES ('c1', 'C-1', 'Acme'), ('c2', 'C-2', 'Gone');"
      "INSERT INTO vendors (id, vendor_code, name) VALUES ('v1', 'V-1', 'Steel Co');");
  part("p", "P-1");
  part("other", "P-2");
  app.db().exec(
      "INSERT INTO sales_orders (id, order_number, customer_id, status, created_at) VALUES "
      "  ('so1', 'SO-1', 'c1', 'cancelled', '2030-01-01 10:00:00'), ('so2', 'SO-2', 'c2', 'open', '2030-02-01 "
      "10:00:00');"
      "INSERT INTO sales_order_lines (id, sales_order_id, part_id, qty, unit_price, line_total) VALUES "
      "  ('l1', 'so1', 'p', 2, 3, 6), ('l2', 'so1', 'p', 1, 3, 3), ('l3', 'so2', 'p', 5, 1.5, 7.5),"
      "  ('l4', 'so2', 'other', 9, 9, 81);"
      "INSERT INTO native_purchase_orders (id, po_number, vendor_id, status) VALUES ('po1', 'PO-1', 'v1', 'draft');"
      "INSERT INTO native_po_lines (id, po_id, part_id, qty_ordered, qty_received, unit_cost, purchase_uom) VALUES "
      "  ('pl1', 'po1', 'p', 4, 1, 12.5, 'BOX');");
  // The customer row of SO-2 goes away; its name becomes "".
  app.db().exec("PRAGMA foreign_keys = OFF; DELETE FROM customers WHERE id = 'c2'; PRAGMA foreign_keys = ON;");
  // 60 invoices of one line each, the newest last.
  app.db().exec(
      "INSERT INTO customers (id, customer_number, name) VALUES ('c3', 'C-3', 'Bolt Buyers');"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60) "
      "INSERT INTO invoices (id, invoice_number, customer_id, status, created_at) "
      "SELECT 'inv' || i, printf('INV-%02d', i), 'c3', 'void', printf('2030-03-01 10:%02d:00', i - 1) FROM n;"
      "INSERT INTO invoice_lines (id, invoice_id, part_id, qty, unit_price, line_total) "
      "SELECT 'il' || substr(id, 4), id, 'p', 1, 2, 2 FROM invoices;");

  Json used = app.ok("get_part_where_used", {{"partId", "p"}});
  // Two lines on SO-1 and one on SO-2: each line counts by itself, and the line for the other part
  // is left out.
  ASSERT_EQ(used["sales_orders"].size(), 3u);
  // SO-2 comes first because it was created a month after SO-1. Its customer row is gone, yet the
  // order is still listed with an empty name.
  EXPECT_EQ(used["sales_orders"][0].dump(),
            R"({"order_id":"so2","order_number":"SO-2","customer_name":"","qty":5.0,"unit_price":1.5,)"
            R"("line_total":7.5,"status":"open"})");
  // SO-1 is cancelled and still appears, once for each of its two lines.
  EXPECT_EQ(used["sales_orders"][1]["order_number"], "SO-1");
  EXPECT_EQ(used["sales_orders"][2]["order_number"], "SO-1");
  // Quantities and cost are those of the line in its purchase unit, here BOX, and the draft order
  // is listed like any other.
  EXPECT_EQ(used["purchase_orders"].dump(),
            R"([{"purchase_uom":"BOX","po_id":"po1","po_number":"PO-1","vendor_name":"Steel Co","qty_ordered":4.0,)"
            R"("qty_received":1.0,"unit_cost":12.5,"status":"draft"}])");
  // The invoices were created one minute apart, from 10:00 to 10:59, so their order is fixed and
  // the limit drops the ten oldest.
  ASSERT_EQ(used["invoices"].size(), 50u);
  EXPECT_EQ(used["invoices"][0].dump(),
            R"({"invoice_id":"inv60","invoice_number":"INV-60","customer_name":"Bolt Buyers","qty":1.0,)"
            R"("unit_price":2.0,"line_total":2.0})");
  // Counting down from INV-60 at index 0, index 49 is 60 - 49 = 11.
  EXPECT_EQ(used["invoices"][49]["invoice_number"], "INV-11");

  Json none = app.ok("get_part_where_used", {{"partId", "nobody"}});
  EXPECT_EQ(none.dump(), R"({"sales_orders":[],"purchase_orders":[],"invoices":[]})");
  // Leaving the part id out is an argument error, unlike an unknown id, which gives empty lists.
  EXPECT_EQ(app.err("get_part_where_used", Json::object()),
            "invalid args `partId` for command `get_part_where_used`: command get_part_where_used missing required "
            "key partId");

  // A failing statement is an error, not a short answer.
  app.db().exec("ALTER TABLE invoice_lines RENAME TO invoice_lines_gone");
  // The sales and purchase queries still succeed at this point and only the invoice query fails,
  // yet the caller gets the error and none of the lines already read.
  EXPECT_EQ(app.err("get_part_where_used", {{"partId", "p"}}), "no such table: invoice_lines");
}

// The four parts stand for a contested choice, a vendor already set, an inactive part, and a part
// with no purchase lines.
TEST_F(PartLists, BackfillTakesTheVendorWithTheMostLines) {
  // The vendor that should win for part p is inactive, which shows that activity plays no role in
  // the choice.
  app.db().exec(
      "INSERT INTO vendors (id, vendor_code, name, is_active) VALUES ('va', 'V-A', 'A', 0), ('vb', 'V-B', 'B', 1);");
  part("p", "P-1");
  part("kept", "P-2", {{"vendor", "vb"}});
  part("idle", "P-3", {{"active", false}});
  part("none", "P-4");
  // Part p has three lines on one order of va and one line on each of two orders of vb. Counting
  // lines gives va 3 to 2, while counting orders would give vb 2 to 1. The order of va is
  // cancelled and its lines count all the same.
  app.db().exec(
      "INSERT INTO native_purchase_orders (id, po_number, vendor_id, status) VALUES "
      "  ('a1', 'PO-1', 'va', 'cancelled'), ('b1', 'PO-2', 'vb', 'received'), ('b2', 'PO-3', 'vb', 'sent');"
      "INSERT INTO native_po_lines (id, po_id, part_id) VALUES "
      "  ('1', 'a1', 'p'), ('2', 'a1', 'p'), ('3', 'a1', 'p'), ('4', 'b1', 'p'), ('5', 'b2', 'p'),"
      "  ('6', 'a1', 'kept'), ('7', 'b1', 'idle');");
  // The result is the number of parts filled: p and idle.
  EXPECT_EQ(app.ok("backfill_preferred_vendors"), 2);
  // The part kept retains vb although its only purchase line is from va, the inactive part idle is
  // filled as well, and none stays NULL because it has no line to go by.
  EXPECT_EQ(query_rows(app.db(), "SELECT id, preferred_vendor_id FROM parts ORDER BY id"),
            "idle|vb|\nkept|vb|\nnone|<null>|\np|va|\n");
  // A second run finds nothing to fill: the part still without a vendor has no purchase lines and
  // is not counted.
  EXPECT_EQ(app.ok("backfill_preferred_vendors"), 0);
}

}  // namespace
}  // namespace plixa::test
