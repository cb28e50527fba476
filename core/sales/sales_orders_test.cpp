// Sales orders through the dispatcher: totals and tax rounding (shared with quotes), the tax rate a new document
// takes, lines and their recomputation, statuses, lists, details, and nothing left behind by a refused write.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "core/sales/sales_fixture.h"

namespace plixa::test {

namespace {

// The field names in the order the reply holds them, so the comparisons below fail on a reordered
// reply as well as on a missing or extra field.
std::vector<std::string> keys(const Json& object) {
  std::vector<std::string> out;
  for (auto it = object.begin(); it != object.end(); ++it) out.push_back(it.key());
  return out;
}

}  // namespace

// The rates and amounts are picked so that the tax lands on or near half a cent: 0.5 × -0.01 =
// -0.005 goes to -0.01, away from zero, and 0.0825 × 15 = 1.2375 goes to 1.24.
TEST(SalesDocuments, TotalsRoundTheTaxHalfAwayFromZeroAndStoreCents) {
  struct Case {
    const char* rate;
    Json lines;
    double subtotal, tax, total;
  } cases[] = {
      {"tr-825", {line(1, 100)}, 100, 8.25, 108.25},
      {"tr-0625", {line(1, 0.40)}, 0.40, 0.03, 0.43},  // 2.5 cents rounds up, not to an even 0.02
      {"tr-half", {line(1, 0.01)}, 0.01, 0.01, 0.02},
      {"tr-half", {line(1, -0.01)}, -0.01, -0.01, -0.02},
      {"tr-10", {line(1, 0.25)}, 0.25, 0.03, 0.28},
      {"tr-10", {line(3, 0.1)}, 0.3, 0.03, 0.33},  // 3 × 0.1 is stored as 0.3, not 0.30000000000000004
      {"tr-825", {line(2, 10), line(1, -5)}, 15, 1.24, 16.24},
      {"tr-off", {line(1, 100)}, 100, 0, 100},  // a deactivated rate taxes nothing
  };
  App app;
  SalesBook b(app);
  // Quotes and orders run the same cases, so a change to the totals rule for just one of them
  // fails here.
  for (const char* doc : {"sales_order", "quote"}) {
    for (const Case& c : cases) {
      const bool order = std::string(doc) == "sales_order";
      Json extra{{"tax_rate_id", c.rate}};
      std::string id = order ? b.order("c-plain", c.lines, extra) : b.quote("c-plain", c.lines, extra);
      Json d = app.ok(order ? "get_sales_order_detail" : "get_quote_detail", {{"id", id}});
      SCOPED_TRACE(std::string(doc) + " " + c.rate + " " + c.lines.dump());
      // Exact comparison is meant: an amount taken to cents must be the very double that the
      // literal gives, with no trailing error.
      EXPECT_EQ(d["subtotal"].get<double>(), c.subtotal);
      EXPECT_EQ(d["tax"].get<double>(), c.tax);
      EXPECT_EQ(d["total"].get<double>(), c.total);
      double lines_sum = 0;
      for (const Json& l : d["lines"]) lines_sum += l["line_total"].get<double>();
      // Adding the lines up here can bring in a last-digit error of its own, so this comparison
      // allows for it.
      EXPECT_DOUBLE_EQ(lines_sum, c.subtotal);
    }
  }
  // Only the 3 × 0.1 case has a quantity of 3, and the quote's copy of it is in quote_lines, so
  // one row comes back. It shows that the line's own amount is rounded, not just the subtotal.
  EXPECT_EQ(b.rows("SELECT line_total FROM sales_order_lines WHERE qty = 3"), "0.3|\n");
}

TEST(SalesDocuments, ANewDocumentTakesTheChosenRateTheCustomersDefaultOrExplicitlyNone) {
  struct Case {
    const char* customer;
    Json extra;  // the tax_rate_id sent, if any
    // The text that query_rows gives for the stored id, where "<null>" stands for NULL.
    const char* stored;
    double tax;
  } cases[] = {
      {"c-taxed", Json::object(), "tr-825", 8.25},               // not sent: the customer's default
      {"c-taxed", {{"tax_rate_id", nullptr}}, "<null>", 0},      // "No tax" on the page
      {"c-taxed", {{"tax_rate_id", "tr-half"}}, "tr-half", 50},  // chosen
      {"c-plain", Json::object(), "<null>", 0},                  // no default
      {"c-plain", {{"tax_rate_id", "tr-off"}}, "tr-off", 0},     // kept, taxes nothing
  };
  App app;
  SalesBook b(app);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.customer) + " " + c.extra.dump());
    std::string so = b.order(c.customer, {line(1, 100)}, c.extra);
    std::string q = b.quote(c.customer, {line(1, 100)}, c.extra);
    // Both sides cut the tax to a whole number, 8.25 to 8, which is enough to tell the rates
    // apart; the cents are checked in the totals test above.
    const std::string expected = std::string(c.stored) + "|" + std::to_string(static_cast<int>(c.tax)) + "|\n";
    EXPECT_EQ(b.rows("SELECT tax_rate_id, CAST(tax AS INTEGER) FROM sales_orders WHERE id = '" + so + "'"), expected);
    EXPECT_EQ(b.rows("SELECT tax_rate_id, CAST(tax AS INTEGER) FROM quotes WHERE id = '" + q + "'"), expected);
  }
}

