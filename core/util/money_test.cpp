// Money rounding: the helper itself, and the money fields that are rounded to cents where they are stored.
#include <SQLiteCpp/Statement.h>

#include "core/production/work_order_fixture.h"
#include "core/util/money.h"

namespace plixa::test {
namespace {

TEST(RoundCents, HalvesGoAwayFromZeroAsWritten) {
  // Each of these halves is stored in a double a little below or above its written value.
  const std::vector<std::pair<double, double>> cases = {
      {1.005, 1.01}, {-1.005, -1.01}, {0.285, 0.29},   {-0.285, -0.29}, {2.675, 2.68},
      {1.004, 1.0},  {10.005, 10.01}, {0.125, 0.13},   {-0.125, -0.13}, {1234567.895, 1234567.9},
      {0.0, 0.0},    {-0.004, 0.0},   {99.999, 100.0}, {0.1 + 0.2, 0.3}};
  for (const auto& [in, out] : cases) EXPECT_EQ(round_cents(in), out) << in;
  EXPECT_FALSE(std::signbit(round_cents(-0.004))) << "no negative zero";
  EXPECT_EQ(round_cents(std::optional<double>{}), std::nullopt);
  EXPECT_EQ(round_cents(std::optional<double>{-2.675}), -2.68);
}

// The stored text of one column of one row.
std::string stored(App& app, const std::string& table, const std::string& column, const std::string& id) {
  SQLite::Statement st(app.db(), "SELECT CAST(" + column + " AS TEXT) FROM " + table + " WHERE id = ?1");
  st.bind(1, id);
  EXPECT_TRUE(st.executeStep()) << table << " " << id;
  return st.getColumn(0).getString();
}

using StoredMoney = WorkOrderTest;

TEST_F(StoredMoney, PricesLimitsAndRatesAreStoredInCents) {
  std::string customer = app.ok("create_customer", {{"input", {{"name", "Acme"}, {"credit_limit", 10.005}}}})["id"];
  EXPECT_EQ(stored(app, "customers", "credit_limit", customer), "10.01");
  app.ok("update_customer", {{"input", {{"id", customer}, {"credit_limit", 2.675}}}});
  EXPECT_EQ(stored(app, "customers", "credit_limit", customer), "2.68");

  std::string p = app.ok("create_part", {{"input", {{"description", "Bolt"}, {"list_price", 10.005}}}})["id"];
  EXPECT_EQ(stored(app, "parts", "list_price", p), "10.01");
  app.ok("update_part", {{"input", {{"id", p}, {"list_price", 0.285}}}});
  EXPECT_EQ(stored(app, "parts", "list_price", p), "0.29");

  std::string b = routed_bom({{"Cut", "Saw", 1.0, 10.005, 10}});
  Json bom_ops = app.ok("list_bom_operations", {{"bomId", b}});
  EXPECT_EQ(bom_ops[0]["labor_rate"], 10.01);
  // A work order copies its BOM's routing; an operation added to it is rounded the same way.
  std::string wo = work_order(b);
  app.ok("add_wo_operation", {{"input", {{"wo_id", wo}, {"operation_name", "Weld"}, {"labor_rate", 1.005}}}});
  Json wo_ops = operations(wo);
  EXPECT_EQ(wo_ops[0]["labor_rate"], 10.01);
  EXPECT_EQ(wo_ops[1]["labor_rate"], 1.01);
}

}  // namespace
}  // namespace plixa::test
