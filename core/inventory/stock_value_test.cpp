// The moving average of a receipt into stock, and the receipts that take it through the dispatcher: into stock
// below zero the receipt's own cost, and the ledger's inventory stays on the stock value.
#include "core/inventory/stock_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "tests/support/query_rows.h"
#include "tests/support/test_support.h"

namespace plixa::test {
namespace {

TEST(StockValuation, AReceiptNeverLeavesANegativeOrUnboundedAverage) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    double qoh, avg_cost, qty, value;
    std::optional<double> average;
  } cases[] = {
      {"into stock: value in stock plus value received over the new quantity", 10, 2, 60, 150, 170.0 / 70},
      {"into empty stock: the receipt's own cost", 0, 7, 4, 10, 2.5},
      {"into stock one short at 100: 2 at 2 each give 2, not -96", -1, 100, 2, 4, 2.0},
      {"into stock staying below zero: the receipt's own cost", -5, 100, 2, 8, 4.0},
      {"at the stock's own average: exactly that average", 3, 2.5, 7, 17.5, 2.5},
      {"a stored negative average does not drag the result below zero", 10, -5, 1, 3, 3.0},
      {"nothing received", 10, 2, 0, 0, std::nullopt},
      {"a negative receipt value", 0, 2, 1, -1, std::nullopt},
      {"an unbounded value", 10, 2, 1, kInf, std::nullopt},
      {"a quantity that is no number", 10, 2, std::nan(""), 1, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<double> got = average_cost_after_receipt(c.qoh, c.avg_cost, c.qty, c.value);
    ASSERT_EQ(got.has_value(), c.average.has_value()) << c.name;
    if (got) EXPECT_DOUBLE_EQ(*got, *c.average) << c.name;
  }
}

// A part one unit short at 100.00, as an older version of the program could leave it, with the ledger carrying
// that negative value.
class ReceiptsBelowZero : public ::testing::Test {
 public:
  App app;
  std::string part = app.ok("create_part", {{"input", {{"description", "Actuator"}}}})["id"];

  ReceiptsBelowZero() {
    app.db().exec("UPDATE parts SET qoh = -1, avg_cost = 100 WHERE id = '" + part + "'");
    issued_in_ledger(100);
  }
  // The ledger side of stock issued below zero: `value` out of inventory into cost of sales.
  void issued_in_ledger(double value) {
    app.ok("create_manual_je", {{"entryDate", "2026-12-01"},
                                {"description", "Issued below zero"},
                                {"lines",
                                 {{{"account_id", "acc-5100"}, {"debit", value}, {"credit", 0}},
                                  {{"account_id", "acc-1200"}, {"debit", 0}, {"credit", value}}}}});
  }
  std::string stock() { return query_rows(app.db(), "SELECT qoh, avg_cost FROM parts WHERE id = '" + part + "'"); }
  // After the back-posting: the inventory account against the stock value.
  void ledger_on_stock() {
    app.ok("sync_gl");
    double inventory = 0.0;
    const Json tb = app.ok("trial_balance", {{"asOf", "2999-12-31"}});
    for (const Json& l : tb["lines"])
      if (l["account_number"] == "1200") inventory = l["net_balance"].get<double>();
    EXPECT_DOUBLE_EQ(inventory, app.db().execAndGet("SELECT ROUND(SUM(qoh * avg_cost), 2) FROM parts").getDouble());
  }
};

TEST_F(ReceiptsBelowZero, APoReceiptIntoNegativeStockTakesItsOwnCostAndTheLedgerFollowsTheStock) {
  const std::string vendor = app.ok("create_vendor", {{"input", {{"name", "Steel Co"}}}})["id"];
  const std::string po =
      app.ok("create_native_po",
             {{"input",
               {{"vendor_id", vendor}, {"lines", {{{"part_id", part}, {"qty_ordered", 3}, {"unit_cost", 4}}}}}}})["id"];
  app.ok("receive_native_po", {{"poId", po}});
  EXPECT_EQ(stock(), "2.0|4.0|\n");
  ledger_on_stock();
}

// A correction that raises what a line received, landing on stock below zero, prices the units at the line's cost:
// one unit of line A at 4.00 and two of line B at 2.00 received (2 at 2.00), three issued (-1 at 2.00), then
// line A corrected from 1 to 3 leaves 1 at 4.00 (not the blend (-2 + 8) / 1 = 6), and the ledger follows the stock.
TEST_F(ReceiptsBelowZero, AReceiptCorrectionOntoNegativeStockTakesTheLineCostAndTheLedgerFollowsTheStock) {
  const std::string vendor = app.ok("create_vendor", {{"input", {{"name", "Steel Co"}}}})["id"];
  const std::string po =
      app.ok("create_native_po", {{"input",
                                   {{"vendor_id", vendor},
                                    {"lines",
                                     {{{"part_id", part}, {"qty_ordered", 3}, {"unit_cost", 4}},
                                      {{"part_id", part}, {"qty_ordered", 2}, {"unit_cost", 2}}}}}}})["id"];
  const Json lines = app.ok("get_native_po_detail", {{"id", po}})["lines"];
  const std::string line_a = lines[0]["id"], line_b = lines[1]["id"];
  app.ok("receive_native_po_lines", {{"poId", po}, {"lines", {{{"line_id", line_a}, {"qty", 1}}}}});
  app.ok("receive_native_po_lines", {{"poId", po}, {"lines", {{{"line_id", line_b}, {"qty", 2}}}}});
  EXPECT_EQ(stock(), "2.0|2.0|\n");
  // Three issued below zero, as an older version of the program could, with the ledger following.
  app.db().exec("UPDATE parts SET qoh = -1 WHERE id = '" + part + "'");
  issued_in_ledger(6);
  app.ok("correct_po_receipt", {{"lineId", line_a}, {"receivedQty", 3}, {"reason", "Miscounted"}});
  EXPECT_EQ(stock(), "1.0|4.0|\n");
  ledger_on_stock();
}

TEST_F(ReceiptsBelowZero, ACountGainFromNegativeStockKeepsTheCostAndTheLedgerFollowsTheStock) {
  app.ok("create_adjustment",
         {{"input", {{"part_id", part}, {"adj_type", "count"}, {"qty_delta", 0}, {"reason", "Count"}}},
          {"countedQty", 2},
          {"expectedQoh", -1}});
  EXPECT_EQ(stock(), "2.0|100.0|\n");
  ledger_on_stock();
}

}  // namespace
}  // namespace plixa::test
