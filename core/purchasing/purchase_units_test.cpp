// Purchase units through get_purchase_units and set_purchase_units: the defaults, the normalized unit and its
// refusals, and the stale setup after the part's own unit changes, which also stops ordering the part.
#include <gtest/gtest.h>

#include "core/purchasing/purchasing_fixture.h"

namespace plixa::test {
namespace {

struct PurchaseUnits : ::testing::Test {
  PurchasingWorld w;
  App& app = w.app;
  Json set(const std::string& part, const std::string& unit, double factor) {
    return Json{{"partId", part}, {"purchaseUom", unit}, {"stockPerPurchase", factor}};
  }
  std::string stored(const std::string& part) {
    return w.rows("SELECT purchase_uom, stock_uom, stock_per_purchase FROM part_purchase_units WHERE part_id = '" +
                  part + "'");
  }
};

TEST_F(PurchaseUnits, APartWithoutSetupIsBoughtInItsOwnUnit) {
  EXPECT_EQ(app.ok("get_purchase_units", {{"partId", "wire"}}).dump(),
            R"({"purchase_uom":"FT","stock_uom":"FT","stock_per_purchase":1.0})");
  EXPECT_EQ(app.err("get_purchase_units", {{"partId", "nope"}}), "Query returned no rows");
  EXPECT_EQ(app.err("get_purchase_units", Json::object()),
            "invalid args `partId` for command `get_purchase_units`: command get_purchase_units missing required key "
            "partId");
}

TEST_F(PurchaseUnits, TheUnitIsNormalizedAndChecked) {
  w.sql("UPDATE parts SET uom = 'OZ' WHERE id = 'wire'");
  struct Case {
    const char* unit;
    double factor;
    const char* error;   // "" when stored
    const char* stored;  // the row afterwards
  };
  const Case cases[] = {
      {" lbs ", 16, "", "LB|OZ|16.0|\n"},
      {"box-10", 4, "", "BOX-10|OZ|4.0|\n"},
      {"straße", 2, "", "STRASSE|OZ|2.0|\n"},
      {"ﬃ", 2, "", "FFI|OZ|2.0|\n"},    // one letter upper-cased into three
      {"шт٣", 5, "", "ШТ٣|OZ|5.0|\n"},  // letters and digits of other scripts
      {"ABCDEFGHIJKLMNOP", 3, "", "ABCDEFGHIJKLMNOP|OZ|3.0|\n"},
      {"ABCDEFGHIJKLMNOPQ", 3, "Enter a purchasing unit and a positive finite conversion factor", ""},
      {"BOX 10", 3, "Enter a purchasing unit and a positive finite conversion factor", ""},
      {"   ", 3, "Enter a purchasing unit and a positive finite conversion factor", ""},
      {"BOX", 0, "Enter a purchasing unit and a positive finite conversion factor", ""},
      {"BOX", -2, "Enter a purchasing unit and a positive finite conversion factor", ""},
      {"BOX", 1e-310, "Enter a purchasing unit and a positive finite conversion factor", ""},
      {" oz", 12, "Identical purchasing and stock units require a factor of 1", ""},
      {" oz", 1, "", "OZ|OZ|1.0|\n"},
  };
  for (const Case& c : cases) {
    w.sql("DELETE FROM part_purchase_units");
    Reply r = app.call("set_purchase_units", set("wire", c.unit, c.factor));
    EXPECT_EQ(r.ok ? "" : r.error, c.error) << c.unit;
    EXPECT_EQ(stored("wire"), c.stored) << c.unit;
    if (r.ok) {
      EXPECT_TRUE(r.value.is_null());
    }
  }
  // A refusal keeps the setup that was there; an unknown part is refused before its unit is looked at.
  app.ok("set_purchase_units", set("wire", "LB", 16));
  EXPECT_EQ(app.err("set_purchase_units", set("wire", "BAD UNIT", 2)),
            "Enter a purchasing unit and a positive finite conversion factor");
  EXPECT_EQ(app.err("set_purchase_units", set("nope", "BAD UNIT", 0)), "Query returned no rows");
  EXPECT_EQ(stored("wire"), "LB|OZ|16.0|\n");
}

TEST_F(PurchaseUnits, AChangedStockUnitMakesTheSetupStaleUntilSavedAgain) {
  app.ok("set_purchase_units", set("bolt", "box", 12));
  const std::string po = w.order({PurchasingWorld::line("bolt", 2, 30)});

  // Letter case and surrounding spaces of the part's unit do not count as a change.
  w.sql("UPDATE parts SET uom = ' ea ' WHERE id = 'bolt'");
  EXPECT_EQ(app.ok("get_purchase_units", {{"partId", "bolt"}}).dump(),
            R"({"purchase_uom":"BOX","stock_uom":" ea ","stock_per_purchase":12.0})");

  w.sql("UPDATE parts SET uom = 'PC' WHERE id = 'bolt'");
  const char* stale = "Stock unit changed; update purchasing units before ordering";
  EXPECT_EQ(app.err("get_purchase_units", {{"partId", "bolt"}}), stale);
  EXPECT_EQ(app.err("create_native_po",
                    {{"input", {{"vendor_id", "v1"}, {"lines", Json::array({PurchasingWorld::line("bolt", 1, 30)})}}}}),
            stale);

  app.ok("set_purchase_units", set("bolt", "CASE", 50));
  EXPECT_EQ(app.ok("get_purchase_units", {{"partId", "bolt"}}).dump(),
            R"({"purchase_uom":"CASE","stock_uom":"PC","stock_per_purchase":50.0})");
  // The order made earlier keeps the units it was made with.
  EXPECT_EQ(
      w.rows("SELECT purchase_uom, stock_uom, stock_per_purchase FROM native_po_lines WHERE po_id = '" + po + "'"),
      "BOX|EA|12.0|\n");
}

}  // namespace
}  // namespace plixa::test
