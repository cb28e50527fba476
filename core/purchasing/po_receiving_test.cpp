// Receiving against purchase orders: stock and average cost (the worked example and receipts into negative
// stock), what is cut or skipped, free-text lines, refusals that undo the whole call, request keys, cancelling
// after a partial receipt, and the back-posting of what was received.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/purchasing/purchase_orders.h"
#include "core/purchasing/purchasing_fixture.h"

namespace plixa::test {
namespace {

struct PoReceiving : ::testing::Test {
  PurchasingWorld w;
  App& app = w.app;
  static Json line(const Json& part, double qty, double cost) { return PurchasingWorld::line(part, qty, cost); }
  static Json rl(const std::string& id, double qty) { return Json{{"line_id", id}, {"qty", qty}}; }
  Reply receive(const std::string& po, const std::vector<Json>& lines, const Json& key = nullptr) {
    Json args = {{"poId", po}, {"lines", Json(lines)}};
    if (!key.is_null()) args["requestKey"] = key;
    return app.call("receive_native_po_lines", args);
  }
  std::string received(const std::string& po) {
    return w.rows("SELECT qty_received FROM native_po_lines WHERE po_id = '" + po + "' ORDER BY sort_order");
  }
  std::string movements() {
    return w.rows(
        "SELECT part_id, adj_type, qty_delta, unit_cost, reason, reference FROM inventory_adjustments ORDER BY rowid");
  }
  // Shortest round-trip texts of the stored doubles.
  std::string exact_stock(const std::string& part) {
    SQLite::Statement st(app.db(), "SELECT qoh, avg_cost FROM parts WHERE id = ?1");
    st.bind(1, part);
    if (!st.executeStep()) return "";
    return fmt::format("{}|{}", st.getColumn(0).getDouble(), st.getColumn(1).getDouble());
  }
};

TEST_F(PoReceiving, BoxesConvertWithTheLineFactorAndAverageIntoTheStock) {
  app.ok("set_purchase_units", {{"partId", "bolt"}, {"purchaseUom", "BOX"}, {"stockPerPurchase", 12}});
  const std::string po = w.order({line("bolt", 8, 30)});
  // Changing the setup later does not change how this order converts.
  app.ok("set_purchase_units", {{"partId", "bolt"}, {"purchaseUom", "CASE"}, {"stockPerPurchase", 100}});

  ASSERT_TRUE(receive(po, {rl(w.line_id(po, 0), 5)}).ok);
  // (5 × 30 + 10 × 2) ÷ 70
  EXPECT_EQ(exact_stock("bolt"), "70|2.4285714285714284");
  EXPECT_EQ(movements(), "bolt|receipt|60.0|2.5|PO receipt|" + po + "|\n");
  EXPECT_EQ(received(po), "5.0|\n");
  EXPECT_EQ(w.status(po), "draft");

  // One more box: 12 stock units at 30 ÷ 12.
  ASSERT_TRUE(receive(po, {rl(w.line_id(po, 0), 1)}).ok);
  EXPECT_EQ(w.rows("SELECT qty_delta, unit_cost FROM inventory_adjustments ORDER BY rowid DESC LIMIT 1"),
            "12.0|2.5|\n");
  EXPECT_EQ(exact_stock("bolt"), "82|2.4390243902439024");
}

TEST_F(PoReceiving, ReceiptsIntoNegativeStockTakeTheReceiptCost) {
  struct Case {
    double qoh, avg_cost;
    double boxes;       // received, 12 stock units each at 30.00 a box (2.50 a unit)
    const char* after;  // qoh|avg_cost
  };
  const Case cases[] = {
      {-10, 2.0, 5, "50.0|2.5|\n"},     // not (150 − 20) ÷ 50 = 2.60
      {-50, 10.0, 5, "10.0|2.5|\n"},    // not (150 − 500) ÷ 10 = −35
      {-100, 10.0, 5, "-40.0|2.5|\n"},  // still below zero
      {0, 7.0, 5, "60.0|2.5|\n"},      {-0.0001, 1000.0, 5, "59.9999|2.5|\n"},
  };
  app.ok("set_purchase_units", {{"partId", "wire"}, {"purchaseUom", "BOX"}, {"stockPerPurchase", 12}});
  for (const Case& c : cases) {
    SQLite::Statement st(app.db(), "UPDATE parts SET qoh = ?1, avg_cost = ?2 WHERE id = 'wire'");
    st.bind(1, c.qoh);
    st.bind(2, c.avg_cost);
    st.exec();
    const std::string po = w.order({line("wire", c.boxes, 30)});
    ASSERT_TRUE(receive(po, {rl(w.line_id(po, 0), c.boxes)}).ok);
    EXPECT_EQ(w.stock("wire"), c.after) << c.qoh;
  }
}

TEST_F(PoReceiving, QuantitiesAreCutToWhatRemainsAndZeroesAndCompleteLinesSkipped) {
  const std::string po = w.order({line("bolt", 5, 2), line("nut", 3, 1)});
  const std::string bolt = w.line_id(po, 0), nut = w.line_id(po, 1);
  app.ok("send_native_po", {{"poId", po}});

  // 7 where 5 remain books 5; the nut twice in one call: the second cut to what the first left.
  ASSERT_TRUE(receive(po, {rl(bolt, 7), rl("no-such-line", 0), rl(nut, 2), rl(nut, 2)}).ok);
  EXPECT_EQ(received(po), "5.0|\n3.0|\n");
  EXPECT_EQ(w.rows("SELECT part_id, qty_delta FROM inventory_adjustments ORDER BY rowid"),
            "bolt|5.0|\nnut|2.0|\nnut|1.0|\n");
  EXPECT_EQ(w.stock("bolt"), "15.0|2.0|\n");
  EXPECT_EQ(w.status(po), "received");
  EXPECT_EQ(receive(po, {rl(bolt, 1)}).error, "Cannot receive PO with status 'received'");

  // Fractions that do not add up exactly in binary still close the line.
  const std::string frac = w.order({line("nut", 0.3, 1)});
  ASSERT_TRUE(receive(frac, {rl(w.line_id(frac, 0), 0.1)}).ok);
  ASSERT_TRUE(receive(frac, {rl(w.line_id(frac, 0), 0.2)}).ok);
  EXPECT_EQ(w.status(frac), "received");

  // A line already complete is skipped; an empty list only settles the status.
  const std::string two = w.order({line("bolt", 1, 2), line("nut", 1, 1)});
  ASSERT_TRUE(receive(two, {rl(w.line_id(two, 0), 1)}).ok);
  ASSERT_TRUE(receive(two, {rl(w.line_id(two, 0), 1)}).ok);
  EXPECT_EQ(received(two), "1.0|\n0.0|\n");
  ASSERT_TRUE(receive(two, {}).ok);
  EXPECT_EQ(w.status(two), "draft");
  // Lines may come as [line id, qty] pairs.
  ASSERT_TRUE(receive(two, {Json::array({w.line_id(two, 1), 1})}).ok);
  EXPECT_EQ(w.status(two), "received");
}

TEST_F(PoReceiving, FreeTextLinesAreReceivedLikeAnyLineButMoveNoStock) {
  const std::string po =
      w.order({line("bolt", 4, 2), Json{{"description", "Freight"}, {"qty_ordered", 1}, {"unit_cost", 25}}});
  ASSERT_TRUE(receive(po, {rl(w.line_id(po, 0), 4)}).ok);
  // The freight not yet received keeps the order open, so it can still be received and billed.
  EXPECT_EQ(w.status(po), "draft");
  ASSERT_TRUE(app.ok("receive_native_po", {{"poId", po}}).is_null());
  EXPECT_EQ(received(po), "4.0|\n1.0|\n");
  EXPECT_EQ(w.status(po), "received");
  EXPECT_EQ(w.rows("SELECT COUNT(*) FROM inventory_adjustments"), "1|\n");
  EXPECT_EQ(w.stock("bolt"), "14.0|2.0|\n");
  EXPECT_EQ(purchasing::po_received_value(app.db(), po), 33.0);

  // An order of free text alone is received by receive_native_po as well.
  const std::string service = w.order({Json{{"description", "Calibration"}, {"qty_ordered", 2}, {"unit_cost", 40}}});
  app.ok("receive_native_po", {{"poId", service}});
  EXPECT_EQ(received(service), "2.0|\n");
  EXPECT_EQ(w.status(service), "received");
}

TEST_F(PoReceiving, ARefusedReceiptUndoesEveryLineOfTheCall) {
  const std::string po = w.order({line("bolt", 5, 2), line("nut", 5, 1), line("wire", 5, 1)});
  const std::string other = w.order({line("bolt", 5, 2)});
  const std::string before = w.rows("SELECT qoh, avg_cost, updated_at FROM parts ORDER BY id") + movements();
  struct Case {
    std::vector<Json> lines;
    const char* error;
  };
  const Case cases[] = {
      {{rl(w.line_id(po, 0), 1), rl(w.line_id(po, 1), 1), rl(w.line_id(other, 0), 1)}, "Line not found"},
      {{rl(w.line_id(po, 0), 1), rl(w.line_id(po, 1), 1), rl(w.line_id(po, 2), -1)},
       "Receipt quantity must be finite and nonnegative"},
      {{rl(w.line_id(po, 0), 1), rl(w.line_id(po, 1), 1), rl("", 1)}, "Line not found"},
      {{rl(w.line_id(po, 0), 1), Json{{"line_id", "x"}}},
       "invalid args `lines` for command `receive_native_po_lines`: missing field `qty`"},
      {{Json::array({"x"})},
       "invalid args `lines` for command `receive_native_po_lines`: invalid length 1, expected struct ReceivePoLine "
       "with 2 elements"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(receive(po, c.lines).error, c.error) << Json(c.lines).dump();
    EXPECT_EQ(received(po), "0.0|\n0.0|\n0.0|\n");
    EXPECT_EQ(w.rows("SELECT qoh, avg_cost, updated_at FROM parts ORDER BY id") + movements(), before);
  }
  EXPECT_EQ(receive("nope", {}).error, "PO not found");
  EXPECT_EQ(app.err("receive_native_po", {{"poId", "nope"}}), "PO not found");
  app.ok("cancel_native_po", {{"poId", other}});
  EXPECT_EQ(app.err("receive_native_po", {{"poId", other}}), "Cannot receive PO with status 'cancelled'");
}

TEST_F(PoReceiving, ARequestKeyBooksTheReceiptOnce) {
  const std::string po = w.order({line("bolt", 10, 2), line("nut", 10, 1)});
  const std::vector<Json> lines = {rl(w.line_id(po, 0), 5)};
  ASSERT_TRUE(receive(po, lines, "rk-1").ok);
  Reply again = receive(po, lines, "rk-1");
  ASSERT_TRUE(again.ok) << again.error;
  EXPECT_TRUE(again.value.is_null());
  EXPECT_EQ(received(po), "5.0|\n0.0|\n");
  EXPECT_EQ(
      w.rows("SELECT scope, payload, result FROM mutation_receipts"),
      "receive_native_po_lines|[\"" + po + "\",[{\"line_id\":\"" + w.line_id(po, 0) + "\",\"qty\":5.0}]]|null|\n");

  EXPECT_EQ(receive(po, {rl(w.line_id(po, 0), 4)}, "rk-1").error, "Request key was already used for different data");
  EXPECT_EQ(receive(po, lines, " \t").error, "Empty request key");

  // A refused receipt stores no key, so the same key can be sent again once the input is right.
  EXPECT_EQ(receive(po, {rl(w.line_id(po, 1), 1), rl("nope", 1)}, "rk-2").error, "Line not found");
  EXPECT_EQ(w.rows("SELECT COUNT(*) FROM mutation_receipts"), "1|\n");
  ASSERT_TRUE(receive(po, {rl(w.line_id(po, 1), 1)}, "rk-2").ok);
  EXPECT_EQ(received(po), "5.0|\n1.0|\n");
}

TEST_F(PoReceiving, TheBackPostingPostsTheReceivedValueOnceOnTheDayOfTheReceipt) {
  const std::string po = w.order({line("bolt", 10, 2.5), line("nut", 4, 0)});
  const std::string number = w.rows("SELECT po_number FROM native_purchase_orders WHERE id = '" + po + "'");
  // Ordered long before the goods came.
  w.sql("UPDATE native_po_lines SET created_at = '2029-03-01 08:00:00'");
  ASSERT_TRUE(receive(po, {rl(w.line_id(po, 0), 4), rl(w.line_id(po, 1), 4)}).ok);
  const std::string today = w.rows("SELECT date('now')");

  Json first = app.ok("sync_gl");
  EXPECT_EQ(first["po_receipts_posted"], 1);
  const std::string entries_sql =
      "SELECT j.entry_date, j.source_type, j.source_id = ('" + w.line_id(po, 0) +
      "' || '@10.00'), j.description, a.account_number, l.debit, l.credit FROM journal_entries j "
      "JOIN journal_entry_lines l ON l.journal_entry_id = j.id JOIN accounts a ON a.id = l.account_id "
      "WHERE j.source_type = 'po_receipt' ORDER BY j.rowid, l.sort_order";
  const std::string day = today.substr(0, today.size() - 2);
  const std::string po_number = number.substr(0, number.size() - 2);
  const std::string expected = day + "|po_receipt|1|PO receipt " + po_number + "|1200|10.0|0.0|\n" + day +
                               "|po_receipt|1|PO receipt " + po_number + "|2150|0.0|10.0|\n";
  EXPECT_EQ(w.rows(entries_sql), expected);
  EXPECT_EQ(app.ok("sync_gl")["po_receipts_posted"], 0);
  EXPECT_EQ(w.rows(entries_sql), expected);
}

TEST_F(PoReceiving, ACancelledOrderKeepsWhatItReceived) {
  const std::string po = w.order({line("bolt", 10, 3)});
  app.ok("send_native_po", {{"poId", po}});
  ASSERT_TRUE(receive(po, {rl(w.line_id(po, 0), 4)}).ok);
  ASSERT_TRUE(app.ok("cancel_native_po", {{"poId", po}}).is_null());

  EXPECT_EQ(w.status(po), "cancelled");
  EXPECT_EQ(received(po), "4.0|\n");
  EXPECT_EQ(w.stock("bolt"), "14.0|2.28571428571429|\n");
  EXPECT_EQ(receive(po, {rl(w.line_id(po, 0), 1)}).error, "Cannot receive PO with status 'cancelled'");
  // The received value reaches the books and stays billable.
  EXPECT_EQ(app.ok("sync_gl")["po_receipts_posted"], 1);
  EXPECT_EQ(purchasing::po_received_value(app.db(), po), 12.0);
  EXPECT_TRUE(purchasing::po_takes_bills("cancelled", 12.0));
  EXPECT_FALSE(purchasing::po_takes_bills("cancelled", 0.0));
  // A receipt correction settles the status again, but never of a cancelled order.
  w.sql("UPDATE native_po_lines SET qty_received = 10");
  purchasing::recompute_native_po_status(app.db(), po);
  EXPECT_EQ(w.status(po), "cancelled");

  // An order complete but put back to 'sent' is settled by receiving it, without moving stock.
  const std::string back = w.order({line("nut", 2, 1)});
  ASSERT_TRUE(receive(back, {rl(w.line_id(back, 0), 2)}).ok);
  w.sql("UPDATE native_purchase_orders SET status = 'sent' WHERE id = '" + back + "'");
  purchasing::recompute_native_po_status(app.db(), back);
  EXPECT_EQ(w.status(back), "received");
  w.sql("UPDATE native_purchase_orders SET status = 'sent' WHERE id = '" + back + "'");
  app.ok("receive_native_po", {{"poId", back}});
  EXPECT_EQ(w.status(back), "received");
  EXPECT_EQ(w.stock("nut"), "2.0|1.0|\n");
}

}  // namespace
}  // namespace plixa::test
