// Return authorizations through the dispatcher: numbering and replies, lines and state refusals in their order,
// and the receipt of returned goods at the original issue cost with its entry, its limits against the order and
// its refusals leaving nothing behind.
#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include "core/access/users_fixture.h"
#include "core/sales/sales_fixture.h"

namespace plixa::test {

namespace {

// An order of 'c-plain': line A 10 of p1, line B 4 of p2, line C 3 without a part. Six of A shipped singly while
// p1 cost 2.00, four in a numbered shipment at 3.00; afterwards p1 stands at 10 on hand at 3.00.
class Returns : public ::testing::Test {
 protected:
  // The two ways of shipping leave issues that reference the order line and the shipment
  // respectively, so the cost query has to find both kinds.
  Returns() : b(app) {
    b.sql("UPDATE parts SET qoh = 20, avg_cost = 2.0 WHERE id = 'p1'; UPDATE parts SET qoh = 5 WHERE id = 'p2'");
    order = b.order("c-plain", {line(10, 5, {{"part_id", "p1"}}), line(4, 1, {{"part_id", "p2"}}), line(3, 1)});
    Json lines = app.ok("get_sales_order_detail", {{"id", order}})["lines"];
    line_a = lines[0]["id"];
    app.ok("ship_so_line", {{"input", {{"line_id", line_a}, {"qty", 6}}}});
    // Changing the average between the shipments gives the issues different unit costs, so a plain
    // mean (2.50) can be told from the weighted one (2.40).
    b.sql("UPDATE parts SET avg_cost = 3.0 WHERE id = 'p1'");
    app.ok("create_shipment",
           {{"input", {{"sales_order_id", order}, {"lines", Json::array({{{"so_line_id", line_a}, {"qty", 4}}})}}}});
    // Pins the stock from which the tests compute their expected averages, whatever the shipments
    // left.
    b.sql("UPDATE parts SET qoh = 10, avg_cost = 3.0 WHERE id = 'p1'");
  }

  // Fields in extra are merged last, so they add to the input or override the customer.
  std::string rma(Json extra = Json::object(), const std::string& customer = "c-plain") {
    Json in{{"customer_id", customer}};
    in.update(extra);
    return app.ok("create_rma", {{"input", in}})["id"].get<std::string>();
  }
  std::string order_rma() { return rma({{"original_so_id", order}}); }
  // Passing nullptr as the part makes a line without one.
  std::string add(const std::string& id, Json part, double qty, double price = 5) {
    Json in{{"rma_id", id}, {"part_id", std::move(part)}, {"quantity", qty}, {"unit_price", price}};
    return app.ok("add_rma_line", {{"input", in}}).get<std::string>();
  }
  // Hands the id back so that authorizing can be nested inside the call that receives the return.
  std::string authorized(const std::string& id) {
    app.ok("authorize_rma", {{"id", id}});
    return id;
  }
  // Rows come back as text with a bar after each column and a newline after each row, hence
  // expectations such as "closed|\n".
  std::string status(const std::string& id) {
    return b.rows("SELECT status FROM return_authorizations WHERE id = '" + id + "'");
  }
  std::string part(const char* id) {
    return b.rows(std::string("SELECT qoh, avg_cost FROM parts WHERE id = '") + id + "'");
  }
  // Restricted to receipts so that the issues made by the fixture's shipments stay out of the
  // expectations.
  std::string receipts() {
    return b.rows(
        "SELECT part_id, adj_type, qty_delta, unit_cost, reason, reference FROM inventory_adjustments "
        "WHERE adj_type = 'receipt' ORDER BY rowid");
  }
  // Sorted by sort_order, so an expectation also fixes that the inventory line precedes the cost
  // of sales line.
  std::string entries() {
    return b.rows(
        "SELECT e.source_id, e.description, a.account_number, l.debit, l.credit FROM journal_entries e "
        "JOIN journal_entry_lines l ON l.journal_entry_id = e.id JOIN accounts a ON a.id = l.account_id "
        "WHERE e.source_type = 'rma_receipt' ORDER BY e.rowid, l.sort_order");
  }
  // Everything a refused receipt must leave as it was.
  std::string state() {
    // The timestamps reveal a row that was rewritten with equal values, and the count of all
    // journal entries reveals one of another source type, which entries() would not show.
    return b.rows("SELECT id, qoh, avg_cost, updated_at FROM parts ORDER BY id") + receipts() + entries() +
           b.rows("SELECT id, status, updated_at FROM return_authorizations ORDER BY rowid") +
           b.rows("SELECT COUNT(*) FROM rma_receipts") + b.rows("SELECT COUNT(*) FROM journal_entries");
  }

