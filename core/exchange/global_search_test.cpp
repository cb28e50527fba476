// Global search through the dispatcher: the six groups in their order, what each matches and shows, and the limits
// per group and in all.
#include <gtest/gtest.h>

#include "core/util/json.h"
#include "tests/support/test_support.h"

namespace plixa::test {
namespace {

// Each hit as "entity_type|title|subtitle|badge" ("-" for no badge), one a line.
std::string hits(App& app, const std::string& query, const Json& limit = nullptr) {
  Json args{{"query", query}};
  // A null limit is left out of the arguments, so the command falls back to its own default; a
  // limit of 0 is still sent.
  if (!limit.is_null()) args["limit"] = limit;
  std::string out;
  for (const Json& h : app.ok("global_search", args))
    out += h["entity_type"].get<std::string>() + "|" + h["title"].get<std::string>() + "|" +
           h["subtitle"].get<std::string>() + "|" + (h["badge"].is_null() ? "-" : h["badge"].get<std::string>()) + "\n";
  return out;
}

// Googletest builds a new fixture object for each test, so each one starts with its own App and
// exactly the rows below; what one test inserts never reaches another.
class GlobalSearch : public ::testing::Test {
 protected:
  App app;
  void SetUp() override {
    // The rows come in contrasting pairs: c1 and c3 both carry the searched name, but only c1 is
    // active; s2 has the word only in its notes and must be found, while i2 has it only in its
    // notes and must not be.
    app.db().exec(R"sql(
INSERT INTO customers (id, customer_number, name, email, phone, is_active) VALUES
  ('c1', 'C-1001', 'ACME Tools', 'buyer@example.test', '555-0100', 1),
  ('c2', 'C-1002', 'Beta Works', NULL, NULL, 1),
  ('c3', 'C-1003', 'Acme Old', NULL, NULL, 0),
  ('c4', 'C-1004', 'Élan Design', NULL, NULL, 1);
INSERT INTO vendors (id, vendor_code, name, email, phone, is_active) VALUES
  ('v1', 'V-1001', 'Acme Supply', NULL, '555-0199', 1), ('v2', 'V-1002', 'Acme Gone', NULL, NULL, 0);
INSERT INTO parts (id, part_number, description, barcode, is_active) VALUES
  ('p1', 'P-100', 'acme widget', NULL, 1), ('p2', 'P-200', NULL, '0123456789', 1),
  ('p3', 'P-300', 'acme retired', NULL, 0);
INSERT INTO sales_orders (id, order_number, customer_id, status, notes, created_at) VALUES
  ('s1', 'SO-1001', 'c1', 'draft', NULL, '2030-01-01 10:00:00'),
  ('s2', 'SO-1002', 'c2', 'cancelled', 'rush, acme bracket', '2030-01-02 10:00:00'),
  ('s3', 'SO-1003', 'c2', 'confirmed', NULL, '2030-01-03 10:00:00');
INSERT INTO invoices (id, invoice_number, customer_id, status, notes, created_at) VALUES
  ('i1', 'INV-1001', 'c1', 'void', NULL, '2030-01-01 10:00:00'),
  ('i2', 'INV-1002', 'c2', 'sent', 'acme in the notes only', '2030-01-02 10:00:00');
INSERT INTO native_purchase_orders (id, po_number, vendor_id, status, notes, created_at) VALUES
  ('n1', 'PO-1001', 'v1', 'cancelled', NULL, '2030-01-01 10:00:00'),
  ('n2', 'PO-1002', 'v2', 'draft', 'acme note', '2030-01-02 10:00:00');
)sql");
  }
};

// The spaces around the query show that it is trimmed before matching. Within the documents the
// newest comes first, so SO-1002 of 2 January stands before SO-1001 of 1 January.
TEST_F(GlobalSearch, FindsEachGroupInOrderWithItsTitleSubtitleAndBadge) {
  // Case does not matter for ASCII letters; inactive records never come back; documents of every status do, found
  // by their party's name (a vendor's too, inactive or not) and sales orders also by their notes.
  EXPECT_EQ(hits(app, "  acme "),
            "customers|ACME Tools|C-1001|-\n"
            "vendors|Acme Supply|V-1001|-\n"
            "parts|P-100|acme widget|-\n"
            "sales_orders|SO-1002|Beta Works|cancelled\n"
            "sales_orders|SO-1001|ACME Tools|draft\n"
            "invoices|INV-1001|ACME Tools|void\n"
            "purchasing|PO-1002|Acme Gone|draft\n"
            "purchasing|PO-1001|Acme Supply|cancelled\n");
  // The dumped text is compared, not the parsed object, so this also fixes the order of the keys
  // and that a missing badge is sent as null, not left out.
  Json first = app.ok("global_search", {{"query", "acme"}})[0];
  EXPECT_EQ(dump_json(first),
            R"({"id":"c1","entity_type":"customers","title":"ACME Tools","subtitle":"C-1001","badge":null})");
}

TEST_F(GlobalSearch, MatchesTheOtherColumnsAndWildcards) {
  struct Case {
    const char* query;
    const char* found;
  };
  // Each query meets a column that the title alone would not explain: "555-01" is part of both
  // 555-0100 (c1) and 555-0199 (v1), so one query gives hits in two groups.
  const Case cases[] = {
      {"buyer@example", "customers|ACME Tools|C-1001|-\n"},                         // e-mail
      {"555-01", "customers|ACME Tools|C-1001|-\nvendors|Acme Supply|V-1001|-\n"},  // phones
      {"456789", "parts|P-200||-\n"},                                               // barcode; no description
      {"SO-1003", "sales_orders|SO-1003|Beta Works|confirmed\n"},
      {"élan", ""},  // letters outside ASCII match only in their own case
      {"Élan", "customers|Élan Design|C-1004|-\n"},
      {"   ", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(hits(app, c.query), c.found) << c.query;
  // "%" and "_" keep their pattern meaning: everything of every group.
  EXPECT_EQ(hits(app, "%"), hits(app, "_"));
  // The sum follows the group order and counts active customers, vendors and parts but every
  // document: 3 + 1 + 2 + 3 + 2 + 2 = 13. No group has more than five rows, so the cut per group
  // does not show here.
  EXPECT_EQ(app.ok("global_search", {{"query", "%"}}).size(), 3u + 1u + 2u + 3u + 2u + 2u);
}

// Twenty rows are added to each group, more than the cut of every case but the last. No row of the
// fixture contains a "z", so the counts come from the added rows alone; the documents match by
// their own numbers, since their party is c1 or v1.
TEST_F(GlobalSearch, EachGroupTakesTheLargerOfFiveAndASixthOfTheLimit) {
  SQLite::Database& db = app.db();
  // Starting at 100 keeps each number at three digits, so sorting the names as text gives the same
  // order as counting.
  for (int i = 0; i < 20; ++i) {
    std::string n = std::to_string(100 + i);
    db.exec("INSERT INTO customers (id, customer_number, name) VALUES ('xc" + n + "', 'XC-" + n + "', 'Zed " + n +
            "')");
    db.exec("INSERT INTO vendors (id, vendor_code, name) VALUES ('xv" + n + "', 'XV-" + n + "', 'Zed " + n + "')");
    db.exec("INSERT INTO parts (id, part_number, description) VALUES ('xp" + n + "', 'XP-" + n + "', 'Zed')");
    db.exec("INSERT INTO sales_orders (id, order_number, customer_id) VALUES ('xs" + n + "', 'ZSO-" + n + "', 'c1')");
    db.exec("INSERT INTO invoices (id, invoice_number, customer_id) VALUES ('xi" + n + "', 'ZINV-" + n + "', 'c1')");
    db.exec("INSERT INTO native_purchase_orders (id, po_number, vendor_id) VALUES ('xn" + n + "', 'ZPO-" + n +
            "', 'v1')");
  }
  struct Case {
    Json limit;
    const char* groups;  // the count of hits of each group, in group order
  };
  // With 12, a sixth is 2, so each group may give 5, and the whole list ends after 5 + 5 + 2. With
  // 35 the division gives 5, with 36 it gives 6, and with 100 it gives 16, or 96 hits in all. With
  // 1000 the cut of 166 is above the 20 rows there are.
  const Case cases[] = {
      {nullptr, "5 5 5 5 5 5"},
      {0, ""},
      {12, "5 5 2"},
      {35, "5 5 5 5 5 5"},
      {36, "6 6 6 6 6 6"},
      {100, "16 16 16 16 16 16"},
      {1000, "20 20 20 20 20 20"},
  };
  for (const Case& c : cases) {
    Json args{{"query", "z"}};
    if (!c.limit.is_null()) args["limit"] = c.limit;
    std::string got, last;
    int run = 0;
    for (const Json& h : app.ok("global_search", args)) {
      // A change of type closes the running count. A group that came back later in the list would
      // add a further number, so the comparison also fails when groups are mixed.
      if (h["entity_type"] != last && !last.empty()) got += std::to_string(run) + " ", run = 0;
      last = h["entity_type"].get<std::string>();
      ++run;
    }
    // The last group has no following change of type to close it. With no hits at all the text
    // stays empty, as the case of limit 0 expects.
    if (run) got += std::to_string(run);
    EXPECT_EQ(got, c.groups) << c.limit.dump();
  }
  // Customers by name, parts by number, documents newest first (ties by creation time in any order).
  Json six = app.ok("global_search", {{"query", "zed 1"}, {"limit", 36}});
  // All twenty customers match "zed 1", and 36 / 6 lets six through, so places 0 to 5 hold Zed 100
  // to Zed 105.
  EXPECT_EQ(six[0]["title"], "Zed 100");
  EXPECT_EQ(six[5]["title"], "Zed 105");

  const std::string head = "invalid args `limit` for command `global_search`: ";
  // A negative or fractional limit is refused with an error, not clamped or rounded.
  EXPECT_EQ(app.err("global_search", {{"query", "z"}, {"limit", -1}}),
            head + "invalid value: integer `-1`, expected usize");
  EXPECT_EQ(app.err("global_search", {{"query", "z"}, {"limit", 2.5}}),
            head + "invalid type: floating point `2.5`, expected usize");
  EXPECT_EQ(app.err("global_search", {{"limit", 5}}),
            "invalid args `query` for command `global_search`: command global_search missing required key query");
}

}  // namespace
}  // namespace plixa::test
