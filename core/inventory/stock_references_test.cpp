// The numbers a part's history shows in place of the ids its movements keep: every kind of document that moves
// stock, made through the commands, then asked for with the references the history lists.
#include <gtest/gtest.h>

#include <map>

#include "tests/support/test_support.h"

namespace plixa::test {

// Runs one part through a purchase receipt, two kinds of shipment, a customer return, a production
// report and a manual movement, then resolves the references in its history and compares the whole
// history by reason.
TEST(StockReferenceNumbers, EachMovementsReferenceNamesItsDocumentByNumber) {
  App app;
  const std::string vendor = app.ok("create_vendor", {{"input", {{"name", "Steel Co"}}}})["id"];
  const std::string customer = app.ok("create_customer", {{"input", {{"name", "Acme Tools"}}}})["id"];
  // The opening 20 covers both shipments and must not appear as a movement of its own, because the
  // expected history has just six rows.
  const std::string rod =
      app.ok("create_part", {{"input", {{"description", "Rod"}, {"qoh", 20}, {"avg_cost", 5}}}})["id"];

  const Json po = app.ok(
      "create_native_po",
      {{"input", {{"vendor_id", vendor}, {"lines", {{{"part_id", rod}, {"qty_ordered", 4}, {"unit_cost", 5}}}}}}});
  const Json po_line = app.ok("get_native_po_detail", {{"id", po["id"]}})["lines"][0];
  app.ok("receive_native_po_lines", {{"poId", po["id"]}, {"lines", {{{"line_id", po_line["id"]}, {"qty", 4}}}}});

  // Two lines, because each leaves stock by its own command: the first through ship_so_line, whose
  // movement resolves to the order number, the second through create_shipment, whose movement
  // resolves to the shipment number.
  const Json so =
      app.ok("create_sales_order", {{"input",
                                     {{"customer_id", customer},
                                      {"lines",
                                       {{{"part_id", rod}, {"description", "Rod"}, {"qty", 2}, {"unit_price", 9}},
                                        {{"part_id", rod}, {"description", "Rod"}, {"qty", 3}, {"unit_price", 9}}}}}}});
  // Index 0 must be the line of 2 and index 1 the line of 3, as entered, since each is shipped in
  // full below.
  const Json so_lines = app.ok("get_sales_order_detail", {{"id", so["id"]}})["lines"];
  app.ok("ship_so_line", {{"input", {{"line_id", so_lines[0]["id"]}, {"qty", 2}}}});
  const Json shipment =
      app.ok("create_shipment",
             {{"input", {{"sales_order_id", so["id"]}, {"lines", {{{"so_line_id", so_lines[1]["id"]}, {"qty", 3}}}}}}});

  const Json rma = app.ok("create_rma", {{"input", {{"customer_id", customer}, {"original_so_id", so["id"]}}}});
  app.ok("add_rma_line", {{"input", {{"rma_id", rma["id"]}, {"part_id", rod}, {"quantity", 1}, {"unit_price", 9}}}});
  app.ok("authorize_rma", {{"id", rma["id"]}});
  app.ok("receive_rma", {{"id", rma["id"]}});

  // The bill has no component lines, so the report on the work order adds only the output movement
  // to the rod's history.
  const std::string bom = app.ok("create_bom", {{"input", {{"output_part_id", rod}, {"lines", Json::array()}}}})["id"];
  const Json wo = app.ok("create_work_order", {{"input", {{"bom_id", bom}, {"qty_to_produce", 1}}}});
  app.ok("start_work_order", {{"id", wo["id"]}});
  app.ok("report_production",
         {{"woId", wo["id"]}, {"goodQty", 1}, {"scrapQty", 0}, {"reworkQty", 0}, {"reason", "Shift 1"}});
  // Given a reference but no reason, so it lands under the empty reason, and its free text
  // resolves to nothing and shows the dash.
  app.ok("create_adjustment",
         {{"input", {{"part_id", rod}, {"adj_type", "receipt"}, {"qty_delta", 1}, {"reference", "bin 4 recount"}}}});

  // What the history lists, each reason with the number its reference names (or none).
  Json references = Json::array();
  for (const Json& row : app.ok("list_adjustments", {{"partId", rod}}))
    if (!row["reference"].is_null()) references.push_back(row["reference"]);
  const Json numbers = app.ok("get_stock_reference_numbers", {{"references", references}});
  // A multimap keeps two movements that share a reason, so an unexpected duplicate fails the
  // comparison instead of vanishing, and the order of the list between reasons does not matter.
  std::multimap<std::string, std::string> by_reason;
  for (const Json& row : app.ok("list_adjustments", {{"partId", rod}})) {
    const std::string reference = row["reference"].is_null() ? "" : row["reference"].get<std::string>();
    const std::string reason = row["reason"].is_null() ? "" : row["reason"].get<std::string>();
    by_reason.emplace(reason, numbers.value(reference, "—"));
  }
  EXPECT_EQ(by_reason, (std::multimap<std::string, std::string>{
                           {"PO receipt", po["po_number"].get<std::string>()},
                           {"SO shipment", so["order_number"].get<std::string>()},
                           {"Shipment " + shipment["shipment_number"].get<std::string>(),
                            shipment["shipment_number"].get<std::string>()},
                           {"RMA return", rma["rma_number"].get<std::string>()},
                           {"Production output", wo["wo_number"].get<std::string>()},
                           {"", "—"},
                       }));
}

TEST(StockReferenceNumbers, FreeTextAndUnknownIdsAreLeftOutAndTheArgumentIsChecked) {
  App app;
  EXPECT_EQ(app.ok("get_stock_reference_numbers", {{"references", {"bin 4", "0f0e0d0c-0000-4000-8000-000000000000"}}}),
            Json::object());
  EXPECT_EQ(app.ok("get_stock_reference_numbers", {{"references", Json::array()}}), Json::object());
  // A bare string where the list belongs, and no argument at all, must each give an error; its
  // wording is left open.
  EXPECT_NE(app.err("get_stock_reference_numbers", {{"references", "bin 4"}}), "");
  EXPECT_NE(app.err("get_stock_reference_numbers"), "");
}

}  // namespace plixa::test
