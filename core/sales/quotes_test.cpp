// Quotes through the dispatcher: creation and detail, partial updates, conversion into a sales order once (and
// nothing left behind when it fails), and the list's filters.
#include <gtest/gtest.h>

#include "core/sales/sales_fixture.h"

namespace plixa::test {

// The two lines cover both sources of a description: the first sends only a part and gets the
// part's "Widget", the second brings its own "Setup".
TEST(Quotes, CreationStoresTheQuoteAndTheDetailListsItsLinesWithNothingShipped) {
  App app;
  SalesBook b(app);
  Json created = app.ok("create_quote",
                        {{"input",
                          {{"customer_id", "c-taxed"},
                           {"expiration_date", "2030-02-01"},
                           {"notes", "valid a month"},
                           {"lines", {line(2, 50, {{"part_id", "p1"}}), line(1, 7, {{"description", "Setup"}})}}}}});
  // The first seven characters of the dump show that id is the first key and holds a string.
  EXPECT_EQ(created.dump().substr(0, 7), "{\"id\":\"");
  EXPECT_EQ(created["quote_number"], "Q-1001");
  Json d = app.ok("get_quote_detail", {{"id", created["id"]}});
  std::vector<std::string> keys;
  for (auto it = d.begin(); it != d.end(); ++it) keys.push_back(it.key());
  // Comparing ordered vectors makes the key order part of what is checked, not just the set of
  // keys.
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "quote_number", "customer_id", "customer_name", "status",
                                            "expiration_date", "subtotal", "tax", "total", "notes",
                                            "converted_to_order_id", "created_at", "lines", "customer_terms"}));
  EXPECT_EQ(d["status"], "draft");
  EXPECT_EQ(d["expiration_date"], "2030-02-01");
  // 2 x 50 plus 1 x 7.
  EXPECT_EQ(d["subtotal"], 107.0);
  // 107 x 0.0825 is 8.8275, which rounds to 8.83. The request names no tax rate, so the customer's
  // default applies.
  EXPECT_EQ(d["tax"], 8.83);  // the customer's default rate, 8.25 %
  EXPECT_TRUE(d["converted_to_order_id"].is_null());
  ASSERT_EQ(d["lines"].size(), 2u);
  EXPECT_EQ(d["lines"][0]["description"], "Widget");
  EXPECT_EQ(d["lines"][0]["part_number"], "P-100");
  EXPECT_EQ(d["lines"][1]["description"], "Setup");
  for (const Json& l : d["lines"]) EXPECT_EQ(l["qty_shipped"], 0.0);

  // A quote without lines is accepted: the sum starts at 0, so all three totals are stored as 0.
  Json empty = app.ok("create_quote", {{"input", {{"customer_id", "c-plain"}, {"lines", Json::array()}}}});
  EXPECT_EQ(b.rows("SELECT status, subtotal, tax, total, tax_rate_id FROM quotes WHERE id = '" +
                   empty["id"].get<std::string>() + "'"),
            "draft|0.0|0.0|0.0|<null>|\n");
  // The detail reports an unknown id with the general no-rows text, not with the "Quote not found"
  // that update and conversion use.
  EXPECT_EQ(app.err("get_quote_detail", {{"id", "nope"}}), "Query returned no rows");
}

TEST(Quotes, AnUpdateChangesOnlyTheFieldsSentAndKnowsFourStatuses) {
  App app;
  SalesBook b(app);
  std::string id = b.quote("c-plain", {line(1, 10)}, {{"notes", "n1"}, {"expiration_date", "2030-01-01"}});
  b.sql("UPDATE quotes SET updated_at = '2000-01-01 00:00:00'");
  auto row = [&] { return b.rows("SELECT status, expiration_date, notes, total, updated_at > '2000' FROM quotes"); };

  // With only the id sent, all three fields bind as NULL and keep what is stored.
  app.ok("update_quote", {{"input", {{"id", id}}}});
  EXPECT_EQ(row(), "draft|2030-01-01|n1|10.0|1|\n");  // only updated_at moved
  // The empty notes replace "n1", while a null expiration date counts as not sent and leaves
  // 2030-01-01 in place.
  app.ok("update_quote", {{"input", {{"id", id}, {"status", "sent"}, {"notes", ""}, {"expiration_date", nullptr}}}});
  EXPECT_EQ(row(), "sent|2030-01-01||10.0|1|\n");

  // The second case pairs a wrongly cased status with valid notes, to show that one bad field
  // stops the whole update.
  struct Case {
    Json input;
    const char* error;
  } cases[] = {
      {{{"id", id}, {"status", "accepted"}}, "Invalid status: accepted"},
      {{{"id", id}, {"status", "Sent"}, {"notes", "x"}}, "Invalid status: Sent"},
      {{{"id", "no-such-quote"}, {"notes", "x"}}, "Quote not found"},
  };
  for (const Case& c : cases) EXPECT_EQ(app.err("update_quote", {{"input", c.input}}), c.error);
  // Neither the notes "x" nor any status from the refused updates has reached the row.
  EXPECT_EQ(row(), "sent|2030-01-01||10.0|1|\n");
}