  // Must stay declared before b: members are initialized in declaration order, and b is
  // constructed from app.
  App app;
  SalesBook b;
  std::string order, line_a;
};

}  // namespace

TEST_F(Returns, ReturnsAreNumberedAndRepliedAsCreated) {
  Json first;
  {
    // The clock is pinned only within this block, so the second return gets the real time and
    // sorts as the newer one. The nanoseconds end in zeros to show that the reply writes all nine
    // digits.
    PinnedClock clock(std::chrono::sys_days{std::chrono::year{2025} / 3 / 1} + std::chrono::hours(14) +
                      std::chrono::minutes(5) + std::chrono::seconds(9) + std::chrono::nanoseconds(123456700));
    first = app.ok("create_rma", {{"input", {{"customer_id", "c-plain"}, {"notes", "Dented"}}}});
  }
  // The id is random, so it is taken from the reply itself; the other fields are compared with
  // fixed values.
  EXPECT_EQ(first, Json::parse(R"({"id":")" + first["id"].get<std::string>() +
                               R"(","rma_number":"RMA-1001","customer_id":"c-plain","customer_name":"Acme Tools",
      "status":"draft","original_so_id":null,"notes":"Dented","created_at":"2025-03-01T14:05:09.123456700+00:00"})"));
  EXPECT_EQ(first.begin().key(), "id");

  const Json second = app.ok("create_rma", {{"input", {{"customer_id", "c-plain"}, {"original_so_id", order}}}});
  EXPECT_EQ(second["rma_number"], "RMA-1002");
  EXPECT_EQ(second["original_so_id"], order);
  // Created on the running clock, so the fraction may be absent or have three, six or nine digits.
  EXPECT_TRUE(std::regex_match(second["created_at"].get<std::string>(),
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{3}|\.\d{6}|\.\d{9})?\+00:00)")))
      << second["created_at"];

  // Newest first, with the stored time; an inactive customer may return goods, an unknown one not.
  const Json list = app.ok("list_rmas");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["rma_number"], "RMA-1002");
  EXPECT_EQ(list[1]["created_at"], "2025-03-01 14:05:09");
  EXPECT_EQ(app.err("create_rma", {{"input", {{"customer_id", "nobody"}}}}), "Customer not found");
  // The insert fails after the number was drawn, so RMA-1003 is used up. The unknown customer
  // before it cost no number, which is why the next return is RMA-1004.
  EXPECT_EQ(app.err("create_rma", {{"input", {{"customer_id", "c-plain"}, {"original_so_id", "no-order"}}}}),
            "FOREIGN KEY constraint failed");
  b.sql("UPDATE customers SET is_active = 0 WHERE id = 'c-taxed'");
  // The order is not checked against the customer until the goods come back.
  EXPECT_EQ(app.ok("create_rma", {{"input", {{"customer_id", "c-taxed"}, {"original_so_id", order}}}})["rma_number"],
            "RMA-1004");
  // The three that were stored: 1001, 1002 and 1004.
  EXPECT_EQ(app.ok("list_rmas").size(), 3u);
}

