// Chain schedules and the scheduler task on a real database: the interval grammar, the commands and their
// run states, the due rule under a pinned clock, passes that fire and announce, start-up recovery, lost runs
// and a broken database lock.
#include <thread>

#include "app/chain_scheduler.h"
#include "app/events.h"
#include "core/access/users_fixture.h"
#include "core/chains/chain_schedules.h"
#include "core/platform/log.h"
#include "tests/support/query_rows.h"

namespace plixa::test {
namespace {

// Captures the log for the length of a scope. The destructor switches capture off even when a
// fatal assertion leaves the test early, so it does not carry over into later tests.
struct ScheduleLog {
  ScheduleLog() { log::capture_for_tests(true); }
  ~ScheduleLog() { log::capture_for_tests(false); }
  std::string text() const { return log::captured(); }
};

// The events the back end pushes, as the page would receive them.
struct EventTrap {
  // Guards events and fail, since the scheduler may push from its own thread while the test calls
  // count(). Tests that read events directly do so after a pass on their own thread or after
  // joining the task.
  std::mutex mutex;
  std::vector<std::pair<std::string, Json>> events;
  // Makes the sink throw, which stands for an announcement that could not be delivered.
  bool fail = false;
  EventTrap() {
    set_event_sink([this](const std::string& name, const Json& payload) {
      std::lock_guard lock(mutex);
      if (fail) throw std::runtime_error("no page listens");
      events.emplace_back(name, payload);
    });
  }
  // The sink holds a pointer to this object, so it must be removed before the trap goes away.
  ~EventTrap() { set_event_sink(nullptr); }
  size_t count() {
    std::lock_guard lock(mutex);
    return events.size();
  }
};

// Builds a valid schedule that has never fired. Keys in `extra` replace the defaults, so a case
// names only what differs, including values of the wrong type.
Json schedule(const std::string& id, const std::string& cron = "every_1m", Json extra = Json::object()) {
  Json s{{"id", id},
         {"chain_id", "cl-1"},
         {"chain_source", "local"},
         {"cron_expr", cron},
         {"enabled", true},
         {"last_run_at", nullptr},
         {"last_run_status", nullptr},
         {"next_run_at", nullptr},
         {"created_at", "2030-01-01T00:00:00.000Z"},
         {"created_by", nullptr}};
  s.update(extra);
  return s;
}

// Each test gets its own App and a clock pinned at fixed_time(), which is 2030-01-01T00:00:00 UTC.
// fixed_time(n) is n seconds later, so time moves only when a test sets the clock.
class Schedules : public ::testing::Test {
 public:
  App app;
  PinnedClock clock{fixed_time()};

