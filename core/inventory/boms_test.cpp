// Bills of materials through the dispatcher: numbering, cost snapshots and roll-up, changes, deletion
// and its refusals, lists, substitutes, sub-assembly links and routing operations.
#include <sqlite3.h>

#include "core/inventory/bom_fixture.h"

namespace plixa::test {
namespace {

using Boms = BomTest;

// The lines cost 4 x 12.5 = 50, 2.5 x 3 = 7.5 and 1 x 12.5 = 12.5, which makes the expected total
// 70.
TEST_F(Boms, CreateSnapshotsAverageCostsAndRollsUpTheTotal) {
  std::string out = part("ACT-1", 0.0, 0.0, "Actuator");
  std::string rod = part("ROD-1", 12.5, 0.0, "Steel rod");
  std::string cap = part("CAP-1", 3.0);

  Json made = app.ok("create_bom", {{"input",
                                     {{"output_part_id", out},
                                      {"description", "Standard actuator assembly"},
                                      {"lines",
                                       {{{"component_part_id", rod}, {"qty", 4}},
                                        {{"component_part_id", cap}, {"qty", 2.5}},
                                        {{"component_part_id", rod}, {"qty", 1}}}}}}});
  ASSERT_EQ(made.size(), 2u);
  // Alphabetical order would put bom_number first, so this pins the order in which the members are
  // written.
  EXPECT_EQ(made.begin().key(), "id");
  EXPECT_EQ(made["bom_number"], "BOM-1001");
  std::string id = made["id"];

  // Later changes of average cost never reach the stored snapshots.
  set_avg_cost(rod, 99.0);
  // Read after the rod's average went from 12.5 to 99, so a reader that priced lines afresh would
  // give a different total.
  Json d = detail(id);
  // Comparing dumped text pins key order and number format as well as values. created_at and lines
  // are copied from the result itself, so they are not tested by this comparison.
  EXPECT_EQ(dump_json(d), dump_json(Json{{"id", id},
                                         {"bom_number", "BOM-1001"},
                                         {"output_part_id", out},
                                         {"output_part_number", "ACT-1"},
                                         {"output_part_description", "Actuator"},
                                         {"qty_produced", 1.0},
                                         {"description", "Standard actuator assembly"},
                                         {"total_cost", 70.0},
                                         {"cost_per_unit", 70.0},
                                         {"created_at", d["created_at"]},
                                         {"lines", d["lines"]}}));
  ASSERT_EQ(d["lines"].size(), 3u);
  const Json& first = d["lines"][0];
  EXPECT_EQ(dump_json(first), dump_json(Json{{"id", first["id"]},
                                             {"component_part_id", rod},
                                             {"part_number", "ROD-1"},
                                             {"description", "Steel rod"},
                                             {"qty", 4.0},
                                             {"unit_cost", 12.5},
                                             {"line_cost", 50.0}}));
  // Lines keep the order they were given in, the same component twice included.
  EXPECT_EQ(d["lines"][1]["line_cost"], 7.5);
  EXPECT_EQ(d["lines"][2]["component_part_id"], rod);

  Json list = app.ok("list_boms");
  ASSERT_EQ(list.size(), 1u);
  // The count comes from a subquery over the lines, so the repeated rod counts twice.
  EXPECT_EQ(list[0]["line_count"], 3);
  EXPECT_EQ(list[0]["total_cost"], 70.0);

  // An empty lines array is valid, unlike a missing one, and the next number shows that the
  // sequence moves by one.
  EXPECT_EQ(app.ok("create_bom", {{"input", {{"output_part_id", out}, {"lines", Json::array()}}}})["bom_number"],
            "BOM-1002");
}

// The total is 2 x 10 = 20 in each case, so the cost per unit is 20 for the default yield of 1, 5
// for a yield of 4, and 0 for yields of 0 and -2.
TEST_F(Boms, YieldIsStoredAsGivenAndCostPerUnitGuardsDivision) {
  std::string out = part("OUT");
  std::string c = part("C", 10.0);
  // The yield is held as Json so that null can stand for a field that is not sent.
  struct Case {
    Json qty_produced;
    double stored;
    double per_unit;
  };
  // A stored yield of 0 or below (create and update refuse one) still divides nothing.
  for (const Case& k : {Case{nullptr, 1.0, 20.0}, Case{4, 4.0, 5.0}, Case{0, 0.0, 0.0}, Case{-2, -2.0, 0.0}}) {
    Json in{{"output_part_id", out}, {"lines", {{{"component_part_id", c}, {"qty", 2}}}}};
    // Yields of 0 and -2 would be refused by the command, so those cases create the BOM with the
    // default and overwrite the column by SQL.
    const bool storable = k.qty_produced.is_null() || k.qty_produced.get<double>() > 0;
    if (storable && !k.qty_produced.is_null()) in["qty_produced"] = k.qty_produced;
    const std::string id = app.ok("create_bom", {{"input", in}})["id"];
    if (!storable)
      app.db().exec("UPDATE boms SET qty_produced = " + dump_json(k.qty_produced) + " WHERE id = '" + id + "'");
    Json d = detail(id);
    EXPECT_EQ(d["qty_produced"], k.stored) << dump_json(k.qty_produced);
    EXPECT_EQ(d["total_cost"], 20.0);
    EXPECT_EQ(d["cost_per_unit"], k.per_unit) << dump_json(k.qty_produced);
    // No description was sent, and it reads back as null, not as an empty string.
    EXPECT_TRUE(d["description"].is_null());
  }
}

// The inputs fail at different stages: while the arguments are parsed, in the value checks, and at
// a foreign key during an INSERT. Whatever the stage, no row may remain.
TEST_F(Boms, RefusedCreateLeavesNothingBehindAndKeepsTheNumber) {
  std::string out = part("OUT");
  std::string c = part("C", 1.0);
  struct Case {
    Json input;
    std::string message;
  };
  // The first and third cases fail on their second line, when the header and one line are already
  // inserted. They are the ones that need the savepoint to undo real work.
  const Case cases[] = {
      {{{"output_part_id", out},
        {"lines", {{{"component_part_id", c}, {"qty", 1}}, {{"component_part_id", c}, {"qty", 0}}}}},
       "BOM line quantity must be a positive number."},
      {{{"output_part_id", out}, {"lines", {{{"component_part_id", c}, {"qty", -1}}}}},
       "BOM line quantity must be a positive number."},
      {{{"output_part_id", out},
        {"lines", {{{"component_part_id", c}, {"qty", 1}}, {{"component_part_id", "nope"}, {"qty", 1}}}}},
       "FOREIGN KEY constraint failed"},
      {{{"output_part_id", "nope"}, {"lines", Json::array()}}, "FOREIGN KEY constraint failed"},
      {{{"output_part_id", out}}, "invalid args `input` for command `create_bom`: missing field `lines`"},
      {{{"output_part_id", out}, {"lines", {{{"component_part_id", c}, {"qty", "2"}}}}},
       "invalid args `input` for command `create_bom`: invalid type: string \"2\", expected f64"},
      {{{"output_part_id", out}, {"lines", {{{"component_part_id", c}}}}},
       "invalid args `input` for command `create_bom`: missing field `qty`"},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(app.err("create_bom", {{"input", k.input}}), k.message) << dump_json(k.input);
    EXPECT_EQ(count("SELECT COUNT(*) FROM boms"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM bom_lines"), 0);
    // SQLite reports autocommit as 0 inside a transaction, and a savepoint opened outside one
    // starts one, so a leftover savepoint would show here.
    EXPECT_NE(sqlite3_get_autocommit(app.db().getHandle()), 0) << "a savepoint was left open";
  }
  // Still the first number, although several refused attempts had got as far as taking one.
  EXPECT_EQ(app.ok("create_bom", {{"input", {{"output_part_id", out}, {"lines", Json::array()}}}})["bom_number"],
            "BOM-1001");
}

// The total goes from 3 x 2 = 6 to 6.5 with 2 x 0.25 added, back to 6 when that line is removed,
// and to 0 when no line is left.
TEST_F(Boms, AddingAndRemovingLinesRollsTheCostUp) {
  std::string out = part("OUT");
  std::string a = part("A", 2.0);
  std::string b = part("B", 0.25);
  std::string id = bom(out, {{a, 3}});

  Json line = app.ok("add_bom_line", {{"bomId", id}, {"line", {{"component_part_id", b}, {"qty", 2}}}});
  ASSERT_TRUE(line.is_string());
  EXPECT_EQ(detail(id)["total_cost"], 6.5);

  EXPECT_EQ(app.err("add_bom_line", {{"bomId", id}, {"line", {{"component_part_id", b}, {"qty", 0}}}}),
            "BOM line quantity must be a positive number.");
  // The output-part check finds no row for an unknown BOM and lets it pass, so the message comes
  // from the foreign key and not from a lookup.
  EXPECT_EQ(app.err("add_bom_line", {{"bomId", "nope"}, {"line", {{"component_part_id", b}, {"qty", 1}}}}),
            "FOREIGN KEY constraint failed");
  // An unknown component is priced at 0 before the INSERT refuses it, which is why this too is a
  // foreign key message.
  EXPECT_EQ(app.err("add_bom_line", {{"bomId", id}, {"line", {{"component_part_id", "nope"}, {"qty", 1}}}}),
            "FOREIGN KEY constraint failed");
  // Still the original line and the one added, so none of the three refusals left a row.
  EXPECT_EQ(detail(id)["lines"].size(), 2u);

  // A removed line takes its substitutes with it.
  app.ok("add_bom_line_substitute", {{"input", {{"bom_line_id", line}, {"substitute_part_id", a}}}});
  EXPECT_TRUE(app.ok("remove_bom_line", {{"lineId", line}}).is_null());
  EXPECT_EQ(count("SELECT COUNT(*) FROM bom_line_substitutes"), 0);
  EXPECT_EQ(detail(id)["total_cost"], 6.0);
  // The second removal fails while looking up the line's BOM, before any delete is tried.
  EXPECT_EQ(app.err("remove_bom_line", {{"lineId", line}}), "BOM line not found");

  app.ok("remove_bom_line", {{"lineId", line_ids(id)[0]}});
  Json d = detail(id);
  // With no lines left, the sum is NULL in SQL and the stored total must still be a number.
  EXPECT_EQ(d["total_cost"], 0.0);
  EXPECT_TRUE(d["lines"].empty());
}

// Walks through partial updates in sequence, so each step relies on the values that the earlier
// ones left behind.
TEST_F(Boms, UpdateChangesOnlyWhatIsGiven) {
  std::string out = part("OUT");
  std::string c = part("C", 12.5);
  std::string id = bom(out, {{c, 4}});

  EXPECT_TRUE(app.ok("update_bom", {{"id", id}, {"input", {{"qty_produced", 2}}}}).is_null());
  Json d = detail(id);
  // The batch still costs 4 x 12.5 = 50; the new yield of 2 changes only the cost per unit, to 25.
  EXPECT_EQ(d["total_cost"], 50.0);
  EXPECT_EQ(d["cost_per_unit"], 25.0);

  app.ok("update_bom", {{"id", id}, {"input", {{"description", "Rev B"}}}});
  d = detail(id);
  EXPECT_EQ(d["qty_produced"], 2.0);
  EXPECT_EQ(d["description"], "Rev B");
  // Explicit nulls behave like absent fields: both columns keep their values.
  app.ok("update_bom", {{"id", id}, {"input", {{"description", nullptr}, {"qty_produced", nullptr}}}});
  EXPECT_EQ(detail(id)["description"], "Rev B");
  // An empty string is a value, not NULL, so it does replace the description.
  app.ok("update_bom", {{"id", id}, {"input", {{"description", ""}}}});
  EXPECT_EQ(detail(id)["description"], "");

  for (Json bad : {Json(0), Json(-1), Json(-0.5)}) {
    EXPECT_EQ(app.err("update_bom", {{"id", id}, {"input", {{"qty_produced", bad}}}}),
              "qty_produced must be a positive number.");
    // The value is checked before the BOM is looked for.
    EXPECT_EQ(app.err("update_bom", {{"id", "nope"}, {"input", {{"qty_produced", bad}}}}),
              "qty_produced must be a positive number.");
  }
  // The yield set at the start has survived the refused values and the updates that left it out.
  EXPECT_EQ(detail(id)["qty_produced"], 2.0);
  EXPECT_EQ(app.err("update_bom", {{"id", "nope"}, {"input", {{"qty_produced", 3}}}}), "BOM not found");
  // Even an empty input runs the UPDATE, so an unknown id is still noticed by the row count.
  EXPECT_EQ(app.err("update_bom", {{"id", "nope"}, {"input", Json::object()}}), "BOM not found");
}

// The sub-BOM is given a line, a substitute and an operation, so that a delete that stopped
// halfway would show in the counts.
TEST_F(Boms, DeleteIsRefusedWhileAWorkOrderOrALinkNamesTheBom) {
  std::string out = part("OUT");
  std::string sub_out = part("SUB");
  std::string c = part("C", 1.0);
  std::string sub = bom(sub_out, {{c, 1}});
  // Two lines here and one in the sub-BOM make the 3 counted after the first refusal.
  std::string top = bom(out, {{sub_out, 1}, {c, 2}});
  std::string top_line = line_ids(top)[0];
  link(top_line, sub);
  std::string sub_line = line_ids(sub)[0];
  app.ok("add_bom_line_substitute", {{"input", {{"bom_line_id", sub_line}, {"substitute_part_id", c}}}});
  app.ok("add_bom_operation", {{"input", {{"bom_id", sub}, {"operation_name", "Cut"}}}});

  // Linked from another BOM: refused, nothing removed.
  EXPECT_EQ(app.err("delete_bom", {{"id", sub}}), "FOREIGN KEY constraint failed");
  EXPECT_EQ(count("SELECT COUNT(*) FROM bom_lines"), 3);
  EXPECT_EQ(count("SELECT COUNT(*) FROM bom_line_substitutes"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM bom_operations"), 1);

  // Named by a work order: refused as well.
  app.ok("link_sub_bom", {{"bomLineId", top_line}, {"subBomId", nullptr}});
  {
    // The link was cleared just above, so this work order is the one remaining reference that can
    // cause the refusal.
    SQLite::Statement st(app.db(),
                         "INSERT INTO work_orders (id, wo_number, bom_id, output_part_id) VALUES (?1, 'WO-9', ?2, ?3)");
    st.bind(1, new_uuid_v4());
    st.bind(2, sub);
    st.bind(3, sub_out);
    st.exec();
  }
  EXPECT_EQ(app.err("delete_bom", {{"id", sub}}), "FOREIGN KEY constraint failed");
  EXPECT_EQ(count("SELECT COUNT(*) FROM bom_operations"), 1);

  app.db().exec("DELETE FROM work_orders");
  // With the link and the work order both gone, the same call succeeds.
  EXPECT_TRUE(app.ok("delete_bom", {{"id", sub}}).is_null());
  // These are the two lines of the top BOM; the sub-BOM's line went with it, as did its substitute
  // and operation.
  EXPECT_EQ(count("SELECT COUNT(*) FROM bom_lines"), 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM bom_line_substitutes"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM bom_operations"), 0);
  EXPECT_EQ(app.err("delete_bom", {{"id", sub}}), "BOM not found");

  // A BOM whose own line links it goes in one piece.
  link(line_ids(top)[0], top);
  // The one reference to this BOM is in its own line, which goes in the same statement, so nothing
  // is left for the foreign key to protect.
  EXPECT_TRUE(app.ok("delete_bom", {{"id", top}}).is_null());
  EXPECT_EQ(count("SELECT COUNT(*) FROM boms"), 0);
}

// The two BOMs differ in number, part number and description, so a search can match either, both
// or neither.
TEST_F(Boms, ListSearchesNumbersAndOutputPartsNewestFirst) {
  std::string widget = part("WID-7", 0.0, 0.0, "Blue Widget");
  std::string gear = part("GEAR-2", 0.0, 0.0, "Spur gear");
  std::string first = bom(widget, {});
  std::string second = bom(gear, {});
  // Same-second creations keep their insertion order, newest first.
  Json all = app.ok("list_boms");
  ASSERT_EQ(all.size(), 2u);
  // Creation times may be equal here, so the descending rowid is what puts the later BOM first.
  EXPECT_EQ(all[0]["id"], second);
  // A BOM without lines is still listed, with a count and a total of 0.
  EXPECT_EQ(dump_json(all[1]), dump_json(Json{{"id", first},
                                              {"bom_number", "BOM-1001"},
                                              {"output_part_id", widget},
                                              {"output_part_number", "WID-7"},
                                              {"output_part_description", "Blue Widget"},
                                              {"qty_produced", 1.0},
                                              {"total_cost", 0.0},
                                              {"line_count", 0},
                                              {"created_at", all[1]["created_at"]}}));

  struct Case {
    Json search;
    std::vector<std::string> ids;
  };
  // The cases cover ASCII case folding, a match on each searched column, and the underscore as a
  // one-character wildcard, so that B_M finds BOM. The last term keeps its trailing space, and
  // "Spur gear" has nothing after the word, so it matches neither.
  for (const Case& k :
       {Case{"bom-1001", {first}}, Case{"widget", {first}}, Case{"gear-", {second}}, Case{"BOM-100", {second, first}},
        Case{"", {second, first}}, Case{nullptr, {second, first}}, Case{"B_M", {second, first}}, Case{"gear ", {}}}) {
    Json args = Json::object();
    // A null case leaves the argument out, so a missing search and an empty one are both shown to
    // list everything.
    if (!k.search.is_null()) args["search"] = k.search;
    std::vector<std::string> got;
    for (const Json& row : app.ok("list_boms", args)) got.push_back(row["id"]);
    EXPECT_EQ(got, k.ids) << dump_json(k.search);
  }
}

TEST_F(Boms, ListStopsAtTheNewestFiveHundred) {
  std::string out = part("OUT");
  // Restarting the sequence at 1 makes the numbers equal to the creation order: 501 BOMs become
  // BOM-1 to BOM-501, and the oldest is the one that drops off the list.
  app.db().exec("UPDATE number_sequences SET next_number = 1 WHERE entity_type = 'bom'");
  for (int i = 0; i < 501; ++i) bom(out, {});
  Json list = app.ok("list_boms");
  ASSERT_EQ(list.size(), 500u);
  EXPECT_EQ(list[0]["bom_number"], "BOM-501");
  EXPECT_EQ(list[499]["bom_number"], "BOM-2");
}

// Unlike the changing commands, which say "BOM not found", reading an unknown BOM reports the
// general no-rows message.
TEST_F(Boms, DetailOfUnknownBom) { EXPECT_EQ(app.err("get_bom_detail", {{"id", "nope"}}), "Query returned no rows"); }

// Three substitutes with priorities 5, 1 and -3 are added in that order and must come back as -3,
// 1, 5.
TEST_F(Boms, SubstitutesKeepDefaultsPriorityOrderAndCheckOrder) {
  std::string out = part("OUT");
  std::string c = part("C", 1.0);
  // The third argument is the quantity on hand, which returns as qoh in the substitute list.
  std::string alt1 = part("ALT-1", 0.0, 7.5, "First alternate");
  std::string alt2 = part("ALT-2", 0.0, 0.0);
  std::string line = line_ids(bom(out, {{c, 1}}))[0];

  // The largest priority goes in first, so plain insertion order could not pass for priority
  // order.
  Json low = app.ok(
      "add_bom_line_substitute",
      {{"input", {{"bom_line_id", line}, {"substitute_part_id", alt2}, {"conversion_factor", 2.5}, {"priority", 5}}}});
  // A null factor and a missing priority both take the default of 1.
  Json dflt =
      app.ok("add_bom_line_substitute",
             {{"input", {{"bom_line_id", line}, {"substitute_part_id", alt1}, {"conversion_factor", nullptr}}}});
  // The same part may be a substitute for the same line more than once, and a negative priority is
  // accepted.
  Json again = app.ok("add_bom_line_substitute",
                      {{"input", {{"bom_line_id", line}, {"substitute_part_id", alt1}, {"priority", -3}}}});
  ASSERT_TRUE(low.is_string());
  EXPECT_NE(dflt, again);

  Json subs = app.ok("get_bom_line_substitutes", {{"bomLineId", line}});
  ASSERT_EQ(subs.size(), 3u);
  EXPECT_EQ(subs[0]["id"], again);
  EXPECT_EQ(dump_json(subs[1]), dump_json(Json{{"id", dflt},
                                               {"part_id", alt1},
                                               {"part_number", "ALT-1"},
                                               {"description", "First alternate"},
                                               {"conversion_factor", 1.0},
                                               {"priority", 1},
                                               {"qoh", 7.5}}));
  EXPECT_EQ(subs[2]["id"], low);
  EXPECT_EQ(subs[2]["conversion_factor"], 2.5);

  struct Case {
    Json input;
    std::string message;
  };
  // The first input is wrong in three ways and the second in two, so the messages show which check
  // comes first. The last priority is one above the greatest signed 64-bit value and is refused
  // while parsing, not wrapped.
  const Case cases[] = {
      {{{"bom_line_id", "nope"}, {"substitute_part_id", "nope"}, {"conversion_factor", 0}}, "BOM line not found"},
      {{{"bom_line_id", line}, {"substitute_part_id", "nope"}, {"conversion_factor", 0}}, "Substitute part not found"},
      {{{"bom_line_id", line}, {"substitute_part_id", alt1}, {"conversion_factor", 0}},
       "conversion_factor must be a positive number."},
      {{{"bom_line_id", line}, {"substitute_part_id", alt1}, {"conversion_factor", -1}},
       "conversion_factor must be a positive number."},
      {{{"bom_line_id", line}, {"substitute_part_id", alt1}, {"priority", 1.5}},
       "invalid args `input` for command `add_bom_line_substitute`: invalid type: floating point `1.5`, expected i64"},
      {{{"bom_line_id", line}, {"substitute_part_id", alt1}, {"priority", 9223372036854775808ull}},
       "invalid args `input` for command `add_bom_line_substitute`: invalid value: integer `9223372036854775808`, "
       "expected i64"},
  };
  for (const Case& k : cases)
    EXPECT_EQ(app.err("add_bom_line_substitute", {{"input", k.input}}), k.message) << dump_json(k.input);
  // The count is unchanged, so no refused input wrote a row.
  EXPECT_EQ(count("SELECT COUNT(*) FROM bom_line_substitutes"), 3);

  EXPECT_TRUE(app.ok("remove_bom_line_substitute", {{"id", low}}).is_null());
  EXPECT_EQ(app.err("remove_bom_line_substitute", {{"id", low}}), "BOM line substitute not found");
  // Listing for an unknown line gives an empty array, not an error.
  EXPECT_EQ(app.ok("get_bom_line_substitutes", {{"bomLineId", "nope"}}), Json::array());
}

// Besides the link itself, this checks what linking must leave alone: the costs and the BOM's
// update time.
TEST_F(Boms, LinkingSetsAndClearsOnlyTheLink) {
  std::string out = part("OUT");
  std::string c = part("C", 4.0);
  std::string sub = bom(part("SUB"), {{c, 1}});
  std::string top = bom(out, {{c, 2}});
  std::string line = line_ids(top)[0];
  // Both BOMs get an old time stamp, so a recompute or any other touch would replace it and lower
  // the count of 2 checked below.
  app.db().exec("UPDATE boms SET updated_at = '2000-01-01 00:00:00'");

  // Both ids are unknown here, and the line is the one reported, because it is looked up first.
  EXPECT_EQ(app.err("link_sub_bom", {{"bomLineId", "nope"}, {"subBomId", "nope"}}), "BOM line not found");
  EXPECT_EQ(app.err("link_sub_bom", {{"bomLineId", line}, {"subBomId", "nope"}}), "Sub-BOM not found");
  EXPECT_TRUE(app.ok("link_sub_bom", {{"bomLineId", line}, {"subBomId", sub}}).is_null());
  // Reads the column directly and renders NULL as its own text, so a cleared link cannot be
  // confused with an empty string.
  auto linked = [&] {
    SQLite::Statement st(app.db(), "SELECT sub_bom_id FROM bom_lines WHERE id = ?1");
    st.bind(1, line);
    st.executeStep();
    return st.getColumn(0).isNull() ? std::string("(null)") : st.getColumn(0).getString();
  };
  EXPECT_EQ(linked(), sub);
  Json d = detail(top);
  // Still 2 x 4 = 8 from the component's average cost; linking does not reprice the line.
  EXPECT_EQ(d["total_cost"], 8.0);
  EXPECT_EQ(d["lines"][0]["line_cost"], 8.0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM boms WHERE updated_at = '2000-01-01 00:00:00'"), 2);

  // A link to the line's own BOM is stored; the explosion is what refuses it.
  app.ok("link_sub_bom", {{"bomLineId", line}, {"subBomId", top}});
  EXPECT_EQ(linked(), top);
  // A null and a missing subBomId both clear the link. The second pass runs on a link already
  // cleared and still succeeds, because SQLite counts matched rows even when the value stays the
  // same.
  for (Json args : {Json{{"bomLineId", line}, {"subBomId", nullptr}}, Json{{"bomLineId", line}}}) {
    EXPECT_TRUE(app.ok("link_sub_bom", args).is_null());
    EXPECT_EQ(linked(), "(null)");
  }
}

TEST_F(Boms, OperationsTakeTheNextStepOfTenAndListBySortOrder) {
  std::string id = bom(part("OUT"), {});
  // The extra members are laid over the two required ones, so a case can replace the operation
  // name or add optional fields.
  auto add = [&](Json extra) {
    Json in{{"bom_id", id}, {"operation_name", "Op"}};
    for (auto& [k, v] : extra.items()) in[k] = v;
    return app.ok("add_bom_operation", {{"input", in}}).get<std::string>();
  };
  // Returns the positions in the order the command lists them, without sorting, so the comparisons
  // below test the listing order too.
  auto orders = [&] {
    std::vector<long long> got;
    for (const Json& op : app.ok("list_bom_operations", {{"bomId", id}})) got.push_back(op["sort_order"]);
    return got;
  };

  // The first operation of an empty BOM takes 10. The null work center is expected back as an
  // empty string.
  std::string cut = add({{"operation_name", "Cut"}, {"work_center", nullptr}});
  add(Json::object());
  EXPECT_EQ(orders(), (std::vector<long long>{10, 20}));
  std::string mid = add({{"sort_order", 15}});
  add(Json::object());
  // The next default follows the greatest position, 20, and not the most recently added 15, which
  // gives 30 instead of 25.
  EXPECT_EQ(orders(), (std::vector<long long>{10, 15, 20, 30}));
  add({{"sort_order", 15}});  // equal orders are both kept
  EXPECT_EQ(orders(), (std::vector<long long>{10, 15, 15, 20, 30}));

  Json ops = app.ok("list_bom_operations", {{"bomId", id}});
  // Two operations share position 15; the earlier one comes first, because insertion order breaks
  // the tie.
  EXPECT_EQ(ops[1]["id"], mid);
  EXPECT_EQ(dump_json(ops[0]), dump_json(Json{{"id", cut},
                                              {"bom_id", id},
                                              {"operation_name", "Cut"},
                                              {"work_center", ""},
                                              {"estimated_hours", 0.0},
                                              {"labor_rate", 0.0},
                                              {"sort_order", 10},
                                              {"created_at", ops[0]["created_at"]}}));
  // Nineteen characters is the length of a time stamp like 2000-01-01 00:00:00.
  EXPECT_EQ(ops[0]["created_at"].get<std::string>().size(), 19u);

  // The default follows the greatest remaining order, gaps and negative orders included.
  std::string last;
  // The list was fetched before the removal and holds one operation at 30, so the loop finds
  // exactly that one.
  for (const Json& op : ops)
    if (op["sort_order"] == 30) last = op["id"];
  EXPECT_TRUE(app.ok("remove_bom_operation", {{"id", last}}).is_null());
  add(Json::object());
  // With 30 removed the greatest position is 20 again, so the new operation takes 30 and the freed
  // position is reused.
  EXPECT_EQ(orders().back(), 30);
  EXPECT_EQ(app.err("remove_bom_operation", {{"id", last}}), "BOM operation not found");

  // A second BOM shows that positions are counted per BOM: the first one's 30 has no influence
  // here.
  std::string other = bom(part("OTHER"), {});
  app.ok("add_bom_operation", {{"input",
                                {{"bom_id", other},
                                 {"operation_name", "Weld"},
                                 {"sort_order", -30},
                                 {"work_center", "WC-1"},
                                 {"estimated_hours", 1.5},
                                 {"labor_rate", 40}}}});
  // An empty operation name is accepted. The default position is -30 + 10 = -20, so a negative
  // maximum is used as it stands and not replaced by 10.
  app.ok("add_bom_operation", {{"input", {{"bom_id", other}, {"operation_name", ""}}}});
  Json second = app.ok("list_bom_operations", {{"bomId", other}});
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(second[0]["work_center"], "WC-1");
  EXPECT_EQ(second[0]["estimated_hours"], 1.5);
  EXPECT_EQ(second[0]["labor_rate"], 40.0);
  EXPECT_EQ(second[1]["sort_order"], -20);
}

// An unknown BOM is an error when adding but an empty list when listing, and wrongly typed or
// missing fields are refused before anything is stored.
TEST_F(Boms, OperationErrors) {
  std::string id = bom(part("OUT"), {});
  EXPECT_EQ(app.err("add_bom_operation", {{"input", {{"bom_id", "nope"}, {"operation_name", "Cut"}}}}),
            "BOM not found");
  EXPECT_EQ(app.err("add_bom_operation", {{"input", {{"bom_id", id}, {"operation_name", "Cut"}, {"sort_order", 2.5}}}}),
            "invalid args `input` for command `add_bom_operation`: invalid type: floating point `2.5`, expected i64");
  EXPECT_EQ(app.err("add_bom_operation", {{"input", {{"bom_id", id}}}}),
            "invalid args `input` for command `add_bom_operation`: missing field `operation_name`");
  EXPECT_EQ(app.ok("list_bom_operations", {{"bomId", "nope"}}), Json::array());
  // Checked before the valid inserts below, so it counts leftovers of the refused ones alone.
  EXPECT_EQ(count("SELECT COUNT(*) FROM bom_operations"), 0);

  // At the top of the range the default stops there instead of wrapping round.
  app.ok("add_bom_operation", {{"input", {{"bom_id", id}, {"operation_name", "A"}, {"sort_order", INT64_MAX - 5}}}});
  // The greatest position is 5 below the limit, so a full step of 10 does not fit and the default
  // becomes the limit itself.
  app.ok("add_bom_operation", {{"input", {{"bom_id", id}, {"operation_name", "B"}}}});
  EXPECT_EQ(app.ok("list_bom_operations", {{"bomId", id}})[1]["sort_order"], INT64_MAX);
}

}  // namespace
}  // namespace plixa::test