TEST_F(Returns, LinesAndStatesRefuseInTheirOrder) {
  const std::string id = rma();
  // An empty rma_id stands for the draft created above. The row with an unknown return and
  // quantity 0 shows that the numbers are checked before the return is looked up.
  struct Case {
    const char* rma_id;
    double quantity;
    double price;
    const char* message;
  } refused[] = {
      {"", 0, 1, "Invalid return quantity or price"},
      {"", -1, 1, "Invalid return quantity or price"},
      {"", 1, -0.01, "Invalid return quantity or price"},
      {"unknown", 0, 1, "Invalid return quantity or price"},
      {"unknown", 1, 1, "RMA not found"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.message);
    Json in{{"rma_id", *c.rma_id ? c.rma_id : id}, {"quantity", c.quantity}, {"unit_price", c.price}};
    EXPECT_EQ(app.err("add_rma_line", {{"input", in}}), c.message);
  }
  // The part is not looked up by add_rma_line; the foreign key refuses it at the insert.
  EXPECT_EQ(
      app.err("add_rma_line", {{"input", {{"rma_id", id}, {"part_id", "ghost"}, {"quantity", 1}, {"unit_price", 1}}}}),
      "FOREIGN KEY constraint failed");

  // A fractional quantity and a price of zero are both accepted, as is the missing part.
  const std::string loose = add(id, nullptr, 0.5, 0);
  add(id, "p1", 2);
  Json detail = app.ok("get_rma_detail", {{"id", id}});
  EXPECT_EQ(detail["credit_issued"], Json(0.0));
  std::vector<std::string> keys;
  // Collects the keys as they are iterated, so the order of the reply's fields is fixed too, with
  // the header's fields standing directly in the detail.
  for (auto& [k, v] : detail.items()) keys.push_back(k);
  EXPECT_EQ(keys,
            (std::vector<std::string>{"credit_issued", "id", "rma_number", "customer_id", "customer_name", "status",
                                      "original_so_id", "notes", "created_at", "lines", "goods_received"}));
  EXPECT_EQ(detail["goods_received"], false);
  EXPECT_EQ(detail["lines"], Json::parse(R"([
    {"id":")" + loose + R"(","rma_id":")" +
                                         id + R"(","part_id":null,"part_number":null,"part_description":null,
     "quantity":0.5,"unit_price":0.0,"reason":null},
    {"id":")" + detail["lines"][1]["id"].get<std::string>() +
                                         R"(","rma_id":")" + id + R"(","part_id":"p1",
     "part_number":"P-100","part_description":"Widget","quantity":2.0,"unit_price":5.0,"reason":null}])"));

  // Lines stay open after authorization and close once the goods are in.
  authorized(id);
  EXPECT_EQ(app.err("authorize_rma", {{"id", id}}), "RMA not found or not in draft status");
  // An authorized return still lets lines go; the second removal finds no row and fails.
  EXPECT_EQ(app.ok("remove_rma_line", {{"lineId", loose}}), Json(nullptr));
  EXPECT_EQ(app.err("remove_rma_line", {{"lineId", loose}}), "RMA line not found");
  // Added after authorization, and counted in the receipt that follows.
  const std::string late = add(id, "p1", 1);
  app.ok("receive_rma", {{"id", id}});
  EXPECT_EQ(app.err("add_rma_line", {{"input", {{"rma_id", id}, {"quantity", 1}, {"unit_price", 1}}}}),
            "Cannot add lines to a received or closed RMA");
  // The line still exists, but its return is received, so the refusal reads the same as for an
  // unknown line.
  EXPECT_EQ(app.err("remove_rma_line", {{"lineId", late}}), "RMA line not found");
  // The 2 of p1 and the late 1 remain; the loose line was removed before the receipt.
  EXPECT_EQ(app.ok("get_rma_detail", {{"id", id}})["lines"].size(), 2u);

  EXPECT_EQ(app.ok("close_rma", {{"id", id}}), Json(nullptr));
  EXPECT_EQ(app.err("close_rma", {{"id", id}}), "RMA not found or already closed");
  EXPECT_EQ(app.err("authorize_rma", {{"id", id}}), "RMA not found or not in draft status");
  EXPECT_EQ(app.err("add_rma_line", {{"input", {{"rma_id", id}, {"quantity", 1}, {"unit_price", 1}}}}),
            "Cannot add lines to a received or closed RMA");

  // A draft can be closed directly, without being authorized or received.
  const std::string draft = rma();
  EXPECT_EQ(app.ok("close_rma", {{"id", draft}}), Json(nullptr));
  EXPECT_EQ(status(draft), "closed|\n");
  // The conditional update cannot tell an unknown return from a closed one, so both give this
  // message.
  EXPECT_EQ(app.err("close_rma", {{"id", "unknown"}}), "RMA not found or already closed");
  EXPECT_EQ(app.err("get_rma_detail", {{"id", "unknown"}}), "Query returned no rows");
  EXPECT_EQ(app.ok("get_rma_detail", {{"id", draft}})["lines"], Json::array());
}

