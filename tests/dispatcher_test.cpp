// The dispatcher's door: exact names, argument reading and its error texts, replies, missing state; once
// through the `call` face as a user of the executable meets it.
#include "tests/support/test_support.h"

namespace plixa::test {
namespace {

// One refused call and the whole error text it must give. `args` may hold any JSON value, not only
// an object, because one case sends an array.
struct Case {
  std::string command;
  Json args;
  std::string error;
};

// The error texts are part of the contract, so each is compared in full, down to quotes and
// backticks. One App serves the whole table, which is why the audit count after the loop speaks
// for every case at once.
TEST(Dispatcher, RefusesWithExactTexts) {
  App app;
  // In these braces a list of pairs that each start with a string becomes an object: {{"id", 5}}
  // is {"id":5}. An array therefore has to be spelled Json::array({"x"}), as in the case that
  // passes one where an object belongs.
  const Case cases[] = {
      // Names match byte for byte.
      {"List_customers", Json::object(), "Command List_customers not found"},
      {"list_customers ", Json::object(), "Command list_customers  not found"},
      {"listCustomers", Json::object(), "Command listCustomers not found"},
      {"", Json::object(), "Command  not found"},
      // Missing keys, keys in another spelling, an arguments value that is not an object.
      {"delete_customer", Json::object(),
       "invalid args `id` for command `delete_customer`: command delete_customer missing required key id"},
      {"delete_customer",
       {{"Id", "x"}},
       "invalid args `id` for command `delete_customer`: command delete_customer missing required key id"},
      {"delete_customer",
       {{"id", nullptr}},
       "invalid args `id` for command `delete_customer`: invalid type: null, expected a string"},
      {"delete_customer", Json::array({"x"}),
       "invalid args `id` for command `delete_customer`: command delete_customer missing required key id"},
      // Wrong kinds.
      {"delete_customer",
       {{"id", 5}},
       "invalid args `id` for command `delete_customer`: invalid type: integer `5`, expected a string"},
      {"list_customers",
       {{"includeInactive", "yes"}},
       "invalid args `includeInactive` for command `list_customers`: invalid type: string \"yes\", expected a "
       "boolean"},
      {"list_customers",
       {{"search", 1.5}},
       "invalid args `search` for command `list_customers`: invalid type: floating point `1.5`, expected a string"},
      {"list_customers",
       {{"search", Json::array()}},
       "invalid args `search` for command `list_customers`: invalid type: sequence, expected a string"},
      // Records.
      {"update_company",
       {{"input", 5}},
       "invalid args `input` for command `update_company`: invalid type: integer `5`, expected struct "
       "UpdateCompany"},
      {"update_company",
       {{"input", {{"phone", true}}}},
       "invalid args `input` for command `update_company`: invalid type: boolean `true`, expected a string"},
      {"create_customer",
       {{"input", Json::object()}},
       "invalid args `input` for command `create_customer`: missing field `name`"},
      {"create_customer",
       {{"input", {{"name", "A"}, {"credit_limit", "lots"}}}},
       "invalid args `input` for command `create_customer`: invalid type: string \"lots\", expected f64"},
      // Only the first unreadable argument, in declared order, is named.
      {"delete_customer",
       {{"sessionId", 5}},
       "invalid args `id` for command `delete_customer`: command delete_customer missing required key id"},
      {"delete_customer",
       {{"id", "x"}, {"sessionId", 5}},
       "invalid args `sessionId` for command `delete_customer`: invalid type: integer `5`, expected a string"},
  };
  // Several cases share a command, so the failure message adds the arguments to show which one
  // broke.
  for (const auto& c : cases) EXPECT_EQ(app.err(c.command, c.args), c.error) << c.command << " " << c.args.dump();
  // Nothing was written by any of them, and the next call is served normally.
  EXPECT_EQ(app.db().execAndGet("SELECT COUNT(*) FROM audit_log").getInt64(), 0);
  EXPECT_TRUE(app.ok("list_customers").is_array());
}

// Each variant must give the same list as the bare call. One customer is created first, so the
// comparison is not between empty lists. "include_inactive" holds a string and still passes
// because that spelling is never read, whereas "includeInactive" with a string is refused in the
// table above.
TEST(Dispatcher, OptionalArgumentsAbsentOrNullAndUnreadKeysIgnored) {
  App app;
  app.ok("create_customer", {{"input", {{"name", "Acme"}}}});
  Json plain = app.ok("list_customers");
  EXPECT_EQ(app.ok("list_customers", {{"search", nullptr}}), plain);
  EXPECT_EQ(app.ok("list_customers", {{"somethingElse", 1}, {"include_inactive", "no"}}), plain);
  // A value that is not an object counts as having no keys. That suffices here, where every
  // argument is optional; `delete_customer` given an array reports its required `id` as missing
  // instead.
  EXPECT_EQ(app.ok("list_customers", Json("not an object")), plain);
}

// Calls `dispatch` directly with a null state, which the App helper gives no way to do. The result
// must be an error reply, not a crash.
TEST(Dispatcher, StateNotRegistered) {
  Reply r = dispatch("get_company", Json::object(), nullptr);
  EXPECT_FALSE(r.ok);
  // rfind with position 0 can match only at the start, so this is a prefix test: the text after
  // the command name is free to change.
  EXPECT_EQ(r.error.rfind("state not managed for field `state` on command `get_company`", 0), 0u) << r.error;
}

// Runs the executable in three forms: a command with arguments, a command alone, and no command
// with requests given as lines. With a command named, a refusal leaves standard output empty, puts
// the text and a newline on standard error and ends with status 1.
TEST(Dispatcher, CallFace) {
  TempDir dir;
  ProcessResult bad = run_binary({"call", "delete_customer", "{}"}, dir.path());
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err,
            "invalid args `id` for command `delete_customer`: command delete_customer missing required key id\n");

  ProcessResult unknown = run_binary({"call", "Get_company"}, dir.path());
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(unknown.err, "Command Get_company not found\n");

  // Each request line gets one reply line, in order, and the requests share their data: the second
  // reply shows the phone "555" that the first request stored. A refused request becomes an
  // "error" line on standard output and does not change the exit status, which stays 0.
  ProcessResult lines = run_binary({"call"}, dir.path(),
                                   R"({"command":"update_company","args":{"input":{"phone":"555"}}})"
                                   "\n"
                                   R"({"command":"get_company"})"
                                   "\n"
                                   R"({"command":"update_company","args":{"input":5}})"
                                   "\n");
  EXPECT_EQ(lines.status, 0);
  EXPECT_EQ(lines.out,
            "{\"ok\":null}\n"
            R"({"ok":{"name":"My Company","address":null,"phone":"555","email":null,"tax_id":null,)"
            R"("default_terms":"Net 30","default_currency":"USD","onboarding_complete":false}})"
            "\n"
            R"({"error":"invalid args `input` for command `update_company`: invalid type: integer `5`, expected )"
            R"(struct UpdateCompany"})"
            "\n");
}

}  // namespace
}  // namespace plixa::test
