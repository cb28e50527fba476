// The multi-level explosion through the dispatcher: tree order, yields carried down the levels,
// per-part requirements and shortages, byte-order sorting, cycles and the bounds on size and depth.
#include "core/inventory/bom_explosion.h"
#include "core/inventory/bom_fixture.h"

namespace plixa::test {
namespace {

using BomExplosion = BomTest;

// Collects one field from every row as text, so that strings, numbers and booleans can all be
// compared as one list. Strings are taken bare, other values through dump_json, which keeps the
// kind of number visible: a level reads "0" but a quantity "2.0".
std::vector<std::string> column(const Json& rows, const char* key) {
  std::vector<std::string> out;
  for (const Json& r : rows) out.push_back(r[key].is_string() ? r[key].get<std::string>() : dump_json(r[key]));
  return out;
}

// TOP (yield 4): X ×2, SUB ×3 → SUB (yield 2): Y ×1, Z ×4.
class TwoLevels : public BomExplosion {
 protected:
  // The link needs a second step because bom() takes only parts and quantities. `sub` is created
  // before `top`, which is why the tests expect BOM-1001 for it and BOM-1002 for `top`. Index 1 is
  // the SUB line, since the lines come back in the order they were passed.
  void SetUp() override {
    x = part("X", 1.0, 10.0, "Bracket");
    y = part("Y", 2.0, 1.0);
    z = part("Z", 0.5, 100.0);
    sub_part = part("SUB", 9.0);
    sub = bom(sub_part, {{y, 1}, {z, 4}}, 2.0);
    top = bom(part("TOP"), {{x, 2}, {sub_part, 3}}, 4.0);
    link(line_ids(top)[1], sub);
  }
  std::string x, y, z, sub_part, sub, top;
};

// The root's yield of 4 plays no part here, because level 0 is listed per batch. Only the
// sub-assembly's yield divides its lines.
TEST_F(TwoLevels, TreeListsEachLineBeforeItsSubAssemblyScaledByYield) {
  Json tree = app.ok("get_bom_tree", {{"bomId", top}});
  EXPECT_EQ(column(tree, "part_number"), (std::vector<std::string>{"X", "SUB", "Y", "Z"}));
  EXPECT_EQ(column(tree, "level"), (std::vector<std::string>{"0", "0", "1", "1"}));
  // X and SUB keep their own line quantities, 2 and 3. Three SUB are 3 / 2 = 1.5 batches of its
  // BOM, so Y needs 1.5 × 1 = 1.5 and Z needs 1.5 × 4 = 6.
  EXPECT_EQ(column(tree, "extended_qty"), (std::vector<std::string>{"2.0", "3.0", "1.5", "6.0"}));
  // Each cost is extended quantity times the line's own unit cost: SUB gives 3 × 9 = 27, Y 1.5 × 2
  // = 3, Z 6 × 0.5 = 3. The 27 comes from SUB's own cost, not from Y and Z, so adding up this
  // column would count the sub-assembly twice.
  EXPECT_EQ(column(tree, "extended_cost"), (std::vector<std::string>{"2.0", "27.0", "3.0", "3.0"}));
  EXPECT_EQ(column(tree, "has_sub_bom"), (std::vector<std::string>{"false", "true", "false", "false"}));
  // Comparing the dumped text pins the full set of keys as well as the number kinds, so an added
  // field or a 1 in place of 1.0 fails.
  EXPECT_EQ(dump_json(tree[2]), dump_json(Json{{"level", 1},
                                               {"bom_id", sub},
                                               {"bom_number", "BOM-1001"},
                                               {"part_id", y},
                                               {"part_number", "Y"},
                                               {"description", nullptr},
                                               {"qty_per_parent", 1.0},
                                               {"extended_qty", 1.5},
                                               {"unit_cost", 2.0},
                                               {"extended_cost", 3.0},
                                               {"has_sub_bom", false},
                                               {"substitutes", Json::array()}}));
  EXPECT_EQ(tree[0]["description"], "Bracket");
  EXPECT_EQ(tree[0]["bom_number"], "BOM-1002");
}

TEST_F(TwoLevels, ExplodeScalesByBuildQuantityOverYieldAndReportsShortages) {
  // qty 8 over a yield of 4: every requirement is twice the line's extended quantity.
  Json rows = app.ok("explode_bom", {{"bomId", top}, {"qty", 8}});
  EXPECT_EQ(column(rows, "part_number"), (std::vector<std::string>{"X", "Y", "Z"}));  // SUB counts through its lines
  EXPECT_EQ(dump_json(rows[0]), dump_json(Json{{"part_id", x},
                                               {"part_number", "X"},
                                               {"description", "Bracket"},
                                               {"total_qty", 4.0},
                                               {"unit_cost", 1.0},
                                               {"total_cost", 4.0},
                                               {"qoh", 10.0},
                                               {"shortage", 0.0}}));
  // Y needs 1.5 × 8 / 4 = 3 at a cost of 2 each, which makes 6. With 1 on hand the shortage is 2.
  EXPECT_EQ(rows[1]["total_qty"], 3.0);
  EXPECT_EQ(rows[1]["total_cost"], 6.0);
  EXPECT_EQ(rows[1]["shortage"], 2.0);
  // Z needs 6 × 2 = 12 with 100 on hand. The surplus shows as a shortage of 0, not as a negative
  // number.
  EXPECT_EQ(rows[2]["total_qty"], 12.0);
  EXPECT_EQ(rows[2]["shortage"], 0.0);

  // Zero is a valid build quantity and is not refused the way a negative one is; whatever rows
  // come back carry zero figures.
  for (const Json& r : app.ok("explode_bom", {{"bomId", top}, {"qty", 0}})) {
    EXPECT_EQ(r["total_qty"], 0.0);
    EXPECT_EQ(r["total_cost"], 0.0);
    EXPECT_EQ(r["shortage"], 0.0);
  }
}

TEST_F(TwoLevels, YieldAndQuantityErrors) {
  struct Case {
    std::string bom;
    Json qty;
    std::string message;
  };
  // The first case has both a bad quantity and an unknown BOM, and gets the quantity message. That
  // fixes the order of the checks: the quantity is judged before the BOM is looked up.
  for (const Case& k :
       {Case{"nope", -1, "Build quantity must be finite and nonnegative"}, Case{"nope", 1, "Query returned no rows"}}) {
    EXPECT_EQ(app.err("explode_bom", {{"bomId", k.bom}, {"qty", k.qty}}), k.message);
  }
  // For the same unknown id the two commands answer differently: this one names the id, while
  // explode_bom gives the bare query message.
  EXPECT_EQ(app.err("get_bom_tree", {{"bomId", "nope"}}), "BOM not found: nope");
  // A number sent as a string fails while the arguments are decoded, so the message names the
  // argument and not the build quantity rule.
  EXPECT_EQ(app.err("explode_bom", {{"bomId", top}, {"qty", "8"}}),
            "invalid args `qty` for command `explode_bom`: invalid type: string \"8\", expected f64");

  // A yield that is not positive stops both commands where the BOM is used as a sub-assembly,
  // and explode_bom also on the requested BOM itself.
  app.db().exec("UPDATE boms SET qty_produced = 0 WHERE bom_number = 'BOM-1001'");
  EXPECT_EQ(app.err("get_bom_tree", {{"bomId", top}}), "BOM yield must be positive");
  EXPECT_EQ(app.err("explode_bom", {{"bomId", top}, {"qty", 1}}), "BOM yield must be positive");
  // With `sub` as the root its zero yield is never divided by, so both its lines, Y and Z, are
  // still listed.
  EXPECT_EQ(app.ok("get_bom_tree", {{"bomId", sub}}).size(), 2u);
  EXPECT_EQ(app.err("explode_bom", {{"bomId", sub}, {"qty", 1}}), "BOM yield must be positive");
}

TEST_F(BomExplosion, SharedSubAssembliesRepeatAndRepeatedPartsSumWithTheirOwnCosts) {
  std::string p = part("P", 2.0);
  std::string q = part("Q", 1.0);
  std::string sa = part("SA");
  std::string sub = bom(sa, {{q, 1}});
  std::string top = bom(part("TOP"), {{p, 1}, {sa, 2}, {sa, 3}});
  // Raising the cost between the two P lines gives them different snapshots: the line made with
  // the BOM keeps 2.0, the one added next takes 3.0.
  set_avg_cost(p, 3.0);
  app.ok("add_bom_line", {{"bomId", top}, {"line", {{"component_part_id", p}, {"qty", 1}}}});
  // Read after the extra P line was added; that line comes last, so indexes 1 and 2 are still the
  // two SA lines.
  auto lines = line_ids(top);
  link(lines[1], sub);
  link(lines[2], sub);

  Json tree = app.ok("get_bom_tree", {{"bomId", top}});
  EXPECT_EQ(column(tree, "part_number"), (std::vector<std::string>{"P", "SA", "Q", "SA", "Q", "P"}));
  // Q appears under each SA line with that line's own quantity, 2 and 3. The two P lines stay
  // separate here and are merged only by explode_bom.
  EXPECT_EQ(column(tree, "extended_qty"), (std::vector<std::string>{"1.0", "2.0", "2.0", "3.0", "3.0", "1.0"}));

  Json rows = app.ok("explode_bom", {{"bomId", top}, {"qty", 1}});
  ASSERT_EQ(rows.size(), 2u);
  // The first line's cost is the row's unit cost; the total prices each line at its own snapshot.
  EXPECT_EQ(rows[0]["part_number"], "P");
  EXPECT_EQ(rows[0]["total_qty"], 2.0);
  EXPECT_EQ(rows[0]["unit_cost"], 2.0);
  // 1 × 2.0 + 1 × 3.0 = 5. Multiplying the total quantity by the shown unit cost would give 4, so
  // total_cost can't be recomputed from the other two fields.
  EXPECT_EQ(rows[0]["total_cost"], 5.0);
  EXPECT_EQ(rows[1]["total_qty"], 5.0);
}

// The parts are passed out of order, so the result can't come from line order. Comparison goes
// byte by byte: "A-10" precedes "A-2" because '1' is below '2', and "a-1" is last because
// lowercase letters follow uppercase ones.
TEST_F(BomExplosion, RowsComeInByteOrderOfPartNumbers) {
  std::vector<std::pair<std::string, double>> lines;
  for (const char* number : {"a-1", "A-2", "B", "A-10", "A", "A-1"}) lines.emplace_back(part(number), 1.0);
  std::string top = bom(part("TOP"), lines);
  EXPECT_EQ(column(app.ok("explode_bom", {{"bomId", top}, {"qty", 1}}), "part_number"),
            (std::vector<std::string>{"A", "A-1", "A-10", "A-2", "B", "a-1"}));
}

TEST_F(BomExplosion, EmptyBomGivesEmptyLists) {
  std::string top = bom(part("TOP"), {});
  EXPECT_EQ(app.ok("get_bom_tree", {{"bomId", top}}), Json::array());
  EXPECT_EQ(app.ok("explode_bom", {{"bomId", top}, {"qty", 5}}), Json::array());
}

TEST_F(BomExplosion, CyclesAreRefusedNamingTheBomMetAgain) {
  std::string c = part("C");
  std::string pa = part("PA");
  std::string pb = part("PB");
  std::string a = bom(pa, {{c, 1}, {pb, 1}});
  std::string b = bom(pb, {{pa, 1}});
  std::string self = bom(part("SELF"), {{c, 1}});
  // The shortest cycle, a BOM whose own line links back to it. The next two links close a cycle of
  // two BOMs.
  link(line_ids(self)[0], self);
  link(line_ids(a)[1], b);
  link(line_ids(b)[0], a);

  struct Case {
    std::string bom;
    std::string named;
  };
  // Each BOM named is the one the request starts from. Beginning at `a` the path runs a, b, a, and
  // beginning at `b` it runs b, a, b, so the same loop is reported under different ids.
  for (const Case& k : {Case{self, self}, Case{a, a}, Case{b, b}}) {
    std::string message = "Circular BOM reference detected: " + k.named;
    EXPECT_EQ(app.err("get_bom_tree", {{"bomId", k.bom}}), message);
    EXPECT_EQ(app.err("explode_bom", {{"bomId", k.bom}, {"qty", 1}}), message);
  }

  // A diamond (two paths to one BOM) is no cycle.
  std::string leaf = bom(part("LEAF"), {{c, 1}});
  std::string left = bom(part("L"), {{c, 1}});
  std::string right = bom(part("R"), {{c, 1}});
  link(line_ids(left)[0], leaf);
  link(line_ids(right)[0], leaf);
  std::string top = bom(part("TOP"), {{c, 1}, {c, 1}});
  link(line_ids(top)[0], left);
  link(line_ids(top)[1], right);
  // Two lines of `top`, one each of `left` and `right`, and the line of `leaf` listed once under
  // each of them: 2 + 2 + 2 = 6.
  EXPECT_EQ(app.ok("get_bom_tree", {{"bomId", top}}).size(), 6u);
  // All the lines use part C, but the linked ones don't count. Only the line of `leaf` adds to the
  // total, once for each of the two paths.
  EXPECT_EQ(app.ok("explode_bom", {{"bomId", top}, {"qty", 1}})[0]["total_qty"], 2.0);
}

TEST_F(BomExplosion, TreeLinesCarryTheirSubstitutesInPriorityOrder) {
  std::string c = part("C");
  std::string alt = part("ALT", 0.0, 3.0);
  std::string spare = part("SPARE");
  std::string top = bom(part("TOP"), {{c, 1}, {c, 2}});
  std::string line = line_ids(top)[1];
  app.ok("add_bom_line_substitute",
         {{"input", {{"bom_line_id", line}, {"substitute_part_id", spare}, {"priority", 2}}}});
  // Added second and without a priority, yet expected first: the default priority of 1 comes
  // before SPARE's 2.
  app.ok("add_bom_line_substitute",
         {{"input", {{"bom_line_id", line}, {"substitute_part_id", alt}, {"conversion_factor", 0.5}}}});
  Json tree = app.ok("get_bom_tree", {{"bomId", top}});
  // Substitutes belong to a line, not to a part: the first line uses the same part C and has none.
  EXPECT_EQ(tree[0]["substitutes"], Json::array());
  EXPECT_EQ(column(tree[1]["substitutes"], "part_number"), (std::vector<std::string>{"ALT", "SPARE"}));
  EXPECT_EQ(tree[1]["substitutes"][0]["qoh"], 3.0);
  // Substitutes' stock does not reduce a shortage.
  EXPECT_EQ(app.ok("explode_bom", {{"bomId", top}, {"qty", 1}})[0]["shortage"], 3.0);
}

TEST_F(BomExplosion, RowsOfOneLineOnSeveralPathsDifferOnlyInLevelAndExtendedFigures) {
  // TOP: SA ×2 and MID ×5; MID: SA ×1; SA: Q ×3 with a substitute. Q's line is listed at levels 1 and 2.
  std::string q = part("Q", 2.0, 0.0, "Bolt");
  std::string alt = part("ALT", 0.0, 4.0);
  std::string sa = part("SA");
  std::string mid = part("MID");
  std::string sub = bom(sa, {{q, 3}});
  std::string middle = bom(mid, {{sa, 1}});
  std::string top = bom(part("TOP"), {{sa, 2}, {mid, 5}});
  link(line_ids(middle)[0], sub);
  link(line_ids(top)[0], sub);
  link(line_ids(top)[1], middle);
  app.ok("add_bom_line_substitute", {{"input", {{"bom_line_id", line_ids(sub)[0]}, {"substitute_part_id", alt}}}});

  Json tree = app.ok("get_bom_tree", {{"bomId", top}});
  EXPECT_EQ(column(tree, "part_number"), (std::vector<std::string>{"SA", "Q", "MID", "SA", "Q"}));
  EXPECT_EQ(column(tree, "level"), (std::vector<std::string>{"0", "1", "0", "1", "2"}));
  // Q takes 3 for each SA: 2 × 3 = 6 on the direct path, and 5 × 1 × 3 = 15 through MID.
  EXPECT_EQ(column(tree, "extended_qty"), (std::vector<std::string>{"2.0", "6.0", "5.0", "5.0", "15.0"}));
  EXPECT_EQ(column(tree, "extended_cost"), (std::vector<std::string>{"0.0", "12.0", "0.0", "0.0", "30.0"}));
  for (int row : {1, 4}) EXPECT_EQ(column(tree[row]["substitutes"], "part_number"), std::vector<std::string>{"ALT"});
  // Overwrites the three figures that depend on the path with those of the other Q row; everything
  // left must then match exactly.
  Json deeper = tree[4];
  for (const char* key : {"level", "extended_qty", "extended_cost"}) deeper[key] = tree[1][key];
  EXPECT_EQ(dump_json(deeper), dump_json(tree[1]));
}

// A chain of BOMs, each linking the next from `fan` lines; the last has one leaf line.
std::string chain(BomTest& t, const std::string& leaf, int levels, int fan) {
  // Empty only on the first pass, which makes the bottom BOM. The chain is built upwards, so the
  // last id made, which is returned, is the top.
  std::string below;
  for (int i = 0; i < levels; ++i) {
    std::string out = t.part("LVL-" + std::to_string(i));
    std::vector<std::pair<std::string, double>> lines;
    if (below.empty()) lines.emplace_back(leaf, 1.0);
    // These lines also use the leaf part, but each is linked to the BOM below and so adds nothing
    // of its own to the requirements.
    for (int k = 0; below.size() && k < fan; ++k) lines.emplace_back(leaf, 1.0);
    std::string id = t.bom(out, lines);
    if (!below.empty())
      for (const std::string& line : t.line_ids(id)) t.link(line, below);
    below = id;
  }
  return below;
}

TEST_F(BomExplosion, DepthIsBounded) {
  std::string leaf = part("LEAF");
  // 64 BOMs in a row occupy levels 0 to 63, the deepest structure accepted. One more BOM on top
  // pushes the leaf line to level 64 and is refused.
  std::string deepest_allowed = chain(*this, leaf, kMaxBomLevels, 1);
  Json tree = app.ok("get_bom_tree", {{"bomId", deepest_allowed}});
  EXPECT_EQ(tree.back()["level"], kMaxBomLevels - 1);

  std::string too_deep = bom(part("TOO-DEEP"), {{leaf, 1}});
  link(line_ids(too_deep)[0], deepest_allowed);
  std::string message = "BOM structure is too deep: more than 64 levels of sub-assemblies";
  EXPECT_EQ(app.err("get_bom_tree", {{"bomId", too_deep}}), message);
  EXPECT_EQ(app.err("explode_bom", {{"bomId", too_deep}, {"qty", 1}}), message);
}

TEST_F(BomExplosion, FlatListIsBoundedWhileRequirementsStillAdd) {
  // Seventeen levels of two links each: 2^17 paths down to the leaf.
  std::string leaf = part("LEAF", 0.5);
  // 18 BOMs: 17 with two lines each and the bottom one with a single line. A flat list would need
  // 2 + 4 + … + 2^17 rows plus 2^17 for the leaf, 393214 in all, well above the limit of 100000.
  std::string top = chain(*this, leaf, 18, 2);
  EXPECT_EQ(app.err("get_bom_tree", {{"bomId", top}}), "BOM explosion is too large: more than 100000 lines");

  Json rows = app.ok("explode_bom", {{"bomId", top}, {"qty", 3}});
  ASSERT_EQ(rows.size(), 1u);
  // 2^17 is 131072 leaf parts per unit, so 393216 for three. At 0.5 each the cost is 196608. These
  // values are exact in a double, so plain equality is enough.
  EXPECT_EQ(rows[0]["total_qty"], 3.0 * (1 << 17));
  EXPECT_EQ(rows[0]["total_cost"], 1.5 * (1 << 17));
  EXPECT_EQ(rows[0]["shortage"], 3.0 * (1 << 17));
}

}  // namespace
}  // namespace plixa::test