TEST_F(Returns, GoodsComeBackAtTheOriginalIssueCost) {
  const std::string id = order_rma();
  // p1 stands on two lines, 2 and 3, and must come back as one movement of 5.
  add(id, "p1", 2);
  add(id, nullptr, 1);  // no part: takes no part in the receipt
  add(id, "p1", 3);
  authorized(id);
  EXPECT_EQ(app.ok("receive_rma", {{"id", id}}), Json(nullptr));

  // (6 × 2.00 + 4 × 3.00) / 10 = 2.40; five back onto 10 at 3.00 gives (12 + 30) / 15 = 2.80.
  EXPECT_EQ(receipts(), "p1|receipt|5.0|2.4|RMA return|" + id + "|\n");
  EXPECT_EQ(part("p1"), "15.0|2.8|\n");
  // The entry carries 5 × 2.40 = 12.00, the issue cost of the goods, and is independent of the new
  // average of 2.80.
  EXPECT_EQ(entries(), id + "|Returned goods restored to inventory|1200|12.0|0.0|\n" + id +
                           "|Returned goods restored to inventory|5100|0.0|12.0|\n");
  EXPECT_EQ(status(id), "received|\n");
  // The INSERT names only rma_id, so received_at is filled in by the database.
  EXPECT_EQ(b.rows("SELECT rma_id, received_at IS NOT NULL FROM rma_receipts"), id + "|1|\n");
  EXPECT_EQ(app.ok("get_rma_detail", {{"id", id}})["status"], "received");

  // Received once only.
  EXPECT_EQ(app.err("receive_rma", {{"id", id}}), "RMA must be authorized before receiving");
}

// Goods that come back onto stock below zero take their own cost, never an average of the negative stock: p1
// one short at 40.00, two returned at their issue cost 2.40 leave 1 at 2.40 (not (-40 + 4.80) / 1 = -35.20), and
// the difference the re-priced shortfall makes goes to cost of sales as an inventory cost correction.
TEST_F(Returns, GoodsBackOntoStockBelowZeroTakeTheirOwnCost) {
  // Set after the shipments, so the recorded issues, and with them the cost of 2.40, stay as they
  // were.
  b.sql("UPDATE parts SET qoh = -1, avg_cost = 40.0 WHERE id = 'p1'");
  const std::string id = order_rma();
  add(id, "p1", 2);
  authorized(id);
  app.ok("receive_rma", {{"id", id}});
  EXPECT_EQ(part("p1"), "1.0|2.4|\n");
  // Carried 1 × 2.40 after against -1 × 40.00 before, less the 4.80 received: 37.60.
  EXPECT_EQ(b.rows("SELECT a.account_number, l.debit, l.credit FROM journal_entries e "
                   "JOIN journal_entry_lines l ON l.journal_entry_id = e.id JOIN accounts a ON a.id = l.account_id "
                   "WHERE e.source_type = 'inventory_revaluation' ORDER BY l.sort_order"),
            "1200|37.6|0.0|\n5100|0.0|37.6|\n");
}