  Json save(Json s) { return app.ok("save_chain_schedule", {{"schedule", std::move(s)}}); }
  // In the expected texts each column ends with "|", each row with a line break, and SQL NULL
  // reads "<null>".
  std::string rows(const std::string& sql) { return query_rows(app.db(), sql); }
  // The columns come as enabled, last_run_at, last_run_status, next_run_at, so
  // "1|F1|running|<null>|" is an enabled schedule whose firing F1 is claimed.
  std::string state(const std::string& id) {
    return rows("SELECT enabled, last_run_at, last_run_status, next_run_at FROM chain_schedules WHERE id = '" + id +
                "'");
  }
  // Goes through the command as the page does, so the argument is spelled dispatchedAt and the
  // answer is the JSON boolean.
  bool begin(const std::string& id, const std::string& at) {
    return app.ok("begin_scheduled_run", {{"id", id}, {"dispatchedAt", at}}).get<bool>();
  }
  bool finish(const std::string& id, const std::string& at, const std::string& status) {
    return app.ok("finish_scheduled_run", {{"id", id}, {"dispatchedAt", at}, {"status", status}}).get<bool>();
  }
};

TEST(ScheduleInterval, ReadsEveryNWithAUnitOfAtLeastThirtySeconds) {
  // The limits are tried from both sides: 30s passes and 29s does not, and 9223372036854775807s
  // passes while one second more does not. Case matters in the prefix and in the unit, and leading
  // zeros do not change the count.
  const std::pair<const char*, std::optional<int64_t>> cases[] = {
      {"every_30s", 30},
      {"every_1m", 60},
      {" every_+2h\t", 7200},
      {"every_1d", 86400},
      {"every_0030s", 30},
      {"every_9223372036854775807s", 9223372036854775807},
      {"every_29s", std::nullopt},
      {"every_0m", std::nullopt},
      {"every_5M", std::nullopt},
      {"EVERY_5m", std::nullopt},
      {"every_s", std::nullopt},
      {"every_+s", std::nullopt},
      {"every_-5m", std::nullopt},
      {"every_++5m", std::nullopt},
      {"every_5 m", std::nullopt},
      {"every_1.5h", std::nullopt},
      {"every_", std::nullopt},
      {"5m", std::nullopt},
      {"every_9223372036854775808s", std::nullopt},   // beyond the signed range
      {"every_153722867280912931m", std::nullopt},    // the product overflows
      {"every_18446744073709551616s", std::nullopt},  // the count itself overflows
  };
  for (const auto& [text, period] : cases) EXPECT_EQ(parse_schedule_interval(text), period) << text;
}

TEST(ScheduleDue, FollowsNextRunAtElseThePeriodSinceTheLastFiring) {
  // The moment judged is 01:00:00 with a period of 60 seconds, so a last run at 00:59:00 is just
  // due.
  const TimePoint at = fixed_time(3600);
  struct Case {
    std::optional<std::string> last, next;
    bool due;
  };
  // An offset is taken off before comparing: 02:59:30+02:00 is 00:59:30 UTC, only 30 seconds ago.
  // A next run equal to the moment judged counts as due, and one that cannot be read blocks even a
  // schedule that has never fired.
  const Case cases[] = {
      {std::nullopt, std::nullopt, true},
      {"2030-01-01T00:59:00.1+00:00", std::nullopt, false},  // 59.9 seconds: 59 whole ones
      {"2030-01-01T00:59:00+00:00", std::nullopt, true},
      {"2030-01-01 00:59:00", std::nullopt, true},        // SQLite's text is UTC
      {"2030-01-01T02:59:00+02:00", std::nullopt, true},  // the offset is applied
      {"2030-01-01T02:59:30+02:00", std::nullopt, false},
      {"2030-01-01T01:30:00Z", std::nullopt, false},  // in the future
      {"yesterday", std::nullopt, false},
      {"2030-01-01T00:59:00+00:00x", std::nullopt, false},
      {"2029-12-25T00:00:00Z", "2030-01-01T02:00:00Z", false},  // next_run_at alone decides
      {std::nullopt, "2030-01-01T00:59:59Z", true},
      {std::nullopt, "2030-01-01t01:00:00z", true},
      {std::nullopt, "soon", false},
      {std::nullopt, "2030-02-30 00:00:00", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(is_schedule_due(at, 60, c.last, c.next), c.due) << c.last.value_or("-") << " " << c.next.value_or("-");
}

TEST_F(Schedules, SaveChecksTheIntervalThenTheTargetAndKeepsRunFieldsOnUpdate) {
  const char* kInterval = "Use every_Ns, every_Nm, every_Nh, or every_Nd with an interval of at least 30 seconds";
  const char* kTarget = "Schedule requires a local or shared workflow";
  EXPECT_EQ(app.err("save_chain_schedule", {{"schedule", schedule("s1", "every_29s")}}), kInterval);
  // Both the interval and the source are wrong here; the interval message shows which check comes
  // first.
  EXPECT_EQ(app.err("save_chain_schedule", {{"schedule", schedule("s1", "every_0s", {{"chain_source", "x"}})}}),
            kInterval);
  EXPECT_EQ(app.err("save_chain_schedule", {{"schedule", schedule("s1", "every_1m", {{"chain_source", "Local"}})}}),
            kTarget);
  EXPECT_EQ(app.err("save_chain_schedule", {{"schedule", schedule("s1", "every_1m", {{"chain_id", "   "}})}}), kTarget);
  // The wrong type is refused while the arguments are decoded, so the message is the command
  // layer's and not one of check_chain_schedule.
  EXPECT_EQ(app.err("save_chain_schedule", {{"schedule", schedule("s1", "every_1m", {{"enabled", 1}})}}),
            "invalid args `schedule` for command `save_chain_schedule`: invalid type: integer `1`, expected a boolean");
  // None of the refused saves left a row behind.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM chain_schedules"), "0|\n");

  EXPECT_EQ(app.ok("list_chain_schedules"), Json::array());
  // The spaces and the plus sign come back in the reply below: the parser trims only its own copy,
  // and the text itself is kept as sent.
  Json sent = schedule("s1", " every_+5m ");
  EXPECT_EQ(dump_json(save(sent)),
            R"({"id":"s1","chain_id":"cl-1","chain_source":"local","cron_expr":" every_+5m ","enabled":true,)"
            R"("last_run_at":null,"last_run_status":null,"next_run_at":null,"created_at":"2030-01-01T00:00:00.000Z",)"
            R"("created_by":null})");
  app.db().exec("UPDATE chain_schedules SET last_run_at = 'T1', last_run_status = 'completed'");

  // An update takes the target, interval, switch and next run; the run fields and creation stay, the reply echoes.
  Json again = schedule("s1", "every_1h",
                        {{"chain_id", "shared-9"},
                         {"chain_source", "shared"},
                         {"enabled", false},
                         {"next_run_at", "2030-01-02T00:00:00Z"},
                         {"last_run_status", "fired"},
                         {"created_at", "later"},
                         {"created_by", "me"}});
  EXPECT_EQ(save(again), again);
  EXPECT_EQ(rows("SELECT * FROM chain_schedules"),
            "s1|shared-9|shared|every_1h|0|T1|completed|2030-01-02T00:00:00Z|2030-01-01T00:00:00.000Z|<null>|\n");

  // Its created_at is four days after that of s1, so it must head the list although it was
  // inserted second.
  save(schedule("s2", "every_1d", {{"created_at", "2030-01-05T00:00:00.000Z"}}));
  Json listed = app.ok("list_chain_schedules");
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0]["id"], "s2");
  EXPECT_EQ(listed[1]["enabled"], false);
  EXPECT_EQ(listed[1]["last_run_status"], "completed");

  // Switching or deleting an id that does not exist is no error, so a repeated delete succeeds as
  // well.
  EXPECT_EQ(app.ok("toggle_chain_schedule", {{"id", "nobody"}, {"enabled", true}}), nullptr);
  EXPECT_EQ(app.ok("delete_chain_schedule", {{"id", "s2"}}), nullptr);
  EXPECT_EQ(app.ok("delete_chain_schedule", {{"id", "s2"}}), nullptr);
  EXPECT_EQ(rows("SELECT id FROM chain_schedules"), "s1|\n");
}

TEST_F(Schedules, AFiringIsClaimedOnceAndItsOutcomeRecordedOnce) {
  save(schedule("s1"));
  // F1 is not a readable time, and need not be: claiming and finishing compare last_run_at as
  // plain text.
  app.db().exec("UPDATE chain_schedules SET last_run_at = 'F1', last_run_status = 'fired'");
  EXPECT_FALSE(begin("s1", "F0"));                // a stale firing
  EXPECT_FALSE(finish("s1", "F1", "completed"));  // not claimed yet
  EXPECT_TRUE(begin("s1", "F1"));
  EXPECT_FALSE(begin("s1", "F1"));
  // The status is checked before the row is touched, so after four refused reports the run is
  // still 'running' and can be finished properly.
  for (const char* status : {"COMPLETED", "done", "running", ""})
    EXPECT_EQ(app.err("finish_scheduled_run", {{"id", "s1"}, {"dispatchedAt", "F1"}, {"status", status}}),
              "Invalid scheduled run result");
  EXPECT_EQ(state("s1"), "1|F1|running|<null>|\n");
  // Recorded even when the schedule was switched off meanwhile.
  app.ok("toggle_chain_schedule", {{"id", "s1"}, {"enabled", false}});
  EXPECT_TRUE(finish("s1", "F1", "needs_operator"));
  // The first report ended the 'running' state, so a second one for the same firing finds nothing
  // to change.
  EXPECT_FALSE(finish("s1", "F1", "completed"));
  EXPECT_EQ(state("s1"), "0|F1|needs_operator|<null>|\n");

  // A disabled schedule's firing cannot be claimed; a deferred run forgets its firing time.
  app.db().exec("UPDATE chain_schedules SET last_run_status = 'fired'");
  EXPECT_FALSE(begin("s1", "F1"));
  app.ok("toggle_chain_schedule", {{"id", "s1"}, {"enabled", true}});
  EXPECT_TRUE(begin("s1", "F1"));
  EXPECT_TRUE(finish("s1", "F1", "deferred"));
  // With no last run and no next run the schedule is due at the next check, which is what
  // deferring a run means.
  EXPECT_EQ(state("s1"), "1|<null>|deferred|<null>|\n");

  // A skipped run keeps its firing time, so the next firing comes one period later, not at the next check.
  app.db().exec("UPDATE chain_schedules SET last_run_at = 'F2', last_run_status = 'fired'");
  EXPECT_TRUE(begin("s1", "F2"));
  EXPECT_TRUE(finish("s1", "F2", "skipped"));
  EXPECT_EQ(state("s1"), "1|F2|skipped|<null>|\n");
}

TEST_F(Schedules, APassFiresWhatIsDueAndAnnouncesTheFiringTimeItStored) {
  EventTrap trap;
  ScheduleLog log;
  save(schedule("new"));
  save(schedule("off", "every_1m", {{"enabled", false}}));
  save(schedule("later", "every_1m", {{"next_run_at", "2030-01-01T00:10:00Z"}}));
  save(schedule("busy"));
  app.db().exec(
      "UPDATE chain_schedules SET last_run_status = 'running', last_run_at = '2030-01-01T00:00:00Z' WHERE id = 'busy'");
  save(schedule("bad"));
  // The bad interval is written with SQL because a save would refuse it.
  app.db().exec("UPDATE chain_schedules SET cron_expr = 'hourly' WHERE id = 'bad'");

  // 1500000 nanoseconds are 1.5 milliseconds, which must show as .001500 both in the announcement
  // and in the row. The page returns that text to claim the firing, so the two have to be
  // identical.
  clock.set(fixed_time() + std::chrono::nanoseconds(1500000));
  run_scheduler_pass(app.state());
  // Of five schedules only "new" fires: the others are switched off, set for later, running or
  // unreadable.
  ASSERT_EQ(trap.count(), 1u);
  EXPECT_EQ(trap.events[0].first, "chain-schedule-fired");
  EXPECT_EQ(
      dump_json(trap.events[0].second),
      R"({"dispatched_at":"2030-01-01T00:00:00.001500+00:00","schedule_id":"new","chain_id":"cl-1","chain_source":"local"})");
  EXPECT_EQ(state("new"), "1|2030-01-01T00:00:00.001500+00:00|fired|<null>|\n");
  EXPECT_NE(log.text().find("[ChainScheduler] firing 1 schedule(s)"), std::string::npos);
  EXPECT_NE(log.text().find("[ChainScheduler] unrecognized schedule 'hourly' on id=bad"), std::string::npos);

  // 59 seconds on nothing is due; at a minute the unclaimed firing fires again and the old one is stale.
  clock.set(fixed_time(59));
  // "new" fired at 1.5 ms, so 58 whole seconds have passed at 59 s. At 60.002 s the difference is
  // 60.0005 seconds, which reaches the period.
  run_scheduler_pass(app.state());
  EXPECT_EQ(trap.count(), 1u);
  clock.set(fixed_time(60) + std::chrono::milliseconds(2));
  run_scheduler_pass(app.state());
  ASSERT_EQ(trap.count(), 2u);
  EXPECT_EQ(trap.events[1].second["dispatched_at"], "2030-01-01T00:01:00.002+00:00");
  // The second firing replaced last_run_at, so the time of the first no longer matches any row.
  EXPECT_FALSE(begin("new", "2030-01-01T00:00:00.001500+00:00"));

  // The one-time start: due at its time, then cleared.
  clock.set(fixed_time(600));
  run_scheduler_pass(app.state());
  EXPECT_EQ(state("later"), "1|2030-01-01T00:10:00+00:00|fired|<null>|\n");
  EXPECT_EQ(state("off"), "0|<null>|<null>|<null>|\n");
  // Ten minutes after its firing the claimed run is within the one-hour limit, so it is neither
  // timed out nor fired again.
  EXPECT_EQ(state("busy"), "1|2030-01-01T00:00:00Z|running|<null>|\n");
  size_t unrecognized = 0;
  for (size_t at = 0; (at = log.text().find("unrecognized schedule 'hourly'", at)) != std::string::npos; ++at)
    ++unrecognized;
  // One warning for each of the four passes: an unreadable interval is reported again every time
  // and does not disable the schedule.
  EXPECT_EQ(unrecognized, 4u);
}

TEST_F(Schedules, AnAnnouncementNobodyTakesLeavesDispatchFailedAndFiresAgainAPeriodLater) {
  EventTrap trap;
  ScheduleLog log;
  save(schedule("s1"));
  trap.fail = true;
  run_scheduler_pass(app.state());
  // The firing time was stored before the announcement failed and stays there, so the period
  // counts from the failed attempt: nothing at 30 seconds, a new firing at 60.
  EXPECT_EQ(state("s1"), "1|2030-01-01T00:00:00+00:00|dispatch_failed|<null>|\n");
  EXPECT_NE(log.text().find("[ChainScheduler] emit failed for schedule s1: no page listens"), std::string::npos);
  trap.fail = false;
  clock.set(fixed_time(30));
  run_scheduler_pass(app.state());
  EXPECT_EQ(trap.count(), 0u);
  clock.set(fixed_time(60));
  run_scheduler_pass(app.state());
  EXPECT_EQ(trap.count(), 1u);
  EXPECT_EQ(state("s1"), "1|2030-01-01T00:01:00+00:00|fired|<null>|\n");
}

TEST_F(Schedules, ARunThatNeverReportsBackTimesOutAsFailedAndFiresAgain) {
  EventTrap trap;
  ScheduleLog log;
  save(schedule("lost"));
  save(schedule("slow"));
  // The clock stands at midnight, so this firing is 3601 seconds old, one second over the limit.
  // The one of "slow" is 1800 seconds old and stays claimed.
  app.db().exec(
      "UPDATE chain_schedules SET last_run_status = 'running', last_run_at = '2029-12-31T22:59:59Z' WHERE id = 'lost'");
  app.db().exec(
      "UPDATE chain_schedules SET last_run_status = 'running', last_run_at = '2029-12-31T23:30:00Z' WHERE id = 'slow'");
  run_scheduler_pass(app.state());
  EXPECT_NE(log.text().find("[ChainScheduler] run of schedule lost fired at 2029-12-31T22:59:59Z never reported back; "
                            "marked failed"),
            std::string::npos);
  EXPECT_EQ(state("slow"), "1|2029-12-31T23:30:00Z|running|<null>|\n");
  // Failed, it is due again at once, and the late report of the lost run changes nothing.
  ASSERT_EQ(trap.count(), 1u);
  // One pass both timed the run out and fired it again, so the time-out must come before the due
  // schedules are read.
  EXPECT_EQ(trap.events[0].second["schedule_id"], "lost");
  // The new firing has another time and is not claimed yet, so the old report matches neither.
  EXPECT_FALSE(finish("lost", "2029-12-31T22:59:59Z", "completed"));
}

TEST_F(Schedules, TheTaskRecoversInterruptedRunsAtStartThenTicks) {
  EventTrap trap;
  save(schedule("was-running"));
  save(schedule("was-fired"));
  // 'R' cannot be read as a time; recovery goes by the status alone and closes the run all the
  // same.
  app.db().exec("UPDATE chain_schedules SET last_run_status = 'running', last_run_at = 'R' WHERE id = 'was-running'");
  app.db().exec(
      "UPDATE chain_schedules SET last_run_status = 'fired', last_run_at = '2030-01-01T00:00:00Z' WHERE id = "
      "'was-fired'");

  SchedulerControl control;
  // The period between passes runs in real time, while due times follow the pinned clock. Several
  // passes can therefore go by during the sleep below without anything becoming due.
  control.period = std::chrono::milliseconds(20);
  std::thread task([&] { run_chain_scheduler(app.state(), control); });
  // The first pass runs at once: the fired schedule is not due for a minute of the pinned clock.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(trap.count(), 0u);
  {
    // The task is still running on the same database, so the test takes the lock before it reads.
    DbLock db(app.state());
    EXPECT_EQ(query_rows(db.conn(), "SELECT id, enabled, last_run_status FROM chain_schedules ORDER BY id"),
              "was-fired|1|fired|\nwas-running|0|interrupted|\n");
  }
  clock.set(fixed_time(60));
  // Waits up to about two seconds for the announcement and stops as soon as it arrives, so a slow
  // machine does not fail the test.
  for (int i = 0; i < 200 && trap.count() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  control.stop();
  // The join comes before the fatal assertion: ASSERT_EQ returns from the test on failure, and
  // destroying a thread that is still joinable ends the process.
  task.join();
  ASSERT_EQ(trap.count(), 1u);
  EXPECT_EQ(trap.events[0].second["schedule_id"], "was-fired");
}

TEST_F(Schedules, ABrokenLockEndsTheTaskAtOnceAndFailsEveryPassAndCommand) {
  ScheduleLog log;
  save(schedule("s1"));
  app.db().exec("UPDATE chain_schedules SET last_run_status = 'running' WHERE id = 's1'");
  app.state().db->poisoned = true;
  SchedulerControl control;  // never stopped: the task must end by itself
  // Runs on the test's own thread, so a task that kept ticking would hang here.
  run_chain_scheduler(app.state(), control);
  EXPECT_THROW(run_scheduler_pass(app.state()), Error);
  EXPECT_EQ(app.err("list_chain_schedules"), "poisoned lock: another task failed inside");
  EXPECT_EQ(app.err("save_chain_schedule", {{"schedule", schedule("s2")}}),
            "poisoned lock: another task failed inside");
  app.state().db->poisoned = false;
  // The run is still 'running' and the schedule enabled, so start-up recovery did not get to write
  // through the broken lock.
  EXPECT_EQ(state("s1"), "1|<null>|running|<null>|\n");
  EXPECT_NE(log.text().find("[ChainScheduler] started"), std::string::npos);
  EXPECT_EQ(log.text().find("[ChainScheduler] could not"), std::string::npos);
}

// Where a holder's failure breaks the lock: only a fault, never a refusal, and only while the lock was held.
TEST(BrokenLock, AFaultInsideTheLockPoisonsItARefusalOrAFaultOutsideDoesNot) {
  App app;
  // Throws a given exception either while a DbLock is held or without one. Unwinding releases the
  // lock before the handler passes the exception to settle_lock_failure.
  auto fail = [&](auto thrown, bool inside) {
    try {
      if (inside) {
        DbLock db(app.state());
        throw thrown;
      }
      throw thrown;
    } catch (...) {
      settle_lock_failure(std::current_exception());
    }
  };
  // An Error is a refusal and a system_error a failure of the environment; neither breaks the lock
  // even when thrown inside. The logic_error would count as a fault, but no lock is held when it
  // is thrown.
  fail(Error("Customer not found"), true);
  fail(std::system_error(std::make_error_code(std::errc::no_space_on_device)), true);
  fail(std::logic_error("outside"), false);
  EXPECT_FALSE(app.state().db->poisoned);
  EXPECT_EQ(app.ok("list_chain_schedules"), Json::array());

  ScheduleLog log;
  // The same kind of fault as the logic_error above, now inside the lock, so it poisons it and its
  // text goes to the log.
  fail(std::out_of_range("vector index"), true);
  EXPECT_TRUE(app.state().db->poisoned);
  EXPECT_NE(log.text().find("vector index"), std::string::npos);
  // Commands from other parts of the program fail with the same message, since the broken lock is
  // shared by the whole App.
  EXPECT_EQ(app.err("list_customers"), "poisoned lock: another task failed inside");
  EXPECT_EQ(app.err("execute_link_action", {{"command", "sync_gl"}, {"args", nullptr}, {"requestKey", "k"}}),
            "poisoned lock: another task failed inside");
  app.state().db->poisoned = false;
}

}  // namespace
}  // namespace plixa::test
