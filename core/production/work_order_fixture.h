// A started program with a BOM to build and helpers to make work orders from it through the commands.
#pragma once
#include <string>
#include <tuple>
#include <vector>

#include "core/inventory/bom_fixture.h"
#include "tests/support/query_rows.h"

namespace plixa::test {

// One routing step of a BOM: name, work center, estimated hours, labour rate, sort order.
using RoutingStep = std::tuple<std::string, std::string, double, double, int>;

class WorkOrderTest : public BomTest {
 public:
  std::string output = part("ACT-1", 0.0, 0.0, "Actuator");
  std::string rod = part("ROD-1", 2.0, 100.0);

  // A BOM building `output` from rods, with the given routing.
  std::string routed_bom(const std::vector<RoutingStep>& steps) {
    std::string id = bom(output, {{rod, 2}});
    for (const auto& [name, center, hours, rate, sort] : steps)
      app.ok("add_bom_operation", {{"input",
                                    {{"bom_id", id},
                                     {"operation_name", name},
                                     {"work_center", center},
                                     {"estimated_hours", hours},
                                     {"labor_rate", rate},
                                     {"sort_order", sort}}}});
    return id;
  }

  Json create(const std::string& bom_id, double qty = 1.0) {
    return app.ok("create_work_order", {{"input", {{"bom_id", bom_id}, {"qty_to_produce", qty}}}});
  }
  std::string work_order(const std::string& bom_id, double qty = 1.0) {
    return create(bom_id, qty)["id"].get<std::string>();
  }

  // The work order's operations as the page reads them.
  Json operations(const std::string& wo_id) { return app.ok("get_wo_operations", {{"woId", wo_id}}); }
  std::string add_operation(const Json& input) {
    return app.ok("add_wo_operation", {{"input", input}}).get<std::string>();
  }

  std::string rows(const std::string& sql) { return query_rows(app.db(), sql); }
  void exec(const std::string& sql) { app.db().exec(sql); }
};

}  // namespace plixa::test