TEST_F(Returns, ReturnLimitsCountOnlyGoodsThatCameBack) {
  // Of the 10 shipped, 4 come back here, which leaves 6 for later returns. Were the abandoned 3
  // counted as well, only 3 would be left.
  const std::string earlier = order_rma();
  add(earlier, "p1", 4);
  app.ok("receive_rma", {{"id", authorized(earlier)}});
  app.ok("close_rma", {{"id", earlier}});  // closed after its receipt: still counts
  const std::string abandoned = order_rma();
  add(abandoned, "p1", 3);
  authorized(abandoned);
  app.ok("close_rma", {{"id", abandoned}});  // closed without receipt: nothing came back
  // Both returns now have the status "closed"; only the receipt row tells them apart.
  EXPECT_EQ(app.ok("get_rma_detail", {{"id", earlier}})["goods_received"], true);
  EXPECT_EQ(app.ok("get_rma_detail", {{"id", abandoned}})["goods_received"], false);

  const std::string too_many = order_rma();
  // 4 + 6.001 = 10.001 is more than the 10 shipped by more than the tolerance allows.
  add(too_many, "p1", 6.001);
  authorized(too_many);
  const std::string before = state();
  EXPECT_EQ(app.err("receive_rma", {{"id", too_many}}), "Return exceeds the quantity shipped on this sales order");
  EXPECT_EQ(state(), before);

  const std::string rest = order_rma();
  // 4 + 6.0000005 overshoots 10 by half a millionth, which the tolerance lets through.
  add(rest, "p1", 6.0000005);
  app.ok("receive_rma", {{"id", authorized(rest)}});
  EXPECT_EQ(status(rest), "received|\n");
}

