// Who wrote, moved or made something is who is signed in: with a session, every "by" field the page sends is
// replaced by the session's user name; without one the page's text stays (the local user).
#include <gtest/gtest.h>

#include <algorithm>

#include "core/access/users_fixture.h"
#include "tests/support/query_rows.h"

namespace plixa::test {
namespace {

// Gives each test an application with one user, ann, already logged in, and keeps her session for
// the calls that need it. The tests send a made-up author both with and without that session, then
// read the name back through a command's reply or straight from the tables. Commands run without a
// session are accepted here as well, which is what makes the two outcomes comparable.
struct Signed {
  App app;
  // Members are initialised in the order they are declared, so app has to stay above users, which
  // is built from it.
  Users users{app};
  std::string ann;
  Signed() {
    users.add("ann", "user");
    ann = users.login("ann");
  }
  // `args` with the session added when there is one.
  Json with(Json args, const std::optional<std::string>& session) {
    // Without a session the key is left out altogether instead of being sent as null.
    if (session) args["sessionId"] = *session;
    return args;
  }
  // The rows come back as one text, with "|" after each column and a newline after each row, so a
  // lone zero count reads "0|\n".
  std::string one(const std::string& sql) { return query_rows(app.db(), sql); }
};

// The table crosses session or no session with a name sent or none. With ann's session both rows
// store "ann", so the name is filled in even when the page sends nothing; without a session,
// "mallory" stays and a missing name is listed as an empty string.
TEST(SignedInAuthors, NotesTakeTheSessionsUserName) {
  Signed s;
  struct Case {
    bool signed_in;
    Json created_by;
    const char* stored;
  } cases[] = {
      {true, "mallory", "ann"},
      {true, nullptr, "ann"},
      {false, "mallory", "mallory"},
      {false, nullptr, ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case writes to its own entity, c1 to c4, so the listing must hold exactly the one note
    // just made.
    std::string entity = "c" + std::to_string(++n);
    Json input{{"entity_type", "customer"}, {"entity_id", entity}, {"note_text", "hello"}};
    // A null in the table means that the field is absent from the request, not that null is sent.
    if (!c.created_by.is_null()) input["created_by"] = c.created_by;
    s.app.ok("create_note", s.with({{"input", input}}, c.signed_in ? std::optional<std::string>(s.ann) : std::nullopt));
    Json listed = s.app.ok("list_notes", {{"entityType", "customer"}, {"entityId", entity}});
    ASSERT_EQ(listed.size(), 1u) << entity;
    EXPECT_EQ(listed[0]["created_by"], c.stored) << entity;
  }
  // The field keeps its type check with a session too, and a refused session writes nothing.
  EXPECT_EQ(
      s.app.err("create_note",
                {{"input", {{"entity_type", "customer"}, {"entity_id", "x"}, {"note_text", "t"}, {"created_by", 5}}},
                 {"sessionId", s.ann}}),
      "invalid args `input` for command `create_note`: invalid type: integer `5`, expected a string");
  EXPECT_EQ(s.app.err("create_note", {{"input", {{"entity_type", "customer"}, {"entity_id", "x"}, {"note_text", "t"}}},
                                      {"sessionId", "not-a-session"}}),
            "Session expired or invalid");
  // Entity "x" is used only by the two refused calls above, so one count of zero covers both.
  EXPECT_EQ(s.one("SELECT COUNT(*) FROM notes WHERE entity_id = 'x'"), "0|\n");
}

TEST(SignedInAuthors, BoardMovesAndChainsTakeItToo) {
  Signed s;
  std::string po = s.app.ok("create_po", {{"request", Json::array({"PO-1", 100, "2025-03-14"})}}).get<std::string>();
  std::string line = s.app
                         .ok("add_order_line", {{"request",
                                                 {{"po_id", po},
                                                  {"ordline_id", "1"},
                                                  {"station_id", "staging"},
                                                  {"ext_resale", 100},
                                                  {"ext_cost", 60}}}})
                         .get<std::string>();
  // Both record forms: the object and the array of field values.
  s.app.ok("move_order_line", {{"request", {{"line_id", line}, {"to_station", "fabrication"}, {"moved_by", "mallory"}}},
                               {"sessionId", s.ann}});
  // In the array form the author is known only by its position, here the third value, and must be
  // replaced there too.
  s.app.ok("move_order_line", {{"request", Json::array({line, "qc", "mallory"})}, {"sessionId", s.ann}});
  // With no session, "bob" has to survive, which shows that the array form is not simply
  // overwritten every time.
  s.app.ok("move_order_line", {{"request", Json::array({line, "fabrication", "bob"})}});
  Json history = s.app.ok("get_order_line_history", {{"lineId", line}});
  std::vector<std::string> movers;
  // History entries without a mover are skipped, and the names are sorted so that the check does
  // not depend on the order of the history: two moves by ann and one by bob.
  for (const Json& h : history)
    if (h["event_data"].contains("moved_by")) movers.push_back(h["event_data"]["moved_by"]);
  std::sort(movers.begin(), movers.end());
  EXPECT_EQ(movers, (std::vector<std::string>{"ann", "ann", "bob"}));

  Json schedule{{"id", "s1"},
                {"chain_id", "cl-1"},
                {"chain_source", "local"},
                {"cron_expr", "every_1m"},
                {"enabled", true},
                {"last_run_at", nullptr},
                {"last_run_status", nullptr},
                {"next_run_at", nullptr},
                {"created_at", "2030-01-01T00:00:00.000Z"},
                {"created_by", "mallory"}};
  // The reply must already carry the session's name, not just the stored row, which is read at the
  // end.
  EXPECT_EQ(s.app.ok("save_chain_schedule", {{"schedule", schedule}, {"sessionId", s.ann}})["created_by"], "ann");
  // A new id keeps this save apart from the first, so both rows are there to compare at the end.
  schedule["id"] = "s2";
  s.app.ok("save_chain_schedule", {{"schedule", schedule}});

  Json chain{{"id", "sc-1"},
             {"name", "n"},
             {"description", ""},
             {"persona", "General"},
             {"folder", "Shared"},
             {"entity_scope", nullptr},
             {"steps_json", "[]"},
             {"graph_json", nullptr},
             {"created_by", "mallory"},
             {"created_at", "2030-01-01T00:00:00.000Z"},
             {"updated_at", "2030-01-01T00:00:00.000Z"},
             {"use_count", 0},
             {"version", 0}};
  s.app.ok("save_shared_chain", {{"chain", chain}, {"sessionId", s.ann}});
  chain["id"] = "sc-2";
  s.app.ok("save_shared_chain", {{"chain", chain}});

  // The first row of each table was saved with the session and the second without, from the same
  // "mallory" input.
  EXPECT_EQ(s.one("SELECT id, created_by FROM chain_schedules ORDER BY id"), "s1|ann|\ns2|mallory|\n");
  EXPECT_EQ(s.one("SELECT id, created_by FROM shared_chains ORDER BY id"), "sc-1|ann|\nsc-2|mallory|\n");
}

}  // namespace
}  // namespace plixa::test
