// Customer purchase orders through the dispatcher: creation rules, updates and closing, list and detail.
#include <gtest/gtest.h>

#include <SQLiteCpp/Statement.h>

#include "core/platform/log.h"
#include "tests/support/test_support.h"

namespace plixa::test {

namespace {

// Takes Json and not typed values so that a test can send the wrong type, such as the text "100"
// as total.
Json po_request(const Json& number, const Json& total, const Json& date = "2025-03-14") {
  return {{"request", {{"po_number", number}, {"total", total}, {"entry_date", date}}}};
}

// Counts stored events, which shows whether a refused command left anything behind.
int64_t events(App& app) {
  SQLite::Statement st(app.db(), "SELECT COUNT(*) FROM event_store");
  st.executeStep();
  return st.getColumn(0).getInt64();
}

}  // namespace

// Compares the dumped text and not the parsed value, because only the text shows the order of the
// members and that the integer 1500 comes back as 1500.0.
TEST(CustomerPos, CreateListAndDetailShowTheRecordInDeclaredOrder) {
  App app;
  std::string id = app.ok("create_po", po_request("PO-100", 1500)).get<std::string>();
  Json list = app.ok("list_pos", {{"statusFilter", nullptr}});
  ASSERT_EQ(list.size(), 1u);
  const Json& row = list[0];
  // The time stamps and the id differ on each run, so they are taken from the answer and put into
  // the expected text.
  std::string stamp = row["created_at"];
  EXPECT_EQ(dump_json(row), R"({"id":")" + id + R"(","po_number":"PO-100","total":1500.0,"entry_date":"2025-03-14",)" +
                                R"("status":"open","line_count":0,"created_at":")" + stamp + R"(","updated_at":")" +
                                row["updated_at"].get<std::string>() + R"("})");

  // The detail carries the members of the list row beside "lines", so removing "lines" must leave
  // exactly that row.
  Json detail = app.ok("get_po_detail", {{"poId", id}});
  EXPECT_EQ(detail["lines"], Json::array());
  detail.erase("lines");
  EXPECT_EQ(detail, row);
  // An unknown id answers null and is not an error.
  EXPECT_EQ(app.ok("get_po_detail", {{"poId", "missing"}}), nullptr);

  // The array form of the request, in field order, is the same request.
  app.ok("create_po", {{"request", Json::array({"PO-101", 0, "2025-03-15"})}});
  // Leaving the filter out lists everything, as null does above.
  EXPECT_EQ(app.ok("list_pos").size(), 2u);
  EXPECT_EQ(app.ok("list_pos", {{"statusFilter", "closed"}}), Json::array());
  // An empty string is a filter that matches no order here, unlike null.
  EXPECT_EQ(app.ok("list_pos", {{"statusFilter", ""}}), Json::array());
}

// Covers both the rules of create_po and the decoding of the request before it. The first case
// ends in U+3000, an ideographic space, so the blank test must know more than ASCII.
TEST(CustomerPos, CreateRefusesBlankNumbersBadTotalsAndDuplicatesLeavingNoEvent) {
  App app;
  app.ok("create_po", po_request("PO-1", 10));
  app.ok("create_po", po_request(" PO-1 ", 10));  // spaces are kept and make another number
  struct Case {
    Json args;
    const char* message;
  } cases[] = {
      {po_request(" \t\u3000", 10), "Validation error: PO number cannot be empty"},
      {po_request("PO-2", -5), "Validation error: Invalid total: -5"},
      {po_request("PO-2", -0.25), "Validation error: Invalid total: -0.25"},
      {po_request("PO-1", 10), "Duplicate PO number: 'PO-1'"},
      {po_request("PO-2", "100"),
       "invalid args `request` for command `create_po`: invalid type: string \"100\", expected f64"},
      {{{"request", {{"total", 1}}}}, "invalid args `request` for command `create_po`: missing field `po_number`"},
      {{{"request", "PO-2"}},
       "invalid args `request` for command `create_po`: invalid type: string \"PO-2\", expected struct "
       "CreatePoRequest"},
      {{{"request", Json::array({"PO-2", 1})}},
       "invalid args `request` for command `create_po`: invalid length 2, expected struct CreatePoRequest with 3 "
       "elements"},
  };
  for (const Case& c : cases) EXPECT_EQ(app.err("create_po", c.args), c.message) << dump_json(c.args);
  // The two events are the two creations at the top; none of the refused cases may add one.
  EXPECT_EQ(events(app), 2);
  EXPECT_EQ(app.ok("list_pos").size(), 2u);
}

