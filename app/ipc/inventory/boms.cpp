// Commands of bills of materials: headers and lines, substitutes and sub-assembly links, the explosion,
// and routing operations.
#include "core/inventory/boms.h"
#include "app/ipc/dispatcher.h"
#include "app/ipc/handler_kit.h"
#include "core/inventory/bom_explosion.h"
#include "core/inventory/bom_operations.h"
#include "core/inventory/bom_substitutes.h"

namespace plixa {
namespace {

// Both fields are required, and the part is read before the quantity. The same reader serves the
// lines of a new BOM and the single line of add_bom_line.
BomLineInput read_line(RecordReader& r) { return BomLineInput{r.text("component_part_id"), r.number("qty")}; }

// Filled in statement by statement, so a missing output_part_id is reported before any fault in
// the lines. A missing array and a value of another type get different messages; an empty array
// passes and gives a BOM input without lines.
CreateBom read_create_bom(RecordReader& r) {
  CreateBom in;
  in.output_part_id = r.text("output_part_id");
  in.qty_produced = r.opt_number("qty_produced");
  in.description = r.opt_text("description");
  if (!r.has("lines")) throw RecordError(missing_field("lines"));
  const Json& lines = r.raw("lines");
  if (!lines.is_array()) throw RecordError(invalid_type(lines, "a sequence"));
  for (const Json& item : lines) {
    // Each item gets its own reader, so a fault in a line is described against the line's struct
    // and not against CreateBom. One bad line rejects the whole input.
    RecordReader line(item, "struct BomLineInput");
    in.lines.push_back(read_line(line));
  }
  return in;
}

Json to_json(const BomSummary& s) {
  return Json{{"id", s.id},
              {"bom_number", s.bom_number},
              {"output_part_id", s.output_part_id},
              {"output_part_number", s.output_part_number},
              {"output_part_description", opt_json(s.output_part_description)},
              {"qty_produced", s.qty_produced},
              {"total_cost", s.total_cost},
              {"line_count", s.line_count},
              {"created_at", s.created_at}};
}

Json to_json(const BomLineDetail& l) {
  return Json{{"id", l.id},
              {"component_part_id", l.component_part_id},
              {"part_number", l.part_number},
              {"description", opt_json(l.description)},
              {"qty", l.qty},
              {"unit_cost", l.unit_cost},
              {"line_cost", l.line_cost}};
}

Json to_json(const BomDetail& d) {
  // The lines are built first and then moved into the object, which spares a second copy of the
  // array.
  Json lines = Json::array();
  for (const auto& l : d.lines) lines.push_back(to_json(l));
  return Json{{"id", d.id},
              {"bom_number", d.bom_number},
              {"output_part_id", d.output_part_id},
              {"output_part_number", d.output_part_number},
              {"output_part_description", opt_json(d.output_part_description)},
              {"qty_produced", d.qty_produced},
              {"description", opt_json(d.description)},
              {"total_cost", d.total_cost},
              {"cost_per_unit", d.cost_per_unit},
              {"created_at", d.created_at},
              {"lines", std::move(lines)}};
}

Json to_json(const BomSubstitute& s) {
  return Json{{"id", s.id},
              {"part_id", s.part_id},
              {"part_number", s.part_number},
              {"description", opt_json(s.description)},
              {"conversion_factor", s.conversion_factor},
              {"priority", s.priority},
              {"qoh", s.qoh}};
}

// Lets a whole list of substitutes be written under the same name as one of them. It serves both
// the tree rows below and the by_id handler of get_bom_line_substitutes, which needs a writer for
// the full result. Inside json_array the row type comes from the vector, which picks the
// single-substitute overload.
Json to_json(const std::vector<BomSubstitute>& subs) { return json_array(subs, to_json); }

// The flat list: each distinct line's row is built once, and each path's row is a copy of it with the
// path's level and extended figures.
Json to_json(const BomTree& tree) {
  // Entry i must stay the row of tree.lines[i], because the tree's rows refer to their line by
  // index. The zeros for level, extended_qty and extended_cost only hold the place of figures that
  // differ by path. A line reached by two paths is thus converted once, substitutes included, and
  // gives two rows in the answer.
  std::vector<Json> shared;
  shared.reserve(tree.lines.size());
  for (const BomTreeLine& l : tree.lines)
    shared.push_back(Json{{"level", 0},
                          {"bom_id", l.bom_id},
                          {"bom_number", l.bom_number},
                          {"part_id", l.part_id},
                          {"part_number", l.part_number},
                          {"description", opt_json(l.description)},
                          {"qty_per_parent", l.qty_per_parent},
                          {"extended_qty", 0.0},
                          {"unit_cost", l.unit_cost},
                          {"extended_cost", 0.0},
                          {"has_sub_bom", l.has_sub_bom},
                          {"substitutes", to_json(l.substitutes)}});
  Json out = Json::array();
  // The number of rows is known, so the array gets its room at once and does not move its rows
  // while it grows.
  out.get_ref<Json::array_t&>().reserve(tree.rows.size());
  for (const BomTreeRow& r : tree.rows) {
    // A copy is needed, since a later row may use the same line again. The index is not checked,
    // so r.line has to be below tree.lines.size(). The reference is used only within this turn of
    // the loop, before the next row is added.
    Json& row = out.emplace_back(shared[r.line]);
    // These three keys already exist in the copy, so the assignments replace the zeros and add no
    // fields.
    row["level"] = r.level;
    row["extended_qty"] = r.extended_qty;
    row["extended_cost"] = r.extended_cost;
  }
  return out;
}

Json to_json(const MaterialRequirement& m) {
  return Json{{"part_id", m.part_id},
              {"part_number", m.part_number},
              {"description", opt_json(m.description)},
              {"total_qty", m.total_qty},
              {"unit_cost", m.unit_cost},
              {"total_cost", m.total_cost},
              {"qoh", m.qoh},
              {"shortage", m.shortage}};
}

Json to_json(const BomOperation& op) {
  return Json{{"id", op.id},
              {"bom_id", op.bom_id},
              {"operation_name", op.operation_name},
              {"work_center", op.work_center},
              {"estimated_hours", op.estimated_hours},
              {"labor_rate", op.labor_rate},
              {"sort_order", op.sort_order},
              {"created_at", op.created_at}};
}

// The handlers written out here read and check their arguments before taking the lock, so a
// malformed request never waits for the database or holds it. In most of them the answer is also
// built before the lock is released, as the lock object lives until the handler returns.
void register_boms(CommandTable& t) {
  t.on("create_bom", [](AppState* state, const Args& a) -> Json {
    auto input = a.record("input", "struct CreateBom", read_create_bom);
    DbLock db(*state);
    CreatedBom made = create_bom(db.conn(), input);
    return Json{{"id", made.id}, {"bom_number", made.bom_number}};
  });
  t.on("add_bom_line", [](AppState* state, const Args& a) -> Json {
    auto bom_id = a.text("bomId");
    auto line = a.record("line", "struct BomLineInput", read_line);
    DbLock db(*state);
    return add_bom_line(db.conn(), bom_id, line);
  });
  t.on("remove_bom_line", by_id("lineId", remove_bom_line));
  t.on("update_bom", [](AppState* state, const Args& a) -> Json {
    auto id = a.text("id");
    // Both fields are optional, so an empty input object is accepted and passed to update_bom with
    // neither value set.
    auto input = a.record("input", "struct UpdateBom", [](RecordReader& r) {
      return UpdateBom{r.opt_text("description"), r.opt_number("qty_produced")};
    });
    DbLock db(*state);
    update_bom(db.conn(), id, input);
    return nullptr;
  });
  t.on("delete_bom", by_id("id", delete_bom));
  t.on("list_boms", [](AppState* state, const Args& a) -> Json {
    auto search = a.opt_text("search");
    DbLock db(*state);
    return json_array(list_boms(db.conn(), search), to_json);
  });
  // The writer's parameter type follows from what get_bom_detail returns, which settles which
  // to_json overload is meant.
  t.on("get_bom_detail", by_id("id", get_bom_detail, to_json));

  t.on("add_bom_line_substitute", [](AppState* state, const Args& a) -> Json {
    auto input = a.record("input", "struct AddBomLineSubstitute", [](RecordReader& r) {
      return AddBomLineSubstitute{r.text("bom_line_id"), r.text("substitute_part_id"),
                                  r.opt_number("conversion_factor"), r.opt_whole("priority")};
    });
    DbLock db(*state);
    return add_bom_line_substitute(db.conn(), input);
  });
  t.on("remove_bom_line_substitute", by_id("id", remove_bom_line_substitute));
  t.on("link_sub_bom", [](AppState* state, const Args& a) -> Json {
    auto line_id = a.text("bomLineId");
    // The sub-assembly id may be left out; link_sub_bom is then called with an empty optional
    // instead of the request being refused.
    auto sub_bom_id = a.opt_text("subBomId");
    DbLock db(*state);
    link_sub_bom(db.conn(), line_id, sub_bom_id);
    return nullptr;
  });

  t.on("get_bom_tree", [](AppState* state, const Args& a) -> Json {
    auto bom_id = a.text("bomId");
    // Declared outside the block so that the result outlives the lock. Only the explosion needs
    // the database; turning a large tree into JSON works on this copy in memory and would
    // otherwise keep other commands waiting.
    BomTree tree;
    {
      DbLock db(*state);
      tree = explode_bom_lines(db.conn(), bom_id);
    }
    return to_json(tree);
  });
  t.on("explode_bom", [](AppState* state, const Args& a) -> Json {
    auto bom_id = a.text("bomId");
    auto qty = a.number("qty");
    DbLock db(*state);
    // Unlike get_bom_tree, the conversion to JSON happens here while the lock is held.
    return json_array(explode_bom(db.conn(), bom_id, qty), to_json);
  });
  // Uses by_id with the overload for a whole vector, which gives the same kind of array as
  // rows_by_id would.
  t.on("get_bom_line_substitutes", by_id("bomLineId", list_line_substitutes, to_json));

  t.on("add_bom_operation", adding_routing_operation("struct AddBomOperation", "bom_id", add_bom_operation));
  t.on("remove_bom_operation", by_id("id", remove_bom_operation));
  t.on("list_bom_operations", rows_by_id("bomId", list_bom_operations, to_json));
}

// Constructing this object at namespace scope is what hands register_boms over; nothing else in
// the file calls it.
const CommandRegistration register_boms_registered(register_boms);

}  // namespace
}  // namespace plixa
