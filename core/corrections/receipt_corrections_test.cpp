// Corrections of what a purchase-order line received, through the dispatcher: stock and average cost, the
// movement and the audit row sharing one id, the order's status, the ledger netted against what the back-posting
// already posted, the receipt of the correction frame, and refusals that leave nothing behind (the back-posting
// run before them included).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "core/payables/payables_fixture.h"
#include "core/util/clock.h"

namespace plixa::test {
namespace {

struct ReceiptCorrections : ::testing::Test {
  PayablesWorld w;
  App& app = w.app;

  static Json args(const std::string& line_id, const Json& qty, const std::string& reason = "Miscounted") {
    return Json{{"lineId", line_id}, {"receivedQty", qty}, {"reason", reason}};
  }
  void correct(const std::string& line_id, const Json& qty, const std::string& reason = "Miscounted") {
    EXPECT_TRUE(app.ok("correct_po_receipt", args(line_id, qty, reason)).is_null());
  }
  std::string received(const std::string& line_id) {
    return w.rows("SELECT qty_received FROM native_po_lines WHERE id = '" + line_id + "'");
  }
  // Every "po_receipt" line of the ledger: source id with the line id cut to "L", account, debit, credit, memo.
  std::string ledger(const std::string& line_id) {
    return w.rows("SELECT replace(e.source_id, '" + line_id +
                  "', 'L'), a.account_number, l.debit, l.credit, l.description FROM journal_entries e "
                  "JOIN journal_entry_lines l ON l.journal_entry_id = e.id JOIN accounts a ON a.id = l.account_id "
                  "WHERE e.source_type = 'po_receipt' ORDER BY e.rowid, l.sort_order");
  }
  // Everything a correction writes.
  std::string footprint() {
    return w.rows("SELECT qoh || ':' || avg_cost FROM parts ORDER BY id") +
           w.rows("SELECT qty_received FROM native_po_lines ORDER BY id") +
           w.rows("SELECT status FROM native_purchase_orders ORDER BY id") +
           w.rows(
               "SELECT (SELECT COUNT(*) FROM receipt_corrections), (SELECT COUNT(*) FROM inventory_adjustments), "
               "(SELECT COUNT(*) FROM journal_entries), (SELECT COUNT(*) FROM mutation_receipts)");
  }
  bool autocommit() { return sqlite3_get_autocommit(app.db().getHandle()) != 0; }
};

TEST_F(ReceiptCorrections, AReductionTakesBackStockAtTheLineCostAndCreditsInventory) {
  // 10 packs of 2 bolts at 4.00 a pack onto 10 at 2.00: 30 on hand at 2.00.
  app.ok("set_purchase_units", {{"partId", "bolt"}, {"purchaseUom", "PK"}, {"stockPerPurchase", 2}});
  const std::string po = w.order({PurchasingWorld::line("bolt", 10, 4)});
  app.ok("send_native_po", {{"poId", po}});
  app.ok("receive_native_po", {{"poId", po}});
  const std::string line = w.line_id(po, 0);
  ASSERT_EQ(w.stock("bolt"), "30.0|2.0|\n");
  ASSERT_EQ(w.status(po), "received");

  correct(line, 6, " Two packs were short ");
  EXPECT_EQ(w.stock("bolt"), "22.0|2.0|\n");
  EXPECT_EQ(received(line), "6.0|\n");
  EXPECT_EQ(w.status(po), "sent");
  EXPECT_EQ(w.rows("SELECT line_id = '" + line + "', old_qty, new_qty, reason FROM receipt_corrections"),
            "1|10.0|6.0| Two packs were short |\n");
  // The correction row and its movement share one id, and the entry's source id ends with it.
  EXPECT_EQ(w.rows("SELECT a.part_id, a.adj_type, a.qty_delta, a.unit_cost, a.reason, a.reference = '" + line +
                   "' FROM inventory_adjustments a JOIN receipt_corrections c ON c.id = a.id"),
            "bolt|adjustment|-8.0|2.0| Two packs were short |1|\n");
  const std::string id = w.rows("SELECT id FROM receipt_corrections").substr(0, 36);
  // The receipt's 40.00 was back-posted first; the correction carries only the change.
  EXPECT_EQ(ledger(line),
            "L@40.00|1200|40.0|0.0|PO-1001|\n"
            "L@40.00|2150|0.0|40.0|PO-1001|\n"
            "L@correction-" +
                id +
                "|1200|0.0|16.0| Two packs were short |\n"
                "L@correction-" +
                id + "|2150|16.0|0.0| Two packs were short |\n");

  // The back-posting counts the corrected value as posted.
  EXPECT_EQ(app.ok("sync_gl")["po_receipts_posted"], 0);

  // Back up to the full order: the order is received again and the value comes back.
  correct(line, 10, "Found them");
  EXPECT_EQ(w.stock("bolt"), "30.0|2.0|\n");
  EXPECT_EQ(w.status(po), "received");
  EXPECT_EQ(w.rows("SELECT COUNT(*), SUM(l.credit - l.debit) FROM journal_entries e JOIN journal_entry_lines l ON "
                   "l.journal_entry_id = e.id JOIN accounts a ON a.id = l.account_id WHERE a.account_number = '2150'"),
            "3|40.0|\n");
  EXPECT_EQ(w.rows("SELECT COUNT(*) FROM receipt_corrections"), "2|\n");
}

TEST_F(ReceiptCorrections, StockAndAverageCostFollowTheCorrection) {
  struct Case {
    double qoh, avg_cost;  // of the wire before anything is received
    double received;       // by the receiving command, 10 ordered at 3.00
    double corrected;
    const char* stock;  // qoh|avg_cost| after
    const char* status;
  } cases[] = {
      // Nothing on hand: the line's cost per stock unit becomes the average.
      {0, 0, 0, 5, "5.0|3.0|\n", "sent"},
      // (6.00 + 2 x 3.00 + 8 x 3.00) / 14
      {4, 1.5, 2, 10, "14.0|2.57142857142857|\n", "received"},
      // All of the stock taken back: the average stays as it was.
      {0, 0, 10, 0, "0.0|3.0|\n", "sent"},
      // (6.00 + 4 x 3.00 - 3 x 3.00) / 7
      {6, 1.0, 4, 1, "7.0|1.28571428571429|\n", "sent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.corrected);
    SQLite::Statement set(app.db(), "UPDATE parts SET qoh = ?1, avg_cost = ?2 WHERE id = 'wire'");
    set.bind(1, c.qoh);
    set.bind(2, c.avg_cost);
    set.exec();
    const std::string po = w.order({PurchasingWorld::line("wire", 10, 3)});
    const std::string line = w.line_id(po, 0);
    if (c.received > 0)
      app.ok("receive_native_po_lines", {{"poId", po}, {"lines", {{{"line_id", line}, {"qty", c.received}}}}});
    correct(line, c.corrected);
    EXPECT_EQ(w.rows("SELECT qoh, round(avg_cost, 14) FROM parts WHERE id = 'wire'"), c.stock);
    EXPECT_EQ(w.status(po), c.status);
  }
}

TEST_F(ReceiptCorrections, TheSameQuantityWritesNothingButAKeyStillTakesItsReceipt) {
  const std::string po = w.received_order(5, 2);
  const std::string line = w.line_id(po, 0);
  app.ok("sync_gl");
  const std::string before = footprint();
  correct(line, 4.9999996);
  EXPECT_EQ(footprint(), before);

  Json keyed = args(line, 5);
  keyed["requestKey"] = "k-1";
  EXPECT_TRUE(app.ok("correct_po_receipt", keyed).is_null());
  EXPECT_EQ(w.rows("SELECT scope, payload, result FROM mutation_receipts"),
            "correct_po_receipt|[\"" + line + "\",5.0,\"Miscounted\"]|null|\n");

  // A real correction under a key runs once; the same key for anything else is refused.
  Json lower = args(line, 3);
  lower["requestKey"] = "k-2";
  EXPECT_TRUE(app.ok("correct_po_receipt", lower).is_null());
  EXPECT_TRUE(app.ok("correct_po_receipt", lower).is_null());
  EXPECT_EQ(w.stock("bolt"), "13.0|2.0|\n");
  EXPECT_EQ(w.rows("SELECT COUNT(*) FROM receipt_corrections"), "1|\n");
  lower["receivedQty"] = 2;
  EXPECT_EQ(app.err("correct_po_receipt", lower), "Request key was already used for different data");
}

TEST_F(ReceiptCorrections, RefusalsLeaveNothingBehind) {
  // A received order billed in full, one with a freight line, one whose bolts were used since.
  const std::string billed = w.received_order(10, 2);
  w.bill(20, billed);
  const std::string freight = w.order(
      {PurchasingWorld::line("nut", 2, 1), Json{{"description", "Freight"}, {"qty_ordered", 1}, {"unit_cost", 25}}});
  app.ok("receive_native_po", {{"poId", freight}});
  const std::string used = w.received_order(5, 2);
  w.sql("UPDATE parts SET qoh = 3 WHERE id = 'bolt'");
  // A half-received order with a bill above what it will have received after the raise.
  const std::string under = w.order({PurchasingWorld::line("nut", 10, 1)});
  app.ok("receive_native_po_lines", {{"poId", under}, {"lines", {{{"line_id", w.line_id(under, 0)}, {"qty", 8}}}}});
  w.bill(8, under);
  w.sql("UPDATE vendor_bills SET amount = 9.5 WHERE po_id = '" + under + "'");
  const std::string before = footprint();

  struct Case {
    Json args;
    std::string error;
  } cases[] = {
      {args(w.line_id(used, 0), 1, " \t"), "A reason is required"},
      {args("no-such-line", 1), "Query returned no rows"},
      {args(w.line_id(used, 0), 5.5), "Corrected receipt must be between zero and ordered quantity"},
      {args(w.line_id(used, 0), -1), "Corrected receipt must be between zero and ordered quantity"},
      {args(w.line_id(billed, 0), 9.99), "Void or correct the linked vendor bill before reducing this receipt"},
      // A raise is refused too while the order would still fall short of its bills.
      {args(w.line_id(under, 0), 9), "Void or correct the linked vendor bill before reducing this receipt"},
      // Refused only after the back-posting ran, which is rolled back with it.
      {args(w.line_id(freight, 1), 0), "Receipt correction requires an inventory part"},
      // 3 bolts on hand cannot give back 4.
      {args(w.line_id(used, 0), 1), "Received material has already been consumed; reconcile its downstream cost first"},
      {Json{{"lineId", "x"}, {"receivedQty", "5"}, {"reason", "r"}},
       "invalid args `receivedQty` for command `correct_po_receipt`: invalid type: string \"5\", expected f64"},
  };
  for (const Case& c : cases) {
    Json keyed = c.args;
    keyed["requestKey"] = "k-refused";
    EXPECT_EQ(app.err("correct_po_receipt", keyed), c.error) << c.args.dump();
    EXPECT_EQ(footprint(), before) << c.args.dump();
    EXPECT_TRUE(autocommit());
  }
  // Billed exactly what stays received passes.
  correct(w.line_id(under, 0), 9.5);
}

TEST_F(ReceiptCorrections, StockValueLeftWithoutStockIsRefused) {
  const std::string po = w.received_order(5, 2);  // 15 bolts, 30.00 of value
  // Taking back 5 bolts at 2.00 from 5 bolts now worth 1.00 each would leave -5.00 of value and no stock;
  // from 5 bolts at 2.00 it leaves neither.
  w.sql("UPDATE parts SET qoh = 5, avg_cost = 1.0 WHERE id = 'bolt'");
  EXPECT_EQ(app.err("correct_po_receipt", args(w.line_id(po, 0), 0)),
            "Received material has already been consumed; reconcile its downstream cost first");
  w.sql("UPDATE parts SET qoh = 5, avg_cost = 2.0 WHERE id = 'bolt'");
  correct(w.line_id(po, 0), 0);
  EXPECT_EQ(w.stock("bolt"), "0.0|2.0|\n");
}

TEST_F(ReceiptCorrections, TakingBackEveryReceivedUnitLeavesNoStockBehind) {
  // Boxes of 3: 1.1 and 1.7 boxes come in as 3.3 and 5.1 feet, 8.4 in all, while the line's 2.8 boxes go back out
  // as 8.399999999999999 feet; what is left within the quantity tolerance of zero is no stock.
  app.ok("set_purchase_units", {{"partId", "wire"}, {"purchaseUom", "BOX"}, {"stockPerPurchase", 3}});
  const std::string po = w.order({PurchasingWorld::line("wire", 5, 3)});
  app.ok("send_native_po", {{"poId", po}});
  const std::string line = w.line_id(po, 0);
  for (double boxes : {1.1, 1.7})
    app.ok("receive_native_po_lines", {{"poId", po}, {"lines", {{{"line_id", line}, {"qty", boxes}}}}});
  correct(line, 0);
  EXPECT_EQ(w.rows("SELECT qoh = 0, avg_cost FROM parts WHERE id = 'wire'"), "1|1.0|\n");
}

TEST_F(ReceiptCorrections, ALockedMonthEndsTheCorrectionWithThatMonthsMessage) {
  // The receipt was made in a month now locked: the back-posting cannot post this line, and says why.
  const std::string po = w.received_order(5, 2);
  const std::string other = w.received_order(1, 2);
  w.sql("UPDATE inventory_adjustments SET created_at = '2030-01-15 10:00:00' WHERE reference = '" + po + "'");
  w.lock_month("2030-01-15");
  const std::string before = footprint();
  EXPECT_EQ(app.err("correct_po_receipt", args(w.line_id(po, 0), 4)), "Accounting period 2030-01 is locked");
  // Nothing stays, not even the other order's receipt that the back-posting could post.
  EXPECT_EQ(footprint(), before);
  EXPECT_TRUE(autocommit());

  // Once posted, the correction's own entry is dated today: a locked current month stops it.
  w.unlock_all();
  app.ok("sync_gl");
  w.lock_month(today_local());
  const std::string posted = footprint();
  EXPECT_EQ(app.err("correct_po_receipt", args(w.line_id(other, 0), 0)), "Current accounting period is locked");
  EXPECT_EQ(footprint(), posted);
}

TEST_F(ReceiptCorrections, ACancelledOrderKeepsItsStatus) {
  const std::string po = w.order({PurchasingWorld::line("bolt", 10, 2)});
  const std::string line = w.line_id(po, 0);
  app.ok("receive_native_po_lines", {{"poId", po}, {"lines", {{{"line_id", line}, {"qty", 4}}}}});
  app.ok("cancel_native_po", {{"poId", po}});
  correct(line, 3);
  EXPECT_EQ(received(line), "3.0|\n");
  EXPECT_EQ(w.status(po), "cancelled");
}

}  // namespace
}  // namespace plixa::test