TEST(CustomerPos, UpdateChangesOnlyWhatIsGivenAndClosedIsFinal) {
  App app;
  std::string id = app.ok("create_po", po_request("PO-1", 10)).get<std::string>();
  // Returns the raw result, not a checked one, so that callers can look at either success or the
  // error text.
  auto update = [&](Json fields) {
    fields["po_id"] = id;
    return app.call("update_po", {{"request", fields}});
  };
  Json before = app.ok("get_po_detail", {{"poId", id}});
  ASSERT_TRUE(update(Json::object()).ok);  // still an event, no column changes
  // One event for the creation and one for the empty update.
  EXPECT_EQ(events(app), 2);
  // The comparison includes updated_at, so an update without fields must leave that stamp alone
  // too.
  EXPECT_EQ(app.ok("get_po_detail", {{"poId", id}}), before);

  // "Closed" with a capital is stored as it stands and does not close the order, which the later
  // updates in this test rely on.
  ASSERT_TRUE(update({{"total", 20.5}, {"status", "Closed"}}).ok);
  Json after = app.ok("get_po_detail", {{"poId", id}});
  EXPECT_EQ(after["total"], 20.5);
  EXPECT_EQ(after["status"], "Closed");
  // An update holds the total to the rule of creation.
  EXPECT_EQ(update({{"total", -1}}).error, "Validation error: Invalid total: -1");

  ASSERT_TRUE(update({{"status", "closed"}}).ok);  // only the exact lower-case text closes
  EXPECT_EQ(update({{"total", 1}}).error, "Purchase order '" + id + "' is already closed");
  EXPECT_EQ(app.err("close_po", {{"poId", id}}), "Purchase order '" + id + "' is already closed");
  EXPECT_EQ(app.err("update_po", {{"request", {{"po_id", "nope"}}}}), "Purchase order 'nope' not found");
  EXPECT_EQ(app.err("close_po", {{"poId", "nope"}}), "Purchase order 'nope' not found");
  // One creation and three accepted updates; the five refused calls add nothing.
  EXPECT_EQ(events(app), 4);
}

TEST(CustomerPos, CloseSetsTheStatusAndLogsItsLine) {
  App app;
  log::capture_for_tests(true);
  // The number carries a line break followed by text shaped like a log entry, to show that input
  // cannot start a log line of its own.
  std::string id = app.ok("create_po", po_request("PO-\n[CMD] forged", 10)).get<std::string>();
  EXPECT_EQ(app.ok("close_po", {{"poId", id}}), nullptr);
  EXPECT_EQ(app.ok("list_pos", {{"statusFilter", "closed"}}).size(), 1u);
  app.ok("list_pos", {{"statusFilter", "a\"b"}});
  std::string log = log::captured();
  log::capture_for_tests(false);
  // The line break must appear as a backslash and an n inside the one entry.
  EXPECT_NE(log.find("[CMD] CreatePO po_id=" + id + " po_number=PO-\\n[CMD] forged correlation="), std::string::npos);
  EXPECT_EQ(log.find("\n[CMD] forged"), std::string::npos);
  EXPECT_NE(log.find("[CMD] ClosePO po_id=" + id + " correlation="), std::string::npos);
  EXPECT_NE(log.find("[QUERY] ListPOs count=1 filter=Some(\"closed\") correlation="), std::string::npos);
  // Quotes within a filter are escaped in the log, so the end of the value stays visible.
  EXPECT_NE(log.find("[QUERY] ListPOs count=0 filter=Some(\"a\\\"b\") correlation="), std::string::npos);
}

TEST(CustomerPos, DetailListsLinesByTextOrderWithTheCurrentStationLabel) {
  App app;
  std::string id = app.ok("create_po", po_request("PO-1", 10)).get<std::string>();
  // "9" goes in before "10", so neither insertion order nor numeric order could give the expected
  // result.
  for (const char* ordline : {"9", "10"})
    app.ok("add_order_line", {{"request",
                               {{"po_id", id},
                                {"ordline_id", ordline},
                                {"station_id", "qc"},
                                {"promise_date", "2025-05-01"},
                                {"ext_resale", 100},
                                {"ext_cost", 40.5}}}});
  Json detail = app.ok("get_po_detail", {{"poId", id}});
  // The count was 0 after creation; adding lines has to raise it.
  EXPECT_EQ(detail["line_count"], 2);
  ASSERT_EQ(detail["lines"].size(), 2u);
  const Json& first = detail["lines"][0];
  EXPECT_EQ(dump_json(first), R"({"id":")" + first["id"].get<std::string>() +
                                  R"(","ordline_id":"10","station_id":"qc","station_label":"Quality Control",)"
                                  R"("promise_date":"2025-05-01","target_wip_date":null,"ext_resale":100.0,)"
                                  R"("ext_cost":40.5,"on_target":true,"status":"open"})");
  EXPECT_EQ(detail["lines"][1]["ordline_id"], "9");
}

}  // namespace plixa::test
