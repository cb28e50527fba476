// Order lines through the dispatcher: adding, moving along the workflow, promise dates, completion, history,
// the station list and the daily snapshot.
#include <gtest/gtest.h>

#include <SQLiteCpp/Statement.h>

#include "core/board/board_snapshots.h"
#include "core/platform/log.h"
#include "core/util/clock.h"
#include "tests/support/test_support.h"

namespace plixa::test {

namespace {

// A fresh application holding one purchase order, with short forms of the commands the tests
// repeat. add and move hand back the raw reply so that a test can inspect an error, while line
// expects success and returns the new id.
struct Board {
  App app;
  std::string po;

  // The request is an array here: its values are matched to the fields by position instead of by
  // name.
  Board() { po = app.ok("create_po", {{"request", Json::array({"PO-1", 100, "2025-03-14"})}}).get<std::string>(); }

  // An empty po_id stands for the board's own order; a test passes another id to provoke the error
  // for an unknown one.
  Reply add(const std::string& station, const Json& promise = nullptr, const std::string& po_id = "") {
    return app.call("add_order_line", {{"request",
                                        {{"po_id", po_id.empty() ? po : po_id},
                                         {"ordline_id", "1"},
                                         {"station_id", station},
                                         {"promise_date", promise},
                                         {"ext_resale", 100},
                                         {"ext_cost", 60}}}});
  }
  std::string line(const std::string& station, const Json& promise = nullptr) {
    Reply r = add(station, promise);
    // A failure is recorded with its message, but the helper goes on, as ASSERT cannot be used in
    // a function that returns a value.
    EXPECT_TRUE(r.ok) << r.error;
    return r.value.get<std::string>();
  }
  Reply move(const std::string& id, const std::string& to, const std::string& by = "ana") {
    return app.call("move_order_line", {{"request", {{"line_id", id}, {"to_station", to}, {"moved_by", by}}}});
  }
  Json history(const std::string& id) { return app.ok("get_order_line_history", {{"lineId", id}}); }
  // Reads the order_lines table directly, so it checks what the events did to the table, not the
  // events themselves. Without a row it gives "none", which cannot match an expected
  // station/label/status text.
  std::string station_of(const std::string& id) {
    SQLite::Statement st(app.db(),
                         "SELECT station_id || '/' || station_label || '/' || status FROM order_lines WHERE id = ?1");
    st.bind(1, id);
    return st.executeStep() ? st.getColumn(0).getString() : "none";
  }
};

// A workflow that shares no station with the default one. It names cut twice among the
// transitions, so a test can tell whether the lists are merged or the later one wins.
const std::string kBoardConfig =
    "[app]\ncompany_name = \"Acme\"\n"
    "[database]\nwal_autocheckpoint = 1000\nbackup_after_writes = 100\ndisk_warn_mb = 500\ndisk_critical_mb = 100\n"
    "[backup]\nhourly_retention = 24\ndaily_retention = 30\nwrite_interval = 100\n"
    "[workflow]\n"
    "stations = [{id = \"cut\", label = \"Cut\", order = 1, category = \"production\"},\n"
    "            {id = \"pack\", label = \"Pack\", order = 0, category = \"post-production\"}]\n"
    "transitions = [{from = \"cut\", to = [\"pack\"]}, {from = \"pack\", to = [\"cut\"]},\n"
    "               {from = \"cut\", to = [\"cut\"]}]\n";

}  // namespace

// Requests that break two rules at once show which check comes first; the malformed ones are
// turned down while the arguments are read.
TEST(OrderLines, AddChecksThePurchaseOrderFirstThenTheConfiguredStation) {
  Board b;
  std::string id = b.line("staging", "2025-04-01");
  // The text length of a UUID: 32 hex digits and 4 hyphens.
  EXPECT_EQ(id.size(), 36u);
  EXPECT_EQ(b.station_of(id), "staging/Staging/open");
  // Both the order and the station are unknown, and only the order is reported.
  EXPECT_EQ(b.add("nowhere", nullptr, "no-po").error, "Purchase order 'no-po' not found");
  EXPECT_EQ(b.add("nowhere").error, "Station 'nowhere' does not exist in workflow config");
  // The id is staging and the label Staging: ids match by case, and labels are not accepted.
  EXPECT_EQ(b.add("Staging").error, "Station 'Staging' does not exist in workflow config");
  // A number sent as text is refused, not converted.
  EXPECT_EQ(
      b.app.err(
          "add_order_line",
          {{"request",
            {{"po_id", b.po}, {"ordline_id", "1"}, {"station_id", "qc"}, {"ext_resale", "100"}, {"ext_cost", 1}}}}),
      "invalid args `request` for command `add_order_line`: invalid type: string \"100\", expected f64");
  // Several fields are missing, and the message names just one of them.
  EXPECT_EQ(b.app.err("add_order_line", {{"request", {{"po_id", b.po}}}}),
            "invalid args `request` for command `add_order_line`: missing field `ordline_id`");
  // The array form needs a value for each field, so two of three are refused.
  EXPECT_EQ(b.app.err("move_order_line", {{"request", Json::array({"x", "y"})}}),
            "invalid args `request` for command `move_order_line`: invalid length 2, expected struct "
            "MoveOrderLineRequest with 3 elements");

  // A closed order still takes lines, and its line count follows.
  b.app.ok("close_po", {{"poId", b.po}});
  b.line("qc");
  // One line from the start of the test and one added after closing.
  EXPECT_EQ(b.app.ok("get_po_detail", {{"poId", b.po}})["line_count"], 2);
}

// Walks one line through the default workflow. The cases depend on each other: an allowed move
// sets the starting station of the next case, and a refused one leaves the line where it was.
TEST(OrderLines, MovesFollowTheConfiguredTransitionsAndChecksRunInOrder) {
  Board b;
  std::string id = b.line("staging");
  struct Case {
    const char* to;
    const char* error;  // nullptr: allowed
  } walk[] = {
      {"qc", "Invalid station transition: 'staging' -> 'qc'"},
      {"staging", "Invalid station transition: 'staging' -> 'staging'"},
      {"Fabrication", "Invalid station transition: 'staging' -> 'Fabrication'"},
      {"fabrication", nullptr},
      {"qc", nullptr},
      {"fabrication", nullptr},  // back from quality control
      {"assembly", nullptr},
      {"fabrication", "Invalid station transition: 'assembly' -> 'fabrication'"},
      {"qc", nullptr},
      {"shipping", nullptr},
      {"qc", "Invalid station transition: 'shipping' -> 'qc'"},
  };
  // The table is run in order on the same line, so inserting or removing an allowed step changes
  // what the later ones expect.
  for (const Case& c : walk) {
    Reply r = b.move(id, c.to);
    if (c.error)
      EXPECT_EQ(r.error, c.error) << c.to;
    else
      EXPECT_TRUE(r.ok) << c.to << ": " << r.error;
  }
  EXPECT_EQ(b.station_of(id), "shipping/Shipping/open");
  // The five refused attempts of the walk left no event behind.
  EXPECT_EQ(b.history(id).size(), 7u);  // created and six moves

  EXPECT_EQ(b.move("ghost", "qc").error, "Order line 'ghost' not found");
  ASSERT_TRUE(b.app.call("complete_order_line", {{"lineId", id}}).ok);
  // Completed is reported before the (also invalid) move.
  EXPECT_EQ(b.move(id, "unreleased").error, "Order line '" + id + "' is already completed");
}

// Follows one line from creation to completion and compares three traces of it: the events, the
// table row and the log. It then checks that a completed line accepts no further change.
TEST(OrderLines, PromiseDatesCompletionAndHistory) {
  Board b;
  // Capturing starts before the line is added, so that the AddOrderLine entry is included.
  log::capture_for_tests(true);
  std::string id = b.line("staging");
  ASSERT_TRUE(b.move(id, "fabrication", "").ok);  // any mover text, an empty one too
  // The date holds a line break followed by what looks like a log entry. It is accepted as a date
  // because the text is not checked, and the event and the log must then treat it differently.
  ASSERT_TRUE(b.app.call("update_promise_date", {{"lineId", id}, {"newDate", "2025-05-01\n[CMD] forged"}}).ok);
  ASSERT_TRUE(b.app.call("update_promise_date", {{"lineId", id}, {"newDate", "2025-06-01"}}).ok);
  // A command without a result replies with null.
  EXPECT_EQ(b.app.ok("complete_order_line", {{"lineId", id}}), nullptr);
  Json h = b.history(id);
  std::string log = log::captured();
  log::capture_for_tests(false);

  // An ASSERT, because the lines below index up to h[4].
  ASSERT_EQ(h.size(), 5u);
  std::vector<std::string> types;
  for (const Json& e : h) types.push_back(e["event_type"]);
  EXPECT_EQ(types, (std::vector<std::string>{"OrderLineCreated", "OrderLineMoved", "OrderLinePromiseDateUpdated",
                                             "OrderLinePromiseDateUpdated", "OrderLineCompleted"}));
  EXPECT_EQ(h[1]["event_data"]["moved_by"], "");
  EXPECT_EQ(h[1]["event_data"]["from_station"], "staging");
  // The line was created without a promise date, so the first change has no old date to record.
  EXPECT_EQ(h[2]["event_data"]["old_date"], nullptr);
  // The event keeps the text unchanged, with a real line break; only the log escapes it. The old
  // date also shows that the second update built on the first.
  EXPECT_EQ(h[3]["event_data"]["old_date"], "2025-05-01\n[CMD] forged");
  EXPECT_EQ(h[3]["event_data"]["new_date"], "2025-06-01");
  // Events are listed in the order they were stored, and their sequence ids rise with it.
  EXPECT_LT(h[0]["sequence_id"].get<int64_t>(), h[4]["sequence_id"].get<int64_t>());
  // The first 19 characters hold the date and time to the second, so the UTC offset is looked for
  // only after them.
  EXPECT_EQ(std::string(h[0]["created_at"]).substr(19).find("+00:00") != std::string::npos, true);
  EXPECT_EQ(b.station_of(id), "fabrication/Fabrication/completed");

  // Free text cannot start a line of its own in the log.
  EXPECT_NE(log.find("[CMD] UpdatePromiseDate line_id=" + id + " new_date=2025-05-01\\n[CMD] forged correlation="),
            std::string::npos);
  EXPECT_EQ(log.find("\n[CMD] forged"), std::string::npos);
  EXPECT_NE(log.find("[CMD] AddOrderLine line_id=" + id + " po_id=" + b.po + " station=staging correlation="),
            std::string::npos);
  EXPECT_NE(log.find("[CMD] MoveOrderLine line_id=" + id + " to=fabrication correlation="), std::string::npos);
  EXPECT_NE(log.find("[CMD] CompleteOrderLine line_id=" + id + " correlation="), std::string::npos);
  EXPECT_NE(log.find("[QUERY] GetOrderLineHistory line_id=" + id + " events=5 correlation="), std::string::npos);

  std::string done = "Order line '" + id + "' is already completed";
  EXPECT_EQ(b.app.err("complete_order_line", {{"lineId", id}}), done);
  EXPECT_EQ(b.app.err("update_promise_date", {{"lineId", id}, {"newDate", "x"}}), done);
  // The two refused commands added nothing to the five events.
  EXPECT_EQ(b.history(id).size(), 5u);
  EXPECT_EQ(b.app.err("complete_order_line", {{"lineId", "ghost"}}), "Order line 'ghost' not found");
  EXPECT_EQ(b.app.err("update_promise_date", {{"lineId", "ghost"}, {"newDate", "x"}}), "Order line 'ghost' not found");
  // Asking for the history of an unknown line is not an error, while changing it is.
  EXPECT_EQ(b.history("ghost"), Json::array());
}

// A change needs the line rebuilt from its events and so fails on broken JSON, while the history
// only lists the events and can show one with empty data.
TEST(OrderLines, AnUnreadableStoredEventStopsChangesButNotTheHistory) {
  Board b;
  // Inserted by SQL, past the commands, with event data that breaks off after a key.
  b.app.db().exec(
      "INSERT INTO event_store (event_id, aggregate_type, aggregate_id, aggregate_sequence, event_type, event_data, "
      "checksum, created_at) VALUES ('e1', 'OrderLine', 'broken', 1, 'OrderLineCreated', '{\"type\":', 'x', 't')");
  // rfind with position 0 tests only the beginning of the text, so the column number that follows
  // is left open.
  EXPECT_EQ(b.move("broken", "qc").error.rfind("EOF while parsing a value at line 1 column", 0), 0u);
  EXPECT_FALSE(b.app.call("complete_order_line", {{"lineId", "broken"}}).ok);
  Json h = b.history("broken");
  ASSERT_EQ(h.size(), 1u);
  // The broken event is still listed, with an empty object in place of its data.
  EXPECT_EQ(h[0]["event_data"], Json::object());
}

// Opens the same data directory twice, first with the default workflow and then with another one.
// Stations of the first run stay in the database, but adding and moving lines goes by the current
// configuration alone.
TEST(OrderLines, TheConfigurationDecidesStationsAndMovesWhileTheTableKeepsOldStations) {
  TempDir dir;
  std::string line;
  {
    // This App lives in an inner scope, so it is gone before the configuration changes and the
    // second one opens the directory.
    App first(dir.path());
    std::string po = first.ok("create_po", {{"request", Json::array({"PO-1", 1, "d"})}}).get<std::string>();
    Json ids = Json::array();
    for (const Json& s : first.ok("list_stations")) ids.push_back(s["id"]);
    EXPECT_EQ(ids, Json::array({"unreleased", "staging", "fabrication", "assembly", "qc", "shipping"}));
    EXPECT_EQ(first.ok("list_stations")[4], (Json{{"id", "qc"}, {"label", "Quality Control"}}));
    line = first.ok("add_order_line", {{"request", Json::array({po, "1", "staging", nullptr, nullptr, nullptr, 1, 1})}})
               .get<std::string>();
  }
  // Has to be written before the second App is constructed, which then works with these stations.
  write_text(dir.path() / "plixa-erp.toml", kBoardConfig);
  App second(dir.path());
  // The six default stations plus cut and pack.
  EXPECT_EQ(second.ok("list_stations").size(), 8u);  // removed stations stay listed
  std::string po = second.ok("list_pos")[0]["id"];
  // Still listed from the table, yet refused because the new configuration lacks it.
  EXPECT_EQ(
      second.err("add_order_line", {{"request", Json::array({po, "2", "staging", nullptr, nullptr, nullptr, 1, 1})}}),
      "Station 'staging' does not exist in workflow config");
  // The old line still stands at staging, for which the new configuration has no transitions, so
  // it cannot move.
  EXPECT_EQ(second.err("move_order_line", {{"request", Json::array({line, "fabrication", "me"})}}),
            "Invalid station transition: 'staging' -> 'fabrication'");
  std::string cut =
      second.ok("add_order_line", {{"request", Json::array({po, "2", "cut", nullptr, nullptr, nullptr, 1, 1})}});
  // A later entry for the same station replaces the earlier list: cut may move to itself, not to pack.
  EXPECT_EQ(second.err("move_order_line", {{"request", Json::array({cut, "pack", "me"})}}),
            "Invalid station transition: 'cut' -> 'pack'");
  // An empty error means the move was accepted; a station may lead to itself when the
  // configuration says so.
  EXPECT_EQ(second.call("move_order_line", {{"request", Json::array({cut, "cut", "me"})}}).error, "");
}

// Weeks start on Monday, which is day 0. Week 1 begins with the first Monday of the year, and the
// days before it belong to week 0: 2026-01-01 is a Thursday and gives 2026-W00 with day 3, and
// Monday 2026-01-05 opens W01. 2024 starts on a Monday and so has W01 at once.
TEST(OrderLines, WeekKeysAndDayIndexesOfTheSnapshot) {
  struct Case {
    const char* date;
    const char* week;
    int day;
  } cases[] = {
      {"2025-02-12", "2025-W06", 2}, {"2025-12-31", "2025-W52", 2}, {"2026-01-01", "2026-W00", 3},
      {"2026-01-05", "2026-W01", 0}, {"2025-03-16", "2025-W10", 6}, {"2024-01-01", "2024-W01", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(snapshot_week_key(c.date), c.week) << c.date;
    EXPECT_EQ(snapshot_day_index(c.date), c.day) << c.date;
  }
}

// A snapshot writes a row for each station, and taking it again on the same day must leave one set
// of rows, not two.
TEST(OrderLines, ASecondSnapshotOnOneDayReplacesTheDaysRows) {
  Board b;
  std::tm tm{};
  strptime("2025-03-16 23:30:00", "%Y-%m-%d %H:%M:%S", &tm);  // a Sunday, in UTC
  // timegm reads the fields as UTC, so the date does not shift with the time zone of the machine
  // running the test.
  set_clock_for_tests(std::chrono::system_clock::from_time_t(timegm(&tm)));
  b.line("qc", "2025-03-16");  // due today: not overdue
  b.line("qc", "2025-03-15");  // overdue
  b.line("qc");                // no promise date: never overdue
  std::string first = b.app.ok("take_daily_snapshot").get<std::string>();
  // Added after the first snapshot: a staging row of 1 1 can only come from the second.
  b.line("staging", "2025-01-01");
  std::string second = b.app.ok("take_daily_snapshot").get<std::string>();
  set_clock_for_tests(std::nullopt);
  // The second snapshot returns an id of its own although it covers the same day.
  EXPECT_NE(first, second);

  SQLite::Statement st(b.app.db(),
                       "SELECT week_key, day_index, station_id, station_label, total, overdue, snapshot_at "
                       "FROM daily_snapshots ORDER BY station_id");
  std::vector<std::string> rows;
  while (st.executeStep())
    rows.push_back(fmt::format("{} {} {} {} {} {} {}", st.getColumn(0).getString(), st.getColumn(1).getInt(),
                               st.getColumn(2).getString(), st.getColumn(3).getString(), st.getColumn(4).getInt(),
                               st.getColumn(5).getInt(), st.getColumn(6).getString()));
  // Six rows for six stations, so nothing of the first snapshot is left. Stations without lines
  // are stored with zeros, and qc counts 3 lines with only the one promised for 2025-03-15
  // overdue.
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "2025-W10 6 assembly Assembly 0 0 2025-03-16",
                      "2025-W10 6 fabrication Fabrication 0 0 2025-03-16",
                      "2025-W10 6 qc Quality Control 3 1 2025-03-16",
                      "2025-W10 6 shipping Shipping 0 0 2025-03-16",
                      "2025-W10 6 staging Staging 1 1 2025-03-16",
                      "2025-W10 6 unreleased Unreleased 0 0 2025-03-16",
                  }));
}

}  // namespace plixa::test
