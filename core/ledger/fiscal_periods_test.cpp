// Fiscal periods: opening and locking months, the list, the admin gate and the audit trail of locks.
#include <gtest/gtest.h>

#include "core/access/audit.h"
#include "core/ledger/ledger_fixture.h"

namespace plixa::test {

namespace {
// Sends the command without a session id; with `locked` false it opens the month.
Json lock(App& app, int year, int month, bool locked) {
  return app.ok("set_period_lock", {{"year", year}, {"month", month}, {"lock", locked}});
}
}  // namespace

TEST(LedgerPeriods, YearAndMonthMustBeInRange) {
  App app;
  // The first pair names its type and the bare braces after it take the same one. The cases step
  // just past each limit: months 13 and 0, years 0 and 10000, and a negative year besides.
  for (auto [y, m] : {std::pair{2025, 13}, {2025, 0}, {0, 1}, {10000, 1}, {-1, 5}})
    EXPECT_EQ(app.err("set_period_lock", {{"year", y}, {"month", m}, {"lock", true}}), "Invalid fiscal year or month")
        << y << "-" << m;
  // The range check throws before the savepoint is opened, so a refused call leaves neither a
  // period nor an audit row.
  EXPECT_EQ(ledger_rows(app, "fiscal_periods"), 0);
  EXPECT_EQ(ledger_rows(app, "audit_log"), 0);

  // Both year limits are themselves accepted.
  EXPECT_EQ(lock(app, 1, 12, true)["year"], 1);
  EXPECT_EQ(lock(app, 9999, 12, true)["month"], 12);
}

TEST(LedgerPeriods, LockingAndUnlockingKeepTheRowAndMoveClosedAt) {
  App app;
  // The quarter second shows up as the three-digit fraction ".250" in closed_at below.
  PinnedClock clock(fixed_time(9) + std::chrono::milliseconds(250));
  Json locked = lock(app, 2025, 3, true);
  // Collected in iteration order and compared as a list, so the order of the reply's fields is
  // checked as well as their names.
  std::vector<std::string> keys;
  for (auto it = locked.begin(); it != locked.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "year", "month", "is_locked", "closed_at"}));
  EXPECT_EQ(locked["is_locked"], true);
  EXPECT_EQ(locked["closed_at"], "2030-01-01T00:00:09.250+00:00");

  Json opened = lock(app, 2025, 3, false);
  // Opening goes through the conflict branch of the upsert, which changes the lock and the closing
  // time but not the id.
  EXPECT_EQ(opened["id"], locked["id"]);
  EXPECT_EQ(opened["is_locked"], false);
  EXPECT_EQ(opened["closed_at"], nullptr);

  // Fractions take the fewest of 3, 6 or 9 digits that hold them, none when whole.
  struct Case {
    TimePoint at;
    const char* closed_at;
  } cases[] = {
      {fixed_time(10), "2030-01-01T00:00:10+00:00"},
      {fixed_time(10) + std::chrono::microseconds(1500), "2030-01-01T00:00:10.001500+00:00"},
      {fixed_time(10) + std::chrono::nanoseconds(7), "2030-01-01T00:00:10.000000007+00:00"},
  };
  // The first pass locks the opened month; the next two lock a month that is already locked, and
  // closed_at still moves to the new time.
  for (const auto& c : cases) {
    clock.set(c.at);
    Json again = lock(app, 2025, 3, true);
    EXPECT_EQ(again["id"], locked["id"]);
    EXPECT_EQ(again["closed_at"], c.closed_at);
  }
  EXPECT_EQ(ledger_rows(app, "fiscal_periods"), 1);
}

TEST(LedgerPeriods, OpeningAnUnknownMonthCreatesItOnce) {
  App app;
  Json first = lock(app, 2024, 11, false);
  EXPECT_EQ(first["is_locked"], false);
  EXPECT_EQ(first["closed_at"], nullptr);
  // Compares the whole reply, so the second call has to return the same id too.
  EXPECT_EQ(lock(app, 2024, 11, false), first);
  EXPECT_EQ(ledger_rows(app, "fiscal_periods"), 1);
  // Opening a month that is already open still writes an audit row. It says "unlock" because the
  // row existed by then.
  std::vector<std::string> actions;
  for (const AuditEntry& e : list_audit_log(app.db(), AuditFilter{})) actions.push_back(e.action);
  EXPECT_EQ(actions, (std::vector<std::string>{"unlock", "create"}));  // newest first
}

TEST(LedgerPeriods, ListIsNewestMonthFirst) {
  App app;
  EXPECT_EQ(app.ok("list_fiscal_periods"), Json::array());
  // Added out of order and across a year's end, so neither insertion order nor sorting by month
  // alone would give the expected list.
  lock(app, 2024, 12, false);
  lock(app, 2025, 1, true);
  lock(app, 2024, 11, false);
  std::vector<std::string> months;
  for (const Json& p : app.ok("list_fiscal_periods"))
    months.push_back(std::to_string(p["year"].get<int>()) + "-" + std::to_string(p["month"].get<int>()));
  EXPECT_EQ(months, (std::vector<std::string>{"2025-1", "2024-12", "2024-11"}));
}

TEST(LedgerPeriods, LocksNeedAnAdminSessionAndAreAudited) {
  App app;
  PinnedClock clock(fixed_time(5));  // before the logins, so their sessions are live at the pinned time
  Users users(app);
  std::string manager = users.session_for("manager");
  EXPECT_EQ(app.err("set_period_lock", {{"year", 2026}, {"month", 3}, {"lock", true}, {"sessionId", manager}}),
            "Insufficient permissions: admin required, you have manager");
  // The refused manager call must not have created the month, otherwise the admin's lock below
  // would be audited as "lock" instead of "create".
  EXPECT_EQ(ledger_rows(app, "fiscal_periods"), 0);

  Json p =
      app.ok("set_period_lock", {{"year", 2026}, {"month", 3}, {"lock", true}, {"sessionId", users.admin_session()}});
  lock(app, 2026, 3, false);  // the local user, without a session
  app.ok("set_period_lock", {{"year", 2026}, {"month", 3}, {"lock", true}, {"sessionId", users.admin_session()}});

  AuditFilter filter;
  filter.entity_type = "fiscal_period";
  auto rows = list_audit_log(app.db(), filter);
  // Stops the test here if the count is off, since the checks below index up to rows[2]. That is
  // the oldest change, as the log comes newest first.
  ASSERT_EQ(rows.size(), 3u);
  // A month met for the first time is created, even when it starts locked; later changes lock and unlock it.
  EXPECT_EQ(rows[2].action, "create");
  EXPECT_EQ(rows[2].entity_id, p["id"]);
  EXPECT_EQ(rows[2].user_id, users.admin_id());
  // Compared as exact text, so key order counts. The closing time ends in :05 because the clock is
  // pinned at fixed_time(5).
  EXPECT_EQ(rows[2].new_data, R"({"year":2026,"month":3,"is_locked":true,"closed_at":"2030-01-01T00:00:05+00:00"})");
  EXPECT_EQ(rows[1].action, "unlock");
  EXPECT_EQ(rows[1].user_id, std::nullopt);
  EXPECT_EQ(rows[1].new_data, R"({"year":2026,"month":3,"is_locked":false,"closed_at":null})");
  EXPECT_EQ(rows[0].action, "lock");
  EXPECT_EQ(rows[0].entity_id, p["id"]);
}

}  // namespace plixa::test
