// The shared chain library through the dispatcher: listing order, the version rule, what a save keeps and
// echoes, the record's two JSON forms, deletes and use counts.
#include "core/platform/log.h"
#include "tests/support/query_rows.h"
#include "tests/support/test_support.h"

namespace plixa::test {
namespace {

// A complete record that the command accepts as it stands, so each test changes only the fields it
// is about. The version sent is 0, which lets a returned 1 show that the number came from the
// save.
Json chain(const std::string& id, const std::string& name, const std::string& folder = "Shared") {
  return Json{{"id", id},
              {"name", name},
              {"description", ""},
              {"persona", "General"},
              {"folder", folder},
              {"entity_scope", "customers"},
              {"steps_json", "[]"},
              {"graph_json", nullptr},
              {"created_by", nullptr},
              {"created_at", "2030-01-01T00:00:00.000Z"},
              {"updated_at", "2030-01-01T00:00:00.000Z"},
              {"use_count", 0},
              {"version", 0}};
}

// GoogleTest builds a new fixture for each test, so each one starts with its own App. Saves go
// through the command and yield its reply, while rows() looks at the table directly, which lets a
// test tell what was echoed from what was stored.
class SharedChains : public ::testing::Test {
 public:
  App app;
  Json save(const Json& c) { return app.ok("save_shared_chain", {{"chain", c}}); }
  // In the expected texts each column is followed by a bar, each row ends in a newline and NULL
  // reads <null>.
  std::string rows(const std::string& sql) { return query_rows(app.db(), sql); }
};

TEST_F(SharedChains, ListByFolderThenNameInByteOrder) {
  EXPECT_EQ(app.ok("list_shared_chains"), Json::array());
  int n = 0;
  // Saved out of order on purpose, as id-1 to id-6, so neither insertion nor id order could pass.
  // Byte order puts "A" (65) before "a" (97), where a comparison that ignores case would treat
  // them as equal.
  for (const char* folder : {"Shared", "Archive"})
    for (const char* name : {"b", "A", "a"}) save(chain("id-" + std::to_string(++n), name, folder));
  std::string order;
  for (const Json& c : app.ok("list_shared_chains"))
    order += c["folder"].get<std::string>() + "/" + c["name"].get<std::string>() + " ";
  EXPECT_EQ(order, "Archive/A Archive/a Archive/b Shared/A Shared/a Shared/b ");
}

TEST_F(SharedChains, ASaveCountsVersionsAndKeepsCreationAndUses) {
  Json c = chain("sc-1", "Follow-up");
  // Steps are stored as plain text, so even text that does not parse must come back unchanged.
  c["steps_json"] = "not json";
  Json first = save(c);
  EXPECT_EQ(first["version"], 1);
  // Comparing the whole text also pins the order of the fields and the explicit nulls, which
  // checks on single keys would miss.
  EXPECT_EQ(
      dump_json(first),
      R"({"id":"sc-1","name":"Follow-up","description":"","persona":"General","folder":"Shared",)"
      R"("entity_scope":"customers","steps_json":"not json","graph_json":null,"created_by":null,)"
      R"("created_at":"2030-01-01T00:00:00.000Z","updated_at":"2030-01-01T00:00:00.000Z","use_count":0,"version":1})");

  // Brings the stored count to 1, so that the row checked below can be told apart from both the
  // initial 0 and the 40 sent with the second save.
  app.ok("increment_shared_chain_use", {{"id", "sc-1"}});
  c["name"] = "Follow-up 2";
  c["graph_json"] = "{\"nodes\":[]}";
  c["use_count"] = 40;
  c["created_at"] = "2031-01-01";
  c["created_by"] = "someone";
  c["version"] = 17;
  Json second = save(c);
  // The reply echoes what was sent, with the version now stored.
  EXPECT_EQ(second["version"], 2);
  EXPECT_EQ(second["use_count"], 40);
  EXPECT_EQ(second["created_by"], "someone");
  // Name and graph take the new values, while creator, creation time and use count keep the old
  // ones. The final 1 is the result of the comparison: updated_at holds the database's current
  // time, not the 2030 text that was sent.
  EXPECT_EQ(rows("SELECT name, steps_json, graph_json, created_by, created_at, use_count, version, "
                 "updated_at = datetime('now') FROM shared_chains"),
            "Follow-up 2|not json|{\"nodes\":[]}|<null>|2030-01-01T00:00:00.000Z|1|2|1|\n");
  EXPECT_EQ(app.ok("list_shared_chains")[0]["use_count"], 1);
}

TEST_F(SharedChains, TheRecordComesAsAnObjectOrAnArrayOfItsThirteenFields) {
  Json c = chain("sc-1", "x");
  // The three optional fields may be absent altogether and are stored as NULL, and an unknown key
  // is ignored.
  c.erase("entity_scope");
  c.erase("graph_json");
  c.erase("created_by");
  c["unknown"] = 1;
  EXPECT_TRUE(save(c)["entity_scope"].is_null());
  EXPECT_EQ(rows("SELECT entity_scope, graph_json, created_by FROM shared_chains"), "<null>|<null>|<null>|\n");

  Json as_array = Json::array();
  const Json full = chain("sc-2", "y");  // items() of a temporary would outlive it
  // The array form has no keys, so each value is recognised by position; this relies on chain()
  // listing its fields in the record's order.
  for (const auto& [k, v] : full.items()) as_array.push_back(v);
  EXPECT_EQ(save(as_array)["id"], "sc-2");

  const std::string prefix = "invalid args `chain` for command `save_shared_chain`: ";
  Json no_description = chain("sc-3", "z");
  no_description.erase("description");
  Json big_count = chain("sc-3", "z");
  // One more than the largest int32_t, 2147483647, so it is refused while the arguments are read
  // and never reaches the table.
  big_count["use_count"] = 2147483648LL;
  const std::pair<Json, std::string> refused[] = {
      {no_description, "missing field `description`"},
      {big_count, "invalid value: integer `2147483648`, expected i32"},
      {Json::array({"sc-3", "z"}), "invalid length 2, expected struct SharedChain with 13 elements"},
      {"sc-3", "invalid type: string \"sc-3\", expected struct SharedChain"},
  };
  for (const auto& [arg, reason] : refused)
    EXPECT_EQ(app.err("save_shared_chain", {{"chain", arg}}), prefix + reason) << dump_json(arg);
  EXPECT_EQ(app.err("save_shared_chain", Json::object()),
            prefix + "command save_shared_chain missing required key chain");
  // Only sc-1 and sc-2 were stored; none of the refused calls left a row.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM shared_chains"), "2|\n");
}

TEST_F(SharedChains, DeletesAndUseCountsAnswerForMissingChainsToo) {
  // Capturing has to start before the first save, since the line that save logs is checked too.
  log::capture_for_tests(true);
  save(chain("sc-1", "x"));
  // Sets the count past the command, so the expected 5 proves that the stored value is raised by
  // one.
  app.db().exec("UPDATE shared_chains SET use_count = 4");
  EXPECT_EQ(app.ok("increment_shared_chain_use", {{"id", "sc-1"}}), 5);
  EXPECT_EQ(app.ok("increment_shared_chain_use", {{"id", "nobody"}}), 0);
  EXPECT_EQ(app.ok("delete_shared_chain", {{"id", "nobody"}}), nullptr);
  EXPECT_EQ(app.ok("delete_shared_chain", {{"id", "sc-1"}}), nullptr);
  // Copied before capturing is switched off, so the checks below work on fixed text.
  const std::string logged = log::captured();
  log::capture_for_tests(false);
  EXPECT_NE(logged.find("[SharedChain] saved 'x' (id=sc-1, version=1)"), std::string::npos);
  EXPECT_NE(logged.find("[SharedChain] deleted id=nobody"), std::string::npos);
  EXPECT_NE(logged.find("[SharedChain] deleted id=sc-1"), std::string::npos);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM shared_chains"), "0|\n");
}

}  // namespace
}  // namespace plixa::test
