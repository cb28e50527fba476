// The work-center board of open work orders, through the dispatcher (on a worker, as the window runs it).
#include <gtest/gtest.h>

#include <SQLiteCpp/Statement.h>

#include <future>
#include <thread>

#include "core/board/board_fixture.h"
#include "core/platform/log.h"

namespace plixa::test {

namespace {

// Work orders and their operations written straight into the tables (their parts and BOMs play no part here).
struct Shop {
  App app;
  Shop() { app.db().exec("PRAGMA foreign_keys = OFF"); }

  void order(const std::string& id, const std::string& status, const std::string& center, const Json& due = nullptr) {
    SQLite::Statement st(
        app.db(),
        "INSERT INTO work_orders (id, wo_number, bom_id, output_part_id, status, work_center, due_date) "
        "VALUES (?1, ?1, 'bom', 'part', ?2, ?3, ?4)");
    st.bind(1, id);
    st.bind(2, status);
    st.bind(3, center);
    if (due.is_string()) st.bind(4, due.get<std::string>());
    st.exec();
  }
  void operation(const std::string& wo, int sort, const std::string& center, const std::string& status = "pending") {
    SQLite::Statement st(
        app.db(),
        "INSERT INTO work_order_operations (id, wo_id, operation_name, work_center, status, sort_order) "
        "VALUES (?1 || '-' || ?2, ?1, 'op', ?3, ?4, ?2)");
    st.bind(1, wo);
    st.bind(2, sort);
    st.bind(3, center);
    st.bind(4, status);
    st.exec();
  }
  Json board() { return app.ok("fetch_production_board"); }
};

// A row's five cells as "blue/red" texts joined by spaces.
std::string row(const Json& board, const std::string& label) {
  if (!board["grid"].contains(label)) return "no row " + label;
  std::string out;
  for (const Json& c : board["grid"][label])
    out += fmt::format("{}{}/{}", out.empty() ? "" : " ", c["blue"].get<int>(), c["red"].get<int>());
  return out;
}

}  // namespace

TEST(WorkCenterBoard, NoOpenWorkOrders) {
  LocalZone zone("UTC0");
  PinnedClock clock(utc("2025-02-12 10:04:05"));
  Shop s;
  s.order("done", "complete", "Assembly", "2000-01-01");
  s.order("gone", "cancelled", "Assembly");
  const std::string zeros = R"([{"blue":0,"red":0},{"blue":0,"red":0},{"blue":0,"red":0},{"blue":0,"red":0},)"
                            R"({"blue":0,"red":0}])";
  EXPECT_EQ(dump_json(s.board()),
            R"({"generated_at":"2025-02-12 10:04:05","week_label":"Week of Feb 10 – Feb 14 · Today: Wednesday",)"
            R"("weekday_labels":["M","T","W","T","F"],"row_labels":["No open work orders","Total"],)"
            R"("grid":{"No open work orders":)" +
                zeros + R"(,"Total":)" + zeros + "}}");
}

TEST(WorkCenterBoard, EffectiveWorkCentersSortedWithUnassignedLastAndTotalledInTodaysColumn) {
  LocalZone zone("UTC0");
  PinnedClock clock(utc("2025-02-11 09:00:00"));  // Tuesday: the second column
  Shop s;
  s.order("w1", "draft", "Assembly");  // first pending operation's centre wins
  s.operation("w1", 1, "Welding");
  s.order("w2", "draft", "Assembly", "2025-02-11");  // first pending operation has no centre: the order's own
  s.operation("w2", 0, "");
  s.operation("w2", 1, "Paint");
  s.order("w3", "in_progress", "");               // neither
  s.order("w4", "draft", "Paint", "2025-02-12");  // finished and skipped operations play no part
  s.operation("w4", 0, "Cut", "complete");
  s.operation("w4", 1, "Grind", "skipped");
  s.operation("w4", 2, "Welding", "in_progress");
  s.order("w5", "draft", "assembly", "2025-02-10");  // overdue; another centre than "Assembly"
  s.order("w6", "in_progress", "Zinc", "2025-02-10");
  s.order("w7", "complete", "Assembly", "2000-01-01");

  Json b = s.board();
  EXPECT_EQ(b["row_labels"], Json::array({"Assembly", "Welding", "Zinc", "assembly", "Unassigned", "Total"}));
  EXPECT_EQ(b["grid"].size(), 6u);
  EXPECT_EQ(row(b, "Assembly"), "0/0 1/0 0/0 0/0 0/0");
  EXPECT_EQ(row(b, "Welding"), "0/0 2/0 0/0 0/0 0/0");
  EXPECT_EQ(row(b, "Zinc"), "0/0 0/1 0/0 0/0 0/0");
  EXPECT_EQ(row(b, "assembly"), "0/0 0/1 0/0 0/0 0/0");
  EXPECT_EQ(row(b, "Unassigned"), "0/0 1/0 0/0 0/0 0/0");
  EXPECT_EQ(row(b, "Total"), "0/0 4/2 0/0 0/0 0/0");
}

// Today is the local date: its column, the week heading and the overdue test all follow it.
TEST(WorkCenterBoard, TodayIsTheLocalDate) {
  struct Case {
    const char* zone;
    const char* at_utc;
    const char* label;
    const char* cells;  // one work order due 2025-02-11
  } cases[] = {
      {"UTC0", "2025-02-11 10:00:00", "Week of Feb 10 – Feb 14 · Today: Tuesday", "0/0 1/0 0/0 0/0 0/0"},
      {"UTC0", "2025-02-12 00:00:00", "Week of Feb 10 – Feb 14 · Today: Wednesday", "0/0 0/0 0/1 0/0 0/0"},
      // Five hours west of UTC it is still Tuesday evening: due today, on time.
      {"UTC+5", "2025-02-12 02:00:00", "Week of Feb 10 – Feb 14 · Today: Tuesday", "0/0 1/0 0/0 0/0 0/0"},
      // Weekends count in Friday's column under the heading of their own Monday-to-Friday week.
      {"UTC0", "2025-02-15 12:00:00", "Week of Feb 10 – Feb 14 · Today: Saturday", "0/0 0/0 0/0 0/0 0/1"},
      {"UTC0", "2025-02-16 23:00:00", "Week of Feb 10 – Feb 14 · Today: Sunday", "0/0 0/0 0/0 0/0 0/1"},
      // Ten hours east, that Sunday evening is Monday morning of the next week.
      {"UTC-10", "2025-02-16 20:00:00", "Week of Feb 17 – Feb 21 · Today: Monday", "0/1 0/0 0/0 0/0 0/0"},
      {"UTC0", "2025-12-31 08:00:00", "Week of Dec 29 – Jan 02 · Today: Wednesday", "0/0 0/0 0/1 0/0 0/0"},
  };
  Shop s;
  s.order("w1", "draft", "Assembly", "2025-02-11");
  for (const Case& c : cases) {
    LocalZone zone(c.zone);
    PinnedClock clock(utc(c.at_utc));
    Json b = s.board();
    EXPECT_EQ(b["week_label"], c.label) << c.zone << " " << c.at_utc;
    EXPECT_EQ(row(b, "Assembly"), c.cells) << c.zone << " " << c.at_utc;
    EXPECT_EQ(row(b, "Total"), c.cells) << c.zone << " " << c.at_utc;
  }
}

// A work center may be called like the board's own total row; it keeps a row of its own.
TEST(WorkCenterBoard, AWorkCenterNamedTotalDoesNotReplaceTheTotalRow) {
  LocalZone zone("UTC0");
  PinnedClock clock(utc("2025-02-10 09:00:00"));  // Monday
  Shop s;
  s.order("w1", "draft", "Total");
  s.order("w2", "draft", "Total", "2025-01-01");
  s.order("w3", "draft", "Assembly");
  Json b = s.board();
  EXPECT_EQ(b["row_labels"], Json::array({"Assembly", "Total (work center)", "Total"}));
  EXPECT_EQ(row(b, "Total (work center)"), "1/1 0/0 0/0 0/0 0/0");
  EXPECT_EQ(row(b, "Total"), "2/1 0/0 0/0 0/0 0/0");
}

TEST(WorkCenterBoard, AnUnreadableWorkOrderIsSkippedAndLogged) {
  LocalZone zone("UTC0");
  PinnedClock clock(utc("2025-02-10 09:00:00"));
  Shop s;
  s.order("w1", "draft", "Assembly", "2025-01-01");
  s.order("bad", "draft", "Assembly");
  s.app.db().exec("UPDATE work_orders SET due_date = X'32303235' WHERE id = 'bad'");  // a due date stored as bytes
  log::capture_for_tests(true);
  Json b = s.board();
  std::string log = log::captured();
  log::capture_for_tests(false);
  EXPECT_EQ(row(b, "Total"), "0/1 0/0 0/0 0/0 0/0");
  EXPECT_NE(log.find("[QUERY] FetchProductionBoard skipped work order bad: work center or due date is not text"),
            std::string::npos);
}

TEST(WorkCenterBoard, RunsOnAWorkerAndNamesAPoisonedLock) {
  Shop s;
  s.order("w1", "draft", "Assembly");
  auto run = [&] {
    auto done = std::make_shared<std::promise<std::pair<Reply, std::thread::id>>>();
    dispatch_with_callback("fetch_production_board", Json::object(), s.app.shared(), [done](Reply r) {
      done->set_value({std::move(r), std::this_thread::get_id()});
    });
    return done->get_future().get();
  };
  auto [reply, thread] = run();
  EXPECT_TRUE(reply.ok) << reply.error;
  EXPECT_NE(thread, std::this_thread::get_id());
  EXPECT_EQ(reply.value["row_labels"], Json::array({"Assembly", "Total"}));

  s.app.state().db->poisoned = true;
  Reply poisoned = run().first;
  s.app.state().db->poisoned = false;
  EXPECT_EQ(poisoned.error, "DB lock: poisoned lock: another task failed inside");
}

}  // namespace plixa::test