TEST(SalesOrders, CreationRepliesTheNumberAndTheDetailShowsHeaderAndLinesInOrder) {
  App app;
  SalesBook b(app);
  // Called directly because the fixture's order() hands back only the id, and the whole reply is
  // checked here.
  Json empty = app.ok("create_sales_order", {{"input", {{"customer_id", "c-plain"}, {"lines", Json::array()}}}});
  EXPECT_EQ(keys(empty), (std::vector<std::string>{"id", "order_number"}));
  EXPECT_EQ(empty["order_number"], "SO-1001");
  EXPECT_EQ(b.rows("SELECT status, subtotal, tax, total FROM sales_orders"), "draft|0.0|0.0|0.0|\n");

  // Four ways to describe a line: the part's text, a given empty text, no part at all, and a part
  // that has no description itself.
  std::string id = b.order("c-taxed",
                           {line(2, 5, {{"part_id", "p1"}}), line(1, 3, {{"part_id", "p1"}, {"description", ""}}),
                            line(1, 1), line(1, 2, {{"part_id", "p2"}})},
                           {{"notes", "rush"}});
  Json d = app.ok("get_sales_order_detail", {{"id", id}});
  // The two invoice fields are in the reply even though this order has no invoice.
  EXPECT_EQ(keys(d), (std::vector<std::string>{"id", "order_number", "customer_id", "customer_name", "status",
                                               "subtotal", "tax", "total", "notes", "created_at", "lines",
                                               "customer_terms", "invoice_id", "invoice_number"}));
  EXPECT_EQ(d["order_number"], "SO-1002");
  EXPECT_EQ(d["customer_name"], "BETA WORKS");
  EXPECT_EQ(d["notes"], "rush");
  ASSERT_EQ(d["lines"].size(), 4u);
  EXPECT_EQ(keys(d["lines"][0]), (std::vector<std::string>{"id", "part_id", "part_number", "description", "qty",
                                                           "unit_price", "line_total", "qty_shipped"}));
  // The part's description where the line brings none; a given empty text stays; no part, no number.
  EXPECT_EQ(d["lines"][0]["description"], "Widget");
  EXPECT_EQ(d["lines"][0]["part_number"], "P-100");
  EXPECT_EQ(d["lines"][1]["description"], "");
  EXPECT_TRUE(d["lines"][2]["part_id"].is_null());
  EXPECT_TRUE(d["lines"][2]["part_number"].is_null());
  EXPECT_TRUE(d["lines"][2]["description"].is_null());
  EXPECT_TRUE(d["lines"][3]["description"].is_null());
  // Positions follow the input order from 0, and each amount is quantity times price, as in 2 × 5
  // = 10 for the first line.
  EXPECT_EQ(b.rows("SELECT sort_order, line_total FROM sales_order_lines WHERE sales_order_id = '" + id +
                   "' ORDER BY sort_order"),
            "0|10.0|\n1|3.0|\n2|1.0|\n3|2.0|\n");
  // The reply writes whole numbers as floats.
  EXPECT_NE(d.dump().find("\"qty\":2.0"), std::string::npos);

  EXPECT_EQ(app.err("get_sales_order_detail", {{"id", "nope"}}), "Query returned no rows");
}