TEST_F(Returns, RefusedReceiptsLeaveNothingBehind) {
  b.sql("INSERT INTO customers (id, customer_number, name) VALUES ('c-other', 'C-1003', 'Other')");
  // This order is never shipped, which does not matter: the customers are compared before any
  // quantity.
  const std::string other_order = b.order("c-other", {line(1, 1, {{"part_id", "p1"}})});
  const std::string unshipped_order = b.order("c-plain", {line(3, 1, {{"part_id", "p2"}})});
  // Writing qty_shipped directly records no stock issue, so a return passes the quantity limit and
  // then finds no cost.
  b.sql("UPDATE sales_order_lines SET qty_shipped = 3 WHERE sales_order_id = '" + unshipped_order + "'");
  // At -7, a return of 7 ends at exactly zero, the boundary that is still refused.
  b.sql("INSERT INTO parts (id, part_number, description, qoh, avg_cost) VALUES ('p3', 'P-300', 'Bolt', -7, 1.0)");

  // make builds the return when its case runs, not when the table is set up, so the snapshot in
  // the loop is taken just after it.
  struct Case {
    const char* name;
    std::function<std::string()> make;
    const char* message;
  } cases[] = {
      {"draft",
       [&] {
         std::string id = order_rma();
         add(id, "p1", 1);
         return id;
       },
       "RMA must be authorized before receiving"},
      {"order of another customer, checked before the lines",
       [&] {
         // The return has no lines, so the message shows that the customer check precedes the
         // check for parts.
         return authorized(rma({{"original_so_id", other_order}}));
       },
       "Sales order belongs to another customer"},
      {"no part on any line",
       [&] {
         std::string id = order_rma();
         add(id, nullptr, 1);
         return authorized(id);
       },
       "Add an inventory part before receiving a return"},
      {"a part the order never shipped",
       [&] {
         // p1 is added first and its movement is posted before p2, of which 0 were shipped, is
         // refused. The unchanged state therefore proves that the earlier movement was undone.
         std::string id = order_rma();
         add(id, "p1", 1);
         add(id, "p2", 1);
         return authorized(id);
       },
       "Return exceeds the quantity shipped on this sales order"},
      {"shipped without a cost",
       [&] {
         // Asks for 1 of the 3 marked as shipped, so the quantity passes and the missing cost is
         // what refuses it.
         std::string id = rma({{"original_so_id", unshipped_order}});
         add(id, "p2", 1);
         return authorized(id);
       },
       "Original shipment cost is unavailable; reconcile its cost before returning this order"},
      {"stock so negative that no average can be taken",
       [&] {
         // No order is given, so neither limit nor issue cost applies. p1 goes through first, and
         // its movement has to be rolled back when p3 fails.
         std::string id = rma();
         add(id, "p1", 1);
         add(id, "p3", 7);
         return authorized(id);
       },
       "Part P-300 has -7 on hand; count its stock before receiving this return"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = c.make();
    // Taken after make, so that creating and authorizing the return do not count as changes.
    const std::string before = state();
    EXPECT_EQ(app.err("receive_rma", {{"id", id}}), c.message);
    EXPECT_EQ(state(), before);
  }
  EXPECT_EQ(app.err("receive_rma", {{"id", "unknown"}}), "Query returned no rows");

  // A locked month refuses the entry, and with it the stock, the receipt and the status.
  const std::string id = order_rma();
  add(id, "p1", 2);
  authorized(id);
  // Locks the month of the local date, whenever the test runs.
  b.sql(
      "INSERT INTO fiscal_periods (id, year, month, is_locked) VALUES ('fp', "
      "CAST(strftime('%Y', 'now', 'localtime') AS INTEGER), CAST(strftime('%m', 'now', 'localtime') AS INTEGER), 1)");
  const std::string before = state();
  EXPECT_EQ(app.err("receive_rma", {{"id", id}}), "Current accounting period is locked");
  EXPECT_EQ(state(), before);
  // With the lock gone, the same return can be tried again, since the refusal left it authorized.
  // The cost of sales account is looked up after the stock movement, so this failure too must undo
  // stock already moved.
  b.sql("DELETE FROM fiscal_periods; UPDATE accounts SET is_active = 0 WHERE account_number = '5100'");
  EXPECT_EQ(app.err("receive_rma", {{"id", id}}), "System account 5100 not found — chart of accounts may need setup");
  EXPECT_EQ(state(), before);
}

TEST_F(Returns, AReturnWithoutAnOrderComesBackAtTheCurrentCost) {
  // An inactive part can still be returned, and 2.5 sets the current cost apart from the issue
  // cost of 2.40.
  b.sql("UPDATE parts SET is_active = 0, avg_cost = 2.5 WHERE id = 'p1'");
  const std::string id = rma();
  add(id, "p1", 50);  // far more than was ever shipped: no order, no limit
  add(id, "p2", 1);   // p2 costs nothing
  app.ok("receive_rma", {{"id", authorized(id)}});
  // 10 + 50 = 60 on hand; goods arriving at the current average leave it at 2.50.
  EXPECT_EQ(part("p1"), "60.0|2.5|\n");
  EXPECT_EQ(part("p2"), "6.0|0.0|\n");
  // 50 × 2.50 = 125.00 for p1. The zero amounts of p2 leave no lines in the entry.
  EXPECT_EQ(entries(), id + "|Returned goods restored to inventory|1200|125.0|0.0|\n" + id +
                           "|Returned goods restored to inventory|5100|0.0|125.0|\n");

  // Nothing of value came back: the stock and the status move, no entry is posted.
  const std::string free = rma();
  add(free, "p2", 2);
  app.ok("receive_rma", {{"id", authorized(free)}});
  EXPECT_EQ(status(free), "received|\n");
  EXPECT_EQ(part("p2"), "8.0|0.0|\n");
  EXPECT_EQ(b.rows("SELECT COUNT(*) FROM journal_entries WHERE source_id = '" + free + "'"), "0|\n");
}

}  // namespace plixa::test
