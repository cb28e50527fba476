// Product classes through the dispatcher: codes, account numbers, partial updates, the default marker, removal,
// and putting parts into classes (bulk, by category) with the coverage figures.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "tests/support/query_rows.h"
#include "tests/support/test_support.h"

namespace plixa::test {

namespace {

// The JSON keys of the account slots, spelled out here rather than taken from kClassAccountFields,
// so a renamed key in the ledger code makes the test fail.
const std::vector<std::string> kSlots = {"inventory_account", "revenue_account",      "cos_account",
                                         "cos_labor_account", "cos_overhead_account", "cos_outsource_account",
                                         "voucher_account"};

// Wraps the fields in the `input` argument the command expects and returns the new class id, which
// the tests pass on to later commands.
std::string create_class(App& app, Json input) {
  return app.ok("create_product_class", {{"input", std::move(input)}}).get<std::string>();
}

// Uses a different account for each slot, so two swapped slots would show up in a comparison of
// records. Tests also start from this and spoil or replace single keys.
Json all_slots_mapped(const std::string& code) {
  return Json{{"code", code},
              {"inventory_account", "1200"},
              {"revenue_account", "4100"},
              {"cos_account", "5100"},
              {"cos_labor_account", "5200"},
              {"cos_overhead_account", "6100"},
              {"cos_outsource_account", "6500"},
              {"voucher_account", "2100"}};
}

// Inserts the row directly, which lets a test place a part in a class without going through the
// assignment command. The id doubles as part number, and the old fixed updated_at makes it visible
// later whether a command stamped the row.
void add_part(App& app, const std::string& id, const std::optional<std::string>& category = std::nullopt,
              bool active = true, const std::optional<std::string>& class_id = std::nullopt) {
  SQLite::Statement st(app.db(),
                       "INSERT INTO parts (id, part_number, category, is_active, product_class_id, updated_at) "
                       "VALUES (?1, ?1, ?2, ?3, ?4, '2000-01-01 00:00:00')");
  st.bind(1, id);
  // A parameter left unbound is null in SQLite, so a part without category or class_id gets null
  // in that column.
  if (category) st.bind(2, *category);
  st.bind(3, active ? 1 : 0);
  if (class_id) st.bind(4, *class_id);
  st.exec();
}

// Joins the codes in the order received, so one comparison such as "A;B;" checks both which
// classes are listed and how they are sorted.
std::string codes(const Json& list) {
  std::string out;
  for (const Json& c : list) out += c["code"].get<std::string>() + ";";
  return out;
}

// One "id|code|" line per part, sorted by id. The left join keeps parts that have no class and
// shows them as "-".
std::string class_of_parts(App& app) {
  return query_rows(app.db(),
                    "SELECT p.id, COALESCE(pc.code, '-') FROM parts p LEFT JOIN product_classes pc "
                    "ON pc.id = p.product_class_id ORDER BY p.id");
}

}  // namespace

// Sends every kind of field once and compares the serialized record as a whole, so a missing,
// extra or misplaced key fails as surely as a wrong value.
TEST(ProductClasses, CreateAndGetReturnTheWholeRecordInDeclaredOrder) {
  App app;
  app.db().exec("INSERT INTO vendors (id, vendor_code, name, is_active) VALUES ('v-1', 'V1', 'Acme', 0)");
  Json input = all_slots_mapped("RAW");
  // The spaces around the description and the negative lead time must come back unchanged: of
  // these fields only the code and account numbers are trimmed, and no range is imposed.
  // unknown_key must be ignored, not refused.
  input.update(Json{{"description", " Raw material "},
                    {"default_vendor_id", "v-1"},
                    {"leadtime_days", -3},
                    {"force_resale", true},
                    {"block_autopick", false},
                    {"non_inventory_default", true},
                    {"inspection_instructions", "Check certs"},
                    {"shipping_instructions", "Dry"},
                    {"source_ref", "import-7"},
                    {"unknown_key", 1}});
  std::string id = create_class(app, input);
  // A UUID in text form has 32 hex digits and 4 hyphens.
  EXPECT_EQ(id.size(), 36u);

  Json got = app.ok("get_product_class", {{"id", id}});
  Json expected = {{"id", id},
                   {"code", "RAW"},
                   {"description", " Raw material "},
                   {"inventory_account", "1200"},
                   {"revenue_account", "4100"},
                   {"cos_account", "5100"},
                   {"cos_labor_account", "5200"},
                   {"cos_overhead_account", "6100"},
                   {"cos_outsource_account", "6500"},
                   {"voucher_account", "2100"},
                   {"default_vendor_id", "v-1"},
                   {"default_vendor_name", "Acme"},  // shown although the vendor is inactive
                   {"leadtime_days", -3},
                   {"force_resale", true},
                   {"block_autopick", false},
                   {"non_inventory_default", true},
                   {"inspection_instructions", "Check certs"},
                   {"shipping_instructions", "Dry"},
                   {"is_default", false},
                   {"is_active", true},
                   {"source_ref", "import-7"},
                   {"part_count", 0},
                   {"mapped_slots", 7}};
  EXPECT_EQ(got.dump(), expected.dump());  // key order included
  // The list and the single lookup share one query and one reader, so they must give the same text
  // for the same class.
  EXPECT_EQ(app.ok("list_product_classes")[0].dump(), expected.dump());

  // The bare minimum: defaults everywhere, seven nulls.
  Json bare = app.ok("get_product_class", {{"id", create_class(app, {{"code", "BARE"}})}});
  // Slots that were not sent must appear as null keys; the slot name is printed to show which one
  // failed.
  for (const auto& slot : kSlots) EXPECT_TRUE(bare[slot].is_null()) << slot;
  EXPECT_EQ(bare["mapped_slots"], 0);
  EXPECT_EQ(bare["description"], "");
  EXPECT_TRUE(bare["default_vendor_name"].is_null());
  EXPECT_EQ(bare["is_active"], true);
  EXPECT_TRUE(bare["source_ref"].is_null());

  EXPECT_EQ(app.err("get_product_class", {{"id", "nope"}}), "Product class nope not found");
}

// The cases run in order against one database: the first stores "RAW", and the two that follow are
// refused because of it.
TEST(ProductClasses, CodesAreTrimmedUniqueAndCaseSensitive) {
  App app;
  struct Case {
    Json code;
    std::string result;  // the stored code, or the message
  } cases[] = {
      {"  RAW  ", "RAW"},
      {"RAW", "Product class 'RAW' already exists"},
      {"\tRAW\u00a0", "Product class 'RAW' already exists"},  // white space in the Unicode sense
      {"raw", "raw"},
      {"   ", "Product class code is required"},
      {"\u3000", "Product class code is required"},
  };
  for (const auto& c : cases) {
    Reply r = app.call("create_product_class", {{"input", {{"code", c.code}}}});
    // A successful reply carries the new id, so the stored code is read back through it. For a
    // refused one the same `result` field holds the expected message.
    if (r.ok)
      EXPECT_EQ(app.ok("get_product_class", {{"id", r.value}})["code"], c.result) << c.code;
    else
      EXPECT_EQ(r.error, c.result) << c.code;
  }
  // Of the six attempts two left a class behind. Upper case sorts before lower case, hence RAW
  // before raw.
  EXPECT_EQ(codes(app.ok("list_product_classes")), "RAW;raw;");
}

TEST(ProductClasses, AccountFieldsCarryAccountNumbers) {
  App app;
  // Covers four ways to fill a slot: a padded number, an empty string, blanks only and null. The
  // first must be mapped and the other three left open, giving mapped_slots 1.
  Json spaced = {{"code", "A"},
                 {"inventory_account", " 1200 "},
                 {"revenue_account", ""},
                 {"cos_account", "  "},
                 {"cos_labor_account", nullptr}};
  Json a = app.ok("get_product_class", {{"id", create_class(app, spaced)}});
  EXPECT_EQ(a["inventory_account"], "1200");
  EXPECT_TRUE(a["revenue_account"].is_null());
  EXPECT_TRUE(a["cos_account"].is_null());
  EXPECT_EQ(a["mapped_slots"], 1);
  // Looks at the raw column, since the command would show the number 1200 again: the table must
  // hold the account's id.
  EXPECT_EQ(query_rows(app.db(), "SELECT inventory_account_id FROM product_classes"), "acc-1200|\n");

  // Any account of the chart, inactive ones included, may be mapped; an unknown number fails and writes nothing.
  app.ok("update_account", {{"id", "acc-4900"}, {"isActive", false}});
  Json inactive = {{"code", "B"}, {"revenue_account", "4900"}};
  EXPECT_EQ(app.ok("get_product_class", {{"id", create_class(app, inactive)}})["revenue_account"], "4900");

  // The bad number sits in the last slot, so six valid ones are resolved before the failure. Class
  // C must still be absent from the list below, and the message must show the number without its
  // spaces.
  Json bad = all_slots_mapped("C");
  bad["voucher_account"] = " 9999 ";
  EXPECT_EQ(app.err("create_product_class", {{"input", bad}}),
            "Account number '9999' not found in the chart of accounts");
  EXPECT_EQ(codes(app.ok("list_product_classes")), "A;B;");
  // An open savepoint would keep SQLite out of autocommit mode, so this shows that the failed
  // create closed its own.
  EXPECT_TRUE(autocommit(app));
}

// Goes through the three states a field can have in an update: sent with a value, sent as null and
// not sent. Then come refused updates, which must change nothing.
TEST(ProductClasses, UpdateChangesOnlyTheFieldsSent) {
  App app;
  app.db().exec("INSERT INTO vendors (id, vendor_code, name) VALUES ('v-1', 'V1', 'Acme')");
  Json full = all_slots_mapped("RAW");
  full.update(Json{{"description", "Raw"},
                   {"default_vendor_id", "v-1"},
                   {"leadtime_days", 9},
                   {"inspection_instructions", "Check certs"},
                   {"shipping_instructions", "Dry"},
                   {"source_ref", "import-7"}});
  std::string id = create_class(app, full);
  std::string other = create_class(app, {{"code", "FIN"}});
  // Taken before the update so that the expected record can be built from it by listing just the
  // differences.
  Json before = app.ok("get_product_class", {{"id", id}});

  // What the settings form sends: no vendor, no instructions; "— fallback —" slots as null.
  Json form = {{"code", " RAW2 "},           {"description", "Raw stock"}, {"inventory_account", "1200"},
               {"revenue_account", nullptr}, {"cos_account", "5200"},      {"leadtime_days", 4},
               {"force_resale", true},       {"is_default", false},        {"is_active", true},
               {"source_ref", "changed"}};
  // The form carries a source_ref of "changed" on purpose: update must accept it and keep
  // "import-7".
  EXPECT_TRUE(app.ok("update_product_class", {{"id", id}, {"input", form}}).is_null());
  Json after = app.ok("get_product_class", {{"id", id}});
  Json expected = before;
  // Seven slots were mapped. Revenue is cleared, and cos_account moves from 5100 to 5200, which
  // does not alter the count, so 6 remain.
  expected.update(Json{{"code", "RAW2"},
                       {"description", "Raw stock"},
                       {"revenue_account", nullptr},
                       {"cos_account", "5200"},
                       {"leadtime_days", 4},
                       {"force_resale", true},
                       {"mapped_slots", 6}});
  EXPECT_EQ(after.dump(), expected.dump());  // vendor, instructions, unsent slots and source_ref kept

  // Explicit nulls clear the optional fields.
  app.ok("update_product_class",
         {{"id", id},
          {"input", {{"code", "RAW2"}, {"default_vendor_id", nullptr}, {"inspection_instructions", nullptr}}}});
  // Null means none for the vendor but an empty string for the instructions, which are plain text
  // fields. The shipping instructions were not sent and stay.
  after = app.ok("get_product_class", {{"id", id}});
  EXPECT_TRUE(after["default_vendor_id"].is_null());
  EXPECT_EQ(after["inspection_instructions"], "");
  EXPECT_EQ(after["shipping_instructions"], "Dry");

  // Several inputs also carry the description "lost", a valid change that would show in the list
  // if a refused update wrote part of its fields.
  struct Case {
    std::string id;
    Json input;
    std::string message;
  } failures[] = {
      {id, {{"code", "FIN"}}, "Another product class already uses code 'FIN'"},
      {id, {{"code", " "}}, "Product class code is required"},
      {id,
       {{"code", "RAW2"}, {"description", "lost"}, {"cos_labor_account", "0000"}},
       "Account number '0000' not found in the chart of accounts"},
      {id,
       {{"code", "RAW2"}, {"description", "lost"}, {"default_vendor_id", "v-none"}},
       "FOREIGN KEY constraint failed"},
      {"nope", {{"code", "NEW"}}, "Product class nope not found"},
  };
  // Includes inactive classes, so the comparison after the loop would also notice a class that a
  // refused update had switched off.
  Json stored = app.ok("list_product_classes", {{"includeInactive", true}});
  for (const auto& c : failures)
    EXPECT_EQ(app.err("update_product_class", {{"id", c.id}, {"input", c.input}}), c.message) << c.input.dump();
  EXPECT_EQ(app.ok("list_product_classes", {{"includeInactive", true}}).dump(), stored.dump());
  EXPECT_TRUE(autocommit(app));

  // A class keeps its own code freely.
  EXPECT_TRUE(app.ok("update_product_class", {{"id", other}, {"input", {{"code", "FIN"}}}}).is_null());
}

// Follows the mark as it passes from A to B, is kept, is dropped and is taken by C. The stored
// flags are read directly after each step.
TEST(ProductClasses, AtMostOneClassIsTheDefault) {
  App app;
  auto defaults = [&] {
    return query_rows(app.db(), "SELECT code FROM product_classes WHERE is_default = 1 ORDER BY code");
  };
  std::string a = create_class(app, {{"code", "A"}, {"is_default", true}});
  std::string b = create_class(app, {{"code", "B"}});
  EXPECT_EQ(defaults(), "A|\n");
  // Setting B must take the mark from A within the same command; A is not mentioned in the input.
  app.ok("update_product_class", {{"id", b}, {"input", {{"code", "B"}, {"is_default", true}}}});
  EXPECT_EQ(defaults(), "B|\n");
  app.ok("update_product_class", {{"id", b}, {"input", {{"code", "B"}}}});
  EXPECT_EQ(defaults(), "B|\n");  // not sent: kept
  app.ok("update_product_class", {{"id", b}, {"input", {{"code", "B"}, {"is_default", false}}}});
  EXPECT_EQ(defaults(), "");  // none need be the default; A stays cleared
  // Create takes over the mark as well, here with no previous holder to clear.
  create_class(app, {{"code", "C"}, {"is_default", true}});
  EXPECT_EQ(defaults(), "C|\n");
  (void)a;
}

// Provokes an error in the last write of create and update, after the class row itself has gone
// in, to show that the savepoint takes the earlier write back too.
TEST(ProductClasses, AFailureAfterTheRowIsWrittenLeavesNothingBehind) {
  App app;
  create_class(app, {{"code", "A"}, {"is_default", true}});
  std::string b = create_class(app, {{"code", "B"}});
  // Make clearing the other default fail once the new row is in.
  app.db().exec(
      "CREATE TEMP TRIGGER refuse_clear BEFORE UPDATE OF is_default ON product_classes "
      "WHEN NEW.is_default = 0 BEGIN SELECT RAISE(ABORT, 'clearing refused'); END");
  // Inserting C does not fire the trigger, which watches updates. Clearing A's mark afterwards
  // does, and the insert must go with it.
  EXPECT_EQ(app.err("create_product_class", {{"input", {{"code", "C"}, {"is_default", true}}}}), "clearing refused");
  // Writing B2 sets is_default to 1 and so passes the trigger's condition; the refusal comes when
  // A is cleared.
  EXPECT_EQ(app.err("update_product_class", {{"id", b}, {"input", {{"code", "B2"}, {"is_default", true}}}}),
            "clearing refused");
  // A still has the mark, C does not exist and B has its old code, so neither command left a
  // trace.
  EXPECT_EQ(query_rows(app.db(), "SELECT code, is_default FROM product_classes ORDER BY code"), "A|1|\nB|0|\n");
  EXPECT_TRUE(autocommit(app));
}

// A class with parts must survive as inactive and one without must disappear, with the parts' own
// class reference left alone in the first case.
TEST(ProductClasses, DeleteRemovesOrDeactivatesByPartCount) {
  App app;
  std::string used = create_class(app, {{"code", "USED"}});
  std::string idle = create_class(app, {{"code", "IDLE"}});
  add_part(app, "p1", std::nullopt, true, used);
  add_part(app, "p2", std::nullopt, true, used);
  add_part(app, "p3", std::nullopt, false, used);  // inactive parts count too

  const std::string deactivated = "Deactivated \u2014 3 part(s) still reference this class";
  EXPECT_EQ(app.ok("delete_product_class", {{"id", used}}), deactivated);
  // The class is already inactive, but its three parts still point at it, so a repeated call gives
  // the same answer instead of an error.
  EXPECT_EQ(app.ok("delete_product_class", {{"id", used}}), deactivated);
  EXPECT_EQ(codes(app.ok("list_product_classes")), "IDLE;");
  Json all = app.ok("list_product_classes", {{"includeInactive", true}});
  // Asserted rather than expected because the next lines index the second entry, which has to
  // exist.
  ASSERT_EQ(codes(all), "IDLE;USED;");
  EXPECT_EQ(all[1]["is_active"], false);
  EXPECT_EQ(all[1]["part_count"], 3);
  EXPECT_EQ(class_of_parts(app), "p1|USED|\np2|USED|\np3|USED|\n");

  EXPECT_EQ(app.ok("delete_product_class", {{"id", idle}}), "Deleted");
  // Once the row is gone the same id is unknown, which tells a real removal from a deactivation.
  EXPECT_EQ(app.err("delete_product_class", {{"id", idle}}), "Product class " + idle + " not found");
}

// Created as B, a, A to differ from the expected order. Sorting by bytes puts capitals first, so B
// (66) comes before a (97), where a case-blind sort would not put it.
TEST(ProductClasses, ListIsOrderedByCodeBytes) {
  App app;
  for (const char* code : {"B", "a", "A"}) create_class(app, {{"code", code}});
  create_class(app, {{"code", "C"}, {"is_active", false}});
  EXPECT_EQ(codes(app.ok("list_product_classes")), "A;B;a;");
  EXPECT_EQ(codes(app.ok("list_product_classes", {{"includeInactive", true}})), "A;B;C;a;");
}

// Wrong types are refused, not converted: 2.5 is not cut to 2, 1 is not read as true, and an
// account number has to be a string even though it looks numeric.
TEST(ProductClasses, InputShapeIsChecked) {
  App app;
  struct Case {
    Json input;
    std::string reason;
  } cases[] = {
      {{{"description", "x"}}, "missing field `code`"},
      {{{"code", "X"}, {"leadtime_days", 2.5}}, "invalid type: floating point `2.5`, expected i64"},
      {{{"code", "X"}, {"force_resale", 1}}, "invalid type: integer `1`, expected a boolean"},
      {{{"code", "X"}, {"inventory_account", 1200}}, "invalid type: integer `1200`, expected a string"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(app.err("create_product_class", {{"input", c.input}}),
              "invalid args `input` for command `create_product_class`: " + c.reason)
        << c.input.dump();
  // All the refusals must come before any insert, so the table is still empty.
  EXPECT_EQ(query_rows(app.db(), "SELECT COUNT(*) FROM product_classes"), "0|\n");
}

// Each case starts from the parts as the previous one left them, so the order of the table
// matters. p3 begins in class A, p1 and p2 in none.
TEST(ProductClassAssignment, AssignsListedPartsAndCountsRowsChanged) {
  App app;
  std::string a = create_class(app, {{"code", "A"}});
  std::string off = create_class(app, {{"code", "OFF"}, {"is_active", false}});
  add_part(app, "p1");
  add_part(app, "p2");
  add_part(app, "p3", std::nullopt, true, a);

  struct Case {
    Json args;
    Json result;  // count, or the message
    std::string classes;
  } cases[] = {
      {{{"partIds", {"p1", "p2", "ghost"}}, {"classId", a}}, 2, "p1|A|\np2|A|\np3|A|\n"},
      {{{"partIds", {"p1", "p1"}}, {"classId", off}}, 2, "p1|OFF|\np2|A|\np3|A|\n"},  // an inactive class is fine
      {{{"partIds", {"p2", "p3"}}}, 2, "p1|OFF|\np2|-|\np3|-|\n"},                    // no class: taken out
      {{{"partIds", Json::array()}, {"classId", nullptr}}, 0, "p1|OFF|\np2|-|\np3|-|\n"},
      {{{"partIds", {"p2"}}, {"classId", "nope"}}, "Product class nope not found", "p1|OFF|\np2|-|\np3|-|\n"},
      {{{"partIds", Json::array()}, {"classId", "nope"}}, "Product class nope not found", "p1|OFF|\np2|-|\np3|-|\n"},
      {{{"classId", a}},
       "invalid args `partIds` for command `assign_parts_to_class`: command assign_parts_to_class missing required "
       "key partIds",
       "p1|OFF|\np2|-|\np3|-|\n"},
  };
  // In the first case p1 and p2 count and the unknown "ghost" adds nothing, giving 2; in the
  // second, p1 listed twice is updated twice and also gives 2.
  for (const auto& c : cases) {
    Reply r = app.call("assign_parts_to_class", c.args);
    // A string as expected result stands for an error message, a number for the count of changed
    // rows.
    if (c.result.is_string())
      EXPECT_EQ(r.error, c.result.get<std::string>()) << c.args.dump();
    else
      EXPECT_EQ(r.value, c.result) << c.args.dump();
    // Checked after refused calls too, where the parts must stand as the case before left them.
    EXPECT_EQ(class_of_parts(app), c.classes) << c.args.dump();
  }
  // Every write stamps the part; the refused ones left p2 and p3 as the last success made them.
  EXPECT_EQ(query_rows(app.db(), "SELECT COUNT(*) FROM parts WHERE updated_at = '2000-01-01 00:00:00'"), "0|\n");
}

// Each part shows one rule of the match: letter case, spaces, a tab, an inactive part, an inactive
// class, no category, and a class already set.
TEST(ProductClassAssignment, BackfillMatchesCategoriesToActiveClassCodes) {
  App app;
  EXPECT_EQ(app.ok("backfill_classes_from_category"), Json::array({0, 0}));  // no classes at all

  std::string widgets = create_class(app, {{"code", "WIDGETS"}});
  create_class(app, {{"code", "BOLTS"}});
  create_class(app, {{"code", "GEARS"}, {"is_active", false}});
  create_class(app, {{"code", "EMPTY"}});
  add_part(app, "p1", " widgets ");
  add_part(app, "p2", "\twidgets");       // a tab is not trimmed
  add_part(app, "p3", "WIDGETS", false);  // inactive parts too
  add_part(app, "p4", "bolts");
  add_part(app, "p5", "gears");                 // its class is inactive
  add_part(app, "p6");                          // no category
  add_part(app, "p7", "bolts", true, widgets);  // already classed: kept

  // WIDGETS takes p1 and p3 and BOLTS takes p4, so three parts and two classes. EMPTY matches no
  // part and therefore is not counted as a class used.
  EXPECT_EQ(app.ok("backfill_classes_from_category"), Json::array({3, 2}));
  EXPECT_EQ(class_of_parts(app), "p1|WIDGETS|\np2|-|\np3|WIDGETS|\np4|BOLTS|\np5|-|\np6|-|\np7|WIDGETS|\n");
  // Parts attached by the first run now have a class and are passed over, and the rest still match
  // nothing, so a second run changes nothing.
  EXPECT_EQ(app.ok("backfill_classes_from_category"), Json::array({0, 0}));
  EXPECT_TRUE(autocommit(app));
}

// Sets up one fully mapped, one partly mapped and one unmapped active class, plus an inactive one
// that must stay out of the class figures.
TEST(ProductClassAssignment, CoverageCountsActiveClassesBySlotsAndUnclassifiedParts) {
  App app;
  Json zero = {{"total_classes", 0}, {"fully_mapped", 0},       {"partially_mapped", 0},
               {"unmapped", 0},      {"unclassified_parts", 0}, {"total_parts", 0}};
  EXPECT_EQ(app.ok("get_class_mapping_coverage").dump(), zero.dump());

  create_class(app, all_slots_mapped("FULL"));
  // Four of seven slots are mapped, which makes the class partial. The id is kept so that the
  // class can be completed further down.
  std::string part = create_class(app, {{"code", "PART"},
                                        {"inventory_account", "1200"},
                                        {"revenue_account", "4100"},
                                        {"cos_account", "5100"},
                                        {"voucher_account", "2100"}});
  create_class(app, {{"code", "NONE"}});
  std::string off = create_class(app, {{"code", "OFF"}, {"is_active", false}});
  add_part(app, "p1");
  add_part(app, "p2", std::nullopt, false);
  add_part(app, "p3", std::nullopt, true, off);  // classed, though its class is inactive

  auto coverage = [&] { return app.ok("get_class_mapping_coverage"); };
  // Three active classes fall one into each group. p1 and the inactive p2 have no class, while p3
  // counts as classified through OFF, so 2 of 3 parts are unclassified.
  EXPECT_EQ(coverage().dump(), Json({{"total_classes", 3},
                                     {"fully_mapped", 1},
                                     {"partially_mapped", 1},
                                     {"unmapped", 1},
                                     {"unclassified_parts", 2},
                                     {"total_parts", 3}})
                                   .dump());

  // Reuses the code PART so that the update keeps the code and fills the three open slots; the
  // class then moves from the partial group to the full one.
  Json complete = all_slots_mapped("PART");
  app.ok("update_product_class", {{"id", part}, {"input", complete}});
  Json c = coverage();
  EXPECT_EQ(c["fully_mapped"], 2);
  EXPECT_EQ(c["partially_mapped"], 0);
}

}  // namespace plixa::test