TEST(SalesOrders, ARefusedCreationLeavesNoHeaderNoLinesAndGivesItsNumberBack) {
  App app;
  SalesBook b(app);
  // The first case fails on its second line, when the header and one line are already written, so
  // it needs a real rollback. The other two name a customer or a rate that the header's foreign
  // keys refuse.
  struct Case {
    Json input;
  } cases[] = {
      {{{"customer_id", "c-plain"}, {"lines", {line(1, 1), line(1, 1, {{"part_id", "no-such-part"}})}}}},
      {{{"customer_id", "no-such-customer"}, {"lines", {line(1, 1)}}}},
      {{{"customer_id", "c-plain"}, {"tax_rate_id", "no-such-rate"}, {"lines", {line(1, 1)}}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(app.err("create_sales_order", {{"input", c.input}}), "FOREIGN KEY constraint failed") << c.input;
    EXPECT_EQ(app.err("create_quote", {{"input", c.input}}), "FOREIGN KEY constraint failed") << c.input;
  }
  // An amount beyond what a number holds is refused, not stored as infinity.
  Json huge{{"customer_id", "c-plain"}, {"lines", {line(1, 1), line(1e308, 1e308)}}};
  // 1e308 × 1e308 is far above the largest double, about 1.8e308, so the product is infinite. The
  // good line before it must not be kept either.
  EXPECT_EQ(app.err("create_sales_order", {{"input", huge}}), "Line amount is out of range");
  EXPECT_EQ(app.err("create_quote", {{"input", huge}}), "Line amount is out of range");
  // Headers and lines are counted apart, so that lines left without their header would show too.
  EXPECT_EQ(b.rows("SELECT (SELECT COUNT(*) FROM sales_orders), (SELECT COUNT(*) FROM sales_order_lines), "
                   "(SELECT COUNT(*) FROM quotes), (SELECT COUNT(*) FROM quote_lines)"),
            "0|0|0|0|\n");
  // SQLite is in autocommit mode only while no transaction is open, so this fails if a refused
  // call left its savepoint open.
  EXPECT_TRUE(app.db().getHandle() && sqlite3_get_autocommit(app.db().getHandle()));
  // Four refused sales orders each took a number before they failed; the first one that succeeds
  // still gets SO-1001.
  EXPECT_EQ(
      app.ok("create_sales_order", {{"input", {{"customer_id", "c-plain"}, {"lines", Json::array()}}}})["order_number"],
      "SO-1001");
}

// These inputs fail while the arguments are read, hence the common prefix with the command's name.
// A null quantity is reported as missing, just like an absent one, and a number sent as text is
// not converted.
TEST(SalesOrders, MalformedInputIsRefusedBeforeAnythingIsWritten) {
  App app;
  SalesBook b(app);
  struct Case {
    Json input;
    const char* reason;
  } cases[] = {
      {{{"lines", Json::array()}}, "missing field `customer_id`"},
      {{{"customer_id", "c-plain"}}, "missing field `lines`"},
      {{{"customer_id", "c-plain"}, {"lines", {{{"qty", 1}}}}}, "missing field `unit_price`"},
      {{{"customer_id", "c-plain"}, {"lines", {{{"qty", nullptr}, {"unit_price", 1}}}}}, "missing field `qty`"},
      {{{"customer_id", "c-plain"}, {"lines", {{{"qty", "2"}, {"unit_price", 1}}}}},
       "invalid type: string \"2\", expected f64"},
      {{{"customer_id", "c-plain"}, {"lines", {5}}}, "invalid type: integer `5`, expected struct LineItemInput"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(app.err("create_sales_order", {{"input", c.input}}),
              std::string("invalid args `input` for command `create_sales_order`: ") + c.reason);
  EXPECT_EQ(b.rows("SELECT COUNT(*) FROM sales_orders"), "0|\n");
}

// The steps go backwards as well as forwards, from closed to draft, and set draft twice, since a
// repeated status must not be taken for an unknown order.
TEST(SalesOrders, AnyOfTheFourStatusesCanBeSetFromAnyOther) {
  App app;
  SalesBook b(app);
  std::string id = b.order("c-plain");
  const std::string invalid = ". Must be one of: [\"draft\", \"open\", \"shipped\", \"closed\"]";
  // An empty error text means that the call must succeed.
  struct Case {
    std::string id, status, error;
  } cases[] = {
      {id, "closed", ""},
      {id, "draft", ""},
      {id, "draft", ""},
      {id, "shipped", ""},
      {id, "Open", "Invalid status: Open" + invalid},
      {id, "", "Invalid status: " + invalid},
      {"no-such-order", "open", "Sales order not found"},
  };
  for (const Case& c : cases) {
    // call() is used in place of ok() or err() because the table mixes steps that succeed with
    // steps that are refused.
    Reply r = app.call("update_sales_order_status", {{"id", c.id}, {"status", c.status}});
    EXPECT_EQ(r.ok, c.error.empty()) << c.status;
    EXPECT_EQ(r.error, c.error);
    if (r.ok) {
      EXPECT_TRUE(r.value.is_null());
      EXPECT_EQ(b.rows("SELECT status FROM sales_orders"), c.status + "|\n");
    }
  }
  // The last accepted step set shipped, so the three refused ones after it changed nothing.
  EXPECT_EQ(b.rows("SELECT status FROM sales_orders"), "shipped|\n");
}

TEST(SalesOrders, AddingAndRemovingLinesRecomputesTheTotals) {
  App app;
  SalesBook b(app);
  std::string id = b.order("c-plain", {line(1, 100)}, {{"tax_rate_id", "tr-825"}});
  Json added = app.ok("add_so_line", {{"orderId", id}, {"line", line(2, 10, {{"part_id", "p1"}})}});
  ASSERT_TRUE(added.is_string());
  // 100 + 2 × 10 = 120, and 0.0825 × 120 = 9.9. The tax is worked out again on the whole subtotal,
  // not added up line by line.
  EXPECT_EQ(b.rows("SELECT subtotal, tax, total FROM sales_orders"), "120.0|9.9|129.9|\n");
  EXPECT_EQ(
      b.rows("SELECT sort_order, description FROM sales_order_lines WHERE id = '" + added.get<std::string>() + "'"),
      "1|Widget|\n");

  // The recomputation reads the stored rate: a rate deactivated since taxes nothing from now on.
  b.sql("UPDATE tax_rates SET is_active = 0 WHERE id = 'tr-825'");
  std::string first = b.rows("SELECT id FROM sales_order_lines WHERE sort_order = 0");
  // query_rows ends the value with "|" and a line break; cutting these two characters leaves the
  // bare id.
  first.resize(first.size() - 2);
  EXPECT_TRUE(app.ok("remove_so_line", {{"lineId", first}}).is_null());
  // Only the 2 × 10 line is left. The order still names its rate, but that rate now counts as 0.
  EXPECT_EQ(b.rows("SELECT subtotal, tax, total FROM sales_orders"), "20.0|0.0|20.0|\n");
  // Positions leave the gap; the next line goes after the highest.
  app.ok("add_so_line", {{"orderId", id}, {"line", line(1, 1)}});
  // Position 0 went with the removed line and is not used again: the highest was 1, so the new
  // line gets 2.
  EXPECT_EQ(b.rows("SELECT sort_order FROM sales_order_lines ORDER BY sort_order"), "1|\n2|\n");

  // Deleting behind the commands' back leaves the header's totals stale. The next addition puts
  // them right, because it sums the stored lines and does not add to the old total.
  b.sql("DELETE FROM sales_order_lines");
  app.ok("add_so_line", {{"orderId", id}, {"line", line(1, 5)}});
  std::string only = app.ok("get_sales_order_detail", {{"id", id}})["lines"][0]["id"].get<std::string>();
  app.ok("remove_so_line", {{"lineId", only}});
  // Removing the last line must bring the totals to zero, not to the NULL that a plain SUM over no
  // rows gives.
  EXPECT_EQ(b.rows("SELECT subtotal, tax, total FROM sales_orders"), "0.0|0.0|0.0|\n");
  EXPECT_EQ(app.err("remove_so_line", {{"lineId", only}}), "Line not found");

  // An unknown order: refused, and no line stays behind.
  EXPECT_EQ(app.err("add_so_line", {{"orderId", "no-such-order"}, {"line", line(1, 1)}}),
            "FOREIGN KEY constraint failed");
  EXPECT_EQ(app.err("add_so_line", {{"orderId", id}, {"line", line(1, 1, {{"part_id", "nope"}})}}),
            "FOREIGN KEY constraint failed");
  // The order had no lines before the two refused additions, so a line kept from either would be
  // counted here.
  EXPECT_EQ(b.rows("SELECT COUNT(*) FROM sales_order_lines"), "0|\n");
}

// One line has only its shipped quantity set, the other also has a shipment line pointing at it.
// Both must be refused with the same message, not with a database error.
TEST(SalesOrders, AShippedLineCannotBeRemoved) {
  App app;
  SalesBook b(app);
  std::string id = b.order("c-plain", {line(4, 10), line(2, 5), line(1, 1)});
  Json lines = app.ok("get_sales_order_detail", {{"id", id}})["lines"];
  const std::string by_hand = lines[0]["id"], by_shipment = lines[1]["id"];
  b.sql("UPDATE sales_order_lines SET qty_shipped = 1 WHERE id = '" + by_hand +
        "';"
        "UPDATE sales_order_lines SET qty_shipped = 2 WHERE id = '" +
        by_shipment +
        "';"
        "INSERT INTO shipments (id, shipment_number, sales_order_id) VALUES ('s1', 'SHP-1001', '" +
        id +
        "');"
        "INSERT INTO shipment_lines (id, shipment_id, so_line_id, qty_shipped) VALUES ('sl1', 's1', '" +
        by_shipment + "', 2);");
  // The first line has shipped 1 of 4 and the second 2 of 2: a part shipment blocks the removal as
  // much as a full one.
  for (const std::string& line_id : {by_hand, by_shipment})
    EXPECT_EQ(app.err("remove_so_line", {{"lineId", line_id}}), "Shipped lines cannot be removed");
  // The join gives one row for each line, so the count of 3 shows that none is gone. The total is
  // still 4 × 10 + 2 × 5 + 1 × 1 = 51.
  EXPECT_EQ(
      b.rows("SELECT COUNT(*), total FROM sales_orders JOIN sales_order_lines ON sales_order_id = sales_orders.id"),
      "3|51.0|\n");
  // The line that shipped nothing can still go, which takes 1 off the total.
  app.ok("remove_so_line", {{"lineId", lines[2]["id"]}});
  EXPECT_EQ(b.rows("SELECT total FROM sales_orders"), "50.0|\n");
}

TEST(SalesOrders, TheListFiltersByStatusAndSearchesNumberAndCustomerNewestFirst) {
  App app;
  SalesBook b(app);
  // Odd turns go to c-taxed, so SO-1002 and SO-1004 belong to BETA WORKS.
  for (int i = 0; i < 4; ++i) b.order(i % 2 ? "c-taxed" : "c-plain");
  // Orders made within the same second would share a created_at and have no fixed order. The
  // seventh character of the number becomes the day, so SO-1003 is dated 2030-01-03.
  b.sql(
      "UPDATE sales_orders SET created_at = '2030-01-0' || substr(order_number, 7) || ' 10:00:00';"
      "UPDATE sales_orders SET status = 'open' WHERE order_number IN ('SO-1002', 'SO-1003')");
  // Joins the numbers in the order of the reply, each followed by a space, so one text comparison
  // covers both content and order.
  auto numbers = [&](Json args) {
    std::string out;
    for (const Json& s : app.ok("list_sales_orders", args)) out += s["order_number"].get<std::string>() + " ";
    return out;
  };
  EXPECT_EQ(numbers(Json::object()), "SO-1004 SO-1003 SO-1002 SO-1001 ");
  EXPECT_EQ(numbers({{"statusFilter", ""}, {"search", ""}}), "SO-1004 SO-1003 SO-1002 SO-1001 ");
  // The search ignores case and matches all four numbers; the status then narrows them to two, so
  // both filters must hold at once.
  EXPECT_EQ(numbers({{"statusFilter", "open"}, {"search", "so-10"}}), "SO-1003 SO-1002 ");
  // The status is compared exactly, and one that does not exist gives an empty list, not an error.
  EXPECT_EQ(numbers({{"statusFilter", "Open"}}), "");
  // Found through the customer's name, as no order number contains this text.
  EXPECT_EQ(numbers({{"search", "beta"}}), "SO-1004 SO-1002 ");
  EXPECT_EQ(numbers({{"search", "1_01"}}), "SO-1001 ");  // _ is a wildcard
  Json first = app.ok("list_sales_orders", {{"search", "SO-1001"}})[0];
  EXPECT_EQ(keys(first),
            (std::vector<std::string>{"id", "order_number", "customer_name", "status", "total", "created_at"}));

  // An unreadable row is left out; the list holds at most 500 rows.
  b.sql("UPDATE sales_orders SET total = 'n/a' WHERE order_number = 'SO-1004'");
  EXPECT_EQ(numbers(Json::object()), "SO-1003 SO-1002 SO-1001 ");
  // Made readable again, because a row dropped after the limit was applied could bring the count
  // below to 499.
  b.sql("UPDATE sales_orders SET total = 0 WHERE order_number = 'SO-1004'");
  // With the four orders above this makes 604 rows, so it is the limit that decides the count. The
  // columns not named here take the table's defaults.
  b.sql(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
      "INSERT INTO sales_orders (id, order_number, customer_id) SELECT 'x' || i, 'X-' || i, 'c-plain' FROM n");
  EXPECT_EQ(app.ok("list_sales_orders").size(), 500u);
}

}  // namespace plixa::test