TEST(Quotes, ConversionMakesOneDraftOrderFromTheQuoteAndMarksItConverted) {
  App app;
  SalesBook b(app);
  // The second line has neither part nor description, so conversion also has to carry a line whose
  // optional fields are both empty.
  std::string id = b.quote("c-taxed", {line(2, 50, {{"part_id", "p1"}}), line(1, 7)}, {{"notes", "from quote"}});
  app.ok("update_quote", {{"input", {{"id", id}, {"status", "expired"}}}});  // expiry does not stop a conversion

  Json order = app.ok("convert_quote_to_order", {{"quoteId", id}});
  EXPECT_EQ(order["order_number"], "SO-1001");
  // SQL does the comparison and yields 1 on a match, which keeps the random order id out of the
  // expected text.
  EXPECT_EQ(b.rows("SELECT status, converted_to_order_id = '" + order["id"].get<std::string>() + "' FROM quotes"),
            "converted|1|\n");
  Json d = app.ok("get_sales_order_detail", {{"id", order["id"]}});
  EXPECT_EQ(d["status"], "draft");
  EXPECT_EQ(d["notes"], "from quote");
  // The order's figures come from pricing the copied lines again, and they agree with the quote
  // because the customer's rate is still active.
  EXPECT_EQ(d["subtotal"], 107.0);
  EXPECT_EQ(d["tax"], 8.83);
  ASSERT_EQ(d["lines"].size(), 2u);
  EXPECT_EQ(d["lines"][0]["description"], "Widget");
  EXPECT_EQ(d["lines"][1]["unit_price"], 7.0);

  // The second attempt stops at the status check, before any order is created, so the count below
  // stays at 1.
  EXPECT_EQ(app.err("convert_quote_to_order", {{"quoteId", id}}), "Quote has already been converted");
  EXPECT_EQ(app.err("convert_quote_to_order", {{"quoteId", "no-such-quote"}}), "Quote not found");
  EXPECT_EQ(b.rows("SELECT COUNT(*) FROM sales_orders"), "1|\n");
}

TEST(Quotes, TheOrderKeepsTheQuotesTaxChoice) {
  App app;
  SalesBook b(app);
  // "No tax" chosen for a customer with a default rate stays untaxed on the order.
  std::string untaxed = b.quote("c-taxed", {line(1, 100)}, {{"tax_rate_id", nullptr}});
  // A rate deactivated after quoting: the quote keeps its tax, the new order is taxed at 0.
  std::string lapsed = b.quote("c-plain", {line(1, 100)}, {{"tax_rate_id", "tr-0625"}});
  // The rate is switched off after the quote has stored its tax of 6.25 but before the order looks
  // the rate up.
  b.sql("UPDATE tax_rates SET is_active = 0 WHERE id = 'tr-0625'");
  std::string empty = b.quote("c-plain");

  for (const std::string& q : {untaxed, lapsed, empty}) app.ok("convert_quote_to_order", {{"quoteId", q}});
  // In the second row the rate id is still copied to the order, but only active rates are looked
  // up, so 6.25 on the quote stands beside 0.0 on the order. Sorting by quote number keeps the
  // rows in the order of creation.
  EXPECT_EQ(b.rows("SELECT q.tax, o.tax_rate_id, o.subtotal, o.tax, o.total FROM quotes q "
                   "JOIN sales_orders o ON o.id = q.converted_to_order_id ORDER BY q.quote_number"),
            "0.0|<null>|100.0|0.0|100.0|\n"
            "6.25|tr-0625|100.0|0.0|100.0|\n"
            "0.0|<null>|0.0|0.0|0.0|\n");
}

