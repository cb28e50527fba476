// A started program with helpers to lay out parts and bills of materials for the BOM tests.
#pragma once
#include <SQLiteCpp/Statement.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/util/ids.h"
#include "tests/support/test_support.h"

namespace plixa::test {

// GoogleTest builds a new fixture object for each test, so each one starts with its own App. The
// members are public because free helpers such as chain() in the explosion tests use them through
// a reference.
class BomTest : public ::testing::Test {
 public:
  App app;

  // Parts are master data of their own; these tests write the rows they need directly.
  std::string part(const std::string& number, double avg_cost = 0.0, double qoh = 0.0,
                   std::optional<std::string> description = std::nullopt) {
    std::string id = new_uuid_v4();
    SQLite::Statement st(app.db(),
                         "INSERT INTO parts (id, part_number, description, avg_cost, qoh) VALUES (?1, ?2, ?3, ?4, ?5)");
    st.bind(1, id);
    st.bind(2, number);
    // A missing description is bound as SQL NULL, which comes back as a JSON null and not as an
    // empty string.
    if (description)
      st.bind(3, *description);
    else
      st.bind(3);
    st.bind(4, avg_cost);
    st.bind(5, qoh);
    st.exec();
    return id;
  }

  // Changes the part row only. BOM lines created earlier keep the cost they were given then.
  void set_avg_cost(const std::string& part_id, double avg_cost) {
    SQLite::Statement st(app.db(), "UPDATE parts SET avg_cost = ?2 WHERE id = ?1");
    st.bind(1, part_id);
    st.bind(2, avg_cost);
    st.exec();
  }

  // A BOM through the command; returns its id.
  std::string bom(const std::string& output_part_id, const std::vector<std::pair<std::string, double>>& lines,
                  std::optional<double> qty_produced = std::nullopt) {
    Json in{{"output_part_id", output_part_id}};
    // Left out of the request when not given, so that the command's own default applies.
    if (qty_produced) in["qty_produced"] = *qty_produced;
    in["lines"] = Json::array();
    for (const auto& [component, qty] : lines) in["lines"].push_back({{"component_part_id", component}, {"qty", qty}});
    return app.ok("create_bom", {{"input", in}})["id"].get<std::string>();
  }

  Json detail(const std::string& bom_id) { return app.ok("get_bom_detail", {{"id", bom_id}}); }

  std::vector<std::string> line_ids(const std::string& bom_id) {
    std::vector<std::string> ids;
    // Held in a local because looping directly over a member of the returned temporary could leave
    // the loop with a dangling reference.
    Json d = detail(bom_id);
    for (const Json& l : d["lines"]) ids.push_back(l["id"].get<std::string>());
    return ids;
  }

  void link(const std::string& line_id, const std::string& sub_bom_id) {
    app.ok("link_sub_bom", {{"bomLineId", line_id}, {"subBomId", sub_bom_id}});
  }

  // Reads the first column of the first row, so the query should return a single number.
  long long count(const std::string& sql) { return app.db().execAndGet(sql).getInt64(); }
};

}  // namespace plixa::test