TEST(Quotes, AConversionThatFailsLeavesNoOrderAndTheQuoteUnconverted) {
  App app;
  SalesBook b(app);
  std::string id = b.quote("c-plain", {line(1, 10), line(2, 3)});
  // SQLite keeps text that is not a number as text even in a numeric column. The first line stays
  // readable, so the failure comes after one line has already been collected.
  b.sql("UPDATE quote_lines SET qty = 'two' WHERE qty = 2");
  // Index 2 is the place of qty in the select that conversion runs over quote_lines.
  EXPECT_EQ(app.err("convert_quote_to_order", {{"quoteId", id}}), "Invalid column type Text at index: 2, name: qty");
  EXPECT_EQ(b.rows("SELECT (SELECT COUNT(*) FROM sales_orders), (SELECT COUNT(*) FROM sales_order_lines), "
                   "(SELECT status FROM quotes)"),
            "0|0|draft|\n");

  // The order's own refusal (its customer gone from under the quote) undoes it as well.
  b.sql(
      "UPDATE quote_lines SET qty = 2 WHERE qty = 'two'; PRAGMA foreign_keys = OFF;"
      "UPDATE quotes SET customer_id = 'gone'; PRAGMA foreign_keys = ON;");
  // Conversion reads the quote without joining customers, so the missing customer is first noticed
  // when the order is inserted.
  EXPECT_EQ(app.err("convert_quote_to_order", {{"quoteId", id}}), "FOREIGN KEY constraint failed");
  EXPECT_EQ(b.rows("SELECT (SELECT COUNT(*) FROM sales_orders), (SELECT status FROM quotes)"), "0|draft|\n");
  b.sql("UPDATE quotes SET customer_id = 'c-plain'");
  // Once the customer is restored the same quote converts, and the number is still SO-1001: the
  // failed attempts used none up.
  EXPECT_EQ(app.ok("convert_quote_to_order", {{"quoteId", id}})["order_number"], "SO-1001");
}

TEST(Quotes, TheListSearchesNumberAndCustomerWithoutCaseAndFiltersByStatus) {
  App app;
  SalesBook b(app);
  b.quote("c-plain");
  b.quote("c-taxed");
  std::string sent = b.quote("c-taxed");
  app.ok("update_quote", {{"input", {{"id", sent}, {"status", "sent"}}}});
  // Character 6 of "Q-1001" is its last digit, giving 2030-01-01, then 01-02 and 01-03. Distinct
  // days keep the newest-first order from depending on how quickly the quotes were made.
  b.sql("UPDATE quotes SET created_at = '2030-01-0' || substr(quote_number, 6)");
  // Joins the numbers in list order, so one comparison checks both which quotes are returned and
  // their sequence.
  auto numbers = [&](Json args) {
    std::string out;
    for (const Json& q : app.ok("list_quotes", args)) out += q["quote_number"].get<std::string>() + " ";
    return out;
  };
  // An empty status filter counts as no filter, so all three quotes come back.
  EXPECT_EQ(numbers({{"statusFilter", ""}}), "Q-1003 Q-1002 Q-1001 ");
  EXPECT_EQ(numbers({{"search", "beta works"}}), "Q-1003 Q-1002 ");
  EXPECT_EQ(numbers({{"search", "q-1001"}}), "Q-1001 ");
  // The conditions combine with AND: "beta" leaves Q-1002 and Q-1003, and "sent" keeps only the
  // latter.
  EXPECT_EQ(numbers({{"search", "beta"}, {"statusFilter", "sent"}}), "Q-1003 ");
  Json q = app.ok("list_quotes", {{"search", "Q-1001"}})[0];
  std::vector<std::string> keys;
  for (auto it = q.begin(); it != q.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "quote_number", "customer_name", "status", "total", "expiration_date",
                                            "created_at"}));
  // An absent date stays in the object as null; its key is not dropped.
  EXPECT_TRUE(q["expiration_date"].is_null());
}

}  // namespace plixa::test
