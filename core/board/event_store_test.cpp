// The event store: stored rows and checksums, per-aggregate numbering, immutability, all-or-nothing appends,
// and the stored JSON form of every event.
#include <gtest/gtest.h>

#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include "core/board/event_store.h"
#include "core/board/projections.h"
#include "core/util/ids.h"
#include "tests/support/pinned_clock.h"
#include "tests/support/test_support.h"

namespace plixa::test {

namespace {

using namespace std::chrono;

// Builds a UTC instant with an exact nanosecond part, which strptime cannot read from the text.
TimePoint at(const char* date_time, int64_t nanos) {
  // date_time is "YYYY-MM-DD HH:MM:SS" in UTC
  std::tm tm{};
  strptime(date_time, "%Y-%m-%d %H:%M:%S", &tm);
  // timegm reads the fields as UTC, so the result does not depend on the machine's time zone as it
  // would with mktime. The nanoseconds are added before the cast to the clock's own duration.
  return time_point_cast<TimePoint::duration>(system_clock::from_time_t(timegm(&tm)) + nanoseconds(nanos));
}

// Creates a purchase order through the command rather than by a direct append; callers read the
// result as the new po_id string. The total goes in as the integer 1500 and is stored as 1500.0.
Json new_po(App& app, const std::string& number) {
  return app.ok("create_po", {{"request", {{"po_number", number}, {"total", 1500}, {"entry_date", "2025-03-14"}}}});
}

}  // namespace

TEST(EventStore, CreatedPurchaseOrderIsStoredAsOneChecksummedRow) {
  App app;
  // Pinned before the command runs, so that created_at, and with it the checksum input, is
  // predictable.
  PinnedClock clock(at("2025-03-14 09:26:53", 589793200));
  std::string po_id = new_po(app, "PO-7").get<std::string>();

  SQLite::Statement st(app.db(),
                       "SELECT sequence_id, event_id, aggregate_type, aggregate_id, aggregate_sequence, event_type, "
                       "event_data, metadata, checksum, created_at, schema_version FROM event_store");
  std::vector<StoredEvent> rows = collect_stored_events(st);
  ASSERT_EQ(rows.size(), 1u);
  const StoredEvent& e = rows[0];
  // The po_id is generated by the command, so the expected JSON is built around the returned one.
  // The comparison is on exact text, which fixes field order and spacing as well as values.
  std::string data = R"({"type":"PurchaseOrderCreated","po_id":")" + po_id +
                     R"(","po_number":"PO-7","total":1500.0,"entry_date":"2025-03-14"})";
  EXPECT_EQ(e.event_data, data);
  EXPECT_EQ(e.event_type, "PurchaseOrderCreated");
  EXPECT_EQ(e.aggregate_type, "PurchaseOrder");
  EXPECT_EQ(e.aggregate_id, po_id);
  EXPECT_EQ(e.aggregate_sequence, 1);
  EXPECT_EQ(e.metadata, "{}");
  EXPECT_EQ(e.created_at, "2025-03-14T09:26:53.589793200+00:00");
  EXPECT_EQ(e.schema_version, 1);
  EXPECT_EQ(e.event_id.size(), 36u);
  // Computed here from the joined text, apart from the store's helper, so a change to the helper's
  // order or separator fails even though the next check would still agree with itself.
  EXPECT_EQ(e.checksum, sha256_hex("PurchaseOrderCreated|" + po_id + "|" + data + "|" + e.created_at));
  EXPECT_EQ(e.checksum, compute_event_checksum(e.event_type, e.aggregate_id, e.event_data, e.created_at));
  // The checksum joins the texts unescaped: a "|" inside a value is taken as it is.
  EXPECT_EQ(compute_event_checksum("a|b", "c", "d", "e"), compute_event_checksum("a", "b|c", "d", "e"));
  // Creating a purchase order this way leaves no row in processed_commands.
  EXPECT_EQ(count(app.db(), "SELECT COUNT(*) FROM processed_commands"), 0);
}

// The shortest group of three that loses nothing is chosen: 589000000 ns needs 3 digits, 589793000
// needs 6, 589793200 needs 9, and a whole second has no fraction at all.
TEST(EventStore, InstantsCarryThreeSixOrNineFractionDigits) {
  struct Case {
    int64_t nanos;
    const char* expected;
  } cases[] = {
      {0, "2025-03-14T09:26:53+00:00"},
      {589000000, "2025-03-14T09:26:53.589+00:00"},
      {589793000, "2025-03-14T09:26:53.589793+00:00"},
      {589793200, "2025-03-14T09:26:53.589793200+00:00"},
      {1, "2025-03-14T09:26:53.000000001+00:00"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(format_instant(at("2025-03-14 09:26:53", c.nanos), "+00:00"), c.expected) << c.nanos;
  // Leading zeros are kept: 5000000 ns is 5 ms, written .005 and not .5.
  EXPECT_EQ(format_instant(at("2025-03-14 09:26:53", 5000000), "Z"), "2025-03-14T09:26:53.005Z");
}

// Interleaves two purchase orders: a is created, then b, then a is updated and closed. Aggregate a
// therefore numbers 1, 2, 3, while its first two global ids lie two apart because b's row took the
// one in between.
TEST(EventStore, SequencesCountPerAggregateWhileTheGlobalIdKeepsCounting) {
  App app;
  std::string a = new_po(app, "A").get<std::string>();
  std::string b = new_po(app, "B").get<std::string>();
  app.ok("update_po", {{"request", {{"po_id", a}, {"status", "hold"}}}});
  app.ok("close_po", {{"poId", a}});

  auto events = load_aggregate_events(app.db(), "PurchaseOrder", a);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].aggregate_sequence, 1);
  EXPECT_EQ(events[1].aggregate_sequence, 2);
  EXPECT_EQ(events[2].aggregate_sequence, 3);
  EXPECT_EQ(events[1].sequence_id, events[0].sequence_id + 2);  // b's creation came in between
  EXPECT_EQ(events[2].event_type, "PurchaseOrderClosed");
  EXPECT_EQ(load_aggregate_events(app.db(), "PurchaseOrder", b)[0].aggregate_sequence, 1);

  // The type is part of the filter, but not of the numbering.
  EXPECT_TRUE(load_aggregate_events(app.db(), "OrderLine", a).empty());
  EXPECT_TRUE(load_aggregate_events(app.db(), "PurchaseOrder", "no-such-id").empty());
  // Three events are stored for a, so the next is 4. The "system" id still starts at 1, so setting
  // up the app stored no event under that id.
  EXPECT_EQ(next_aggregate_sequence(app.db(), a), 4);
  EXPECT_EQ(next_aggregate_sequence(app.db(), "system"), 1);
}

// The statements run directly on the connection, so the refusal comes from the database itself and
// holds for code that bypasses append_event.
TEST(EventStore, RowsCannotBeUpdatedOrDeleted) {
  App app;
  // A row has to exist first; SQLite triggers fire per row, so on an empty table both statements
  // would simply succeed.
  new_po(app, "PO-1");
  auto fails_with = [&](const char* sql) {
    try {
      app.db().exec(sql);
    } catch (const SQLite::Exception& e) {
      return std::string(e.what());
    }
    // Returned when nothing is thrown, so a statement that gets through shows up as a readable
    // mismatch.
    return std::string("succeeded");
  };
  EXPECT_EQ(fails_with("UPDATE event_store SET metadata = '{\"x\":1}'"),
            "event_store is immutable: updates are not allowed");
  EXPECT_EQ(fails_with("DELETE FROM event_store"), "event_store is immutable: deletes are not allowed");
  // The row is still there with its first metadata, so the refused statements changed nothing.
  EXPECT_EQ(count(app.db(), "SELECT COUNT(*) FROM event_store WHERE metadata = '{}'"), 1);
}

TEST(EventStore, AFailedProjectionLeavesNoEventAndTheNextAppendTakesTheSameSequence) {
  App app;
  std::string line_id = new_uuid_v4();
  // The line names a purchase order that does not exist. Appending the event works; the foreign
  // key stops the projection that follows, so at the moment of failure the event row is already
  // written and has to be undone.
  OrderLineCreated orphan{line_id, "no-such-po", "1", "staging", std::nullopt, std::nullopt, std::nullopt, 1, 1};
  try {
    commit_events(app.db(), {orphan});
    FAIL() << "projection of a line without its purchase order succeeded";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "FOREIGN KEY constraint failed");
  }
  EXPECT_EQ(count(app.db(), "SELECT COUNT(*) FROM event_store"), 0);
  EXPECT_EQ(count(app.db(), "SELECT COUNT(*) FROM order_lines"), 0);
  // Autocommit is back on, so the failure left no transaction open that later commands would run
  // inside.
  EXPECT_TRUE(app.db().getHandle() && sqlite3_get_autocommit(app.db().getHandle()));

  std::string po_id = new_po(app, "PO-1").get<std::string>();
  // The same line id is tried again with a real purchase order. Getting sequence 1, not 2, shows
  // that the failed attempt used up no number.
  orphan.po_id = po_id;
  commit_events(app.db(), {orphan});
  auto events = load_aggregate_events(app.db(), "OrderLine", line_id);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].aggregate_sequence, 1);
}

// One sample per variant, and two for PurchaseOrderUpdated so that each of its optionals is absent
// once. The values press on the format: escaped quotes and a newline, a non-ASCII name, very large
// and very small doubles, and a count beyond 32 bits.
TEST(EventStore, EveryVariantReadsBackFromItsWrittenForm) {
  TimePoint t = at("2025-03-14 09:26:53", 589793200);
  std::vector<DomainEvent> events = {
      PurchaseOrderCreated{"p", "PO \"1\"\n", 1500, "2025-03-14"},
      PurchaseOrderUpdated{"p", std::nullopt, "closed"},
      PurchaseOrderUpdated{"p", 2.5, std::nullopt},
      PurchaseOrderClosed{"p", t},
      OrderLineCreated{"l", "p", "10", "staging", "2025-04-01", std::nullopt, std::nullopt, 100, 60.25},
      OrderLineMoved{"l", "p", "staging", "fabrication", "Zoë"},
      OrderLinePromiseDateUpdated{"l", std::nullopt, "not a date"},
      OrderLineCompleted{"l", "p", t},
      DailySnapshotTaken{"s", "2025-W06", 2},
      KpiSnapshotCaptured{"k", "2025-02-14", 1e16, 1.5e-7, 3, 9},
      SchemasMigrated{33, 34},
      BackupCreated{"/b.db", 9000000000},
      BackupRestored{"/b.db", -1},
      IntegrityCheckCompleted{true, "ok"},
  };
  for (const DomainEvent& e : events) {
    std::string text = serialize_domain_event(e);
    DomainEvent back = deserialize_domain_event(text);
    // The variant index and the text written again stand in for a field-by-field comparison; a
    // field lost or altered in reading would change the second text.
    EXPECT_EQ(back.index(), e.index()) << text;
    EXPECT_EQ(serialize_domain_event(back), text);
  }
  // Literal texts as well, because a round trip alone would still pass if writer and reader
  // changed in step, while rows stored earlier would no longer fit.
  EXPECT_EQ(serialize_domain_event(OrderLineMoved{"l", "p", "staging", "fabrication", "me"}),
            R"({"type":"OrderLineMoved","line_id":"l","po_id":"p","from_station":"staging",)"
            R"("to_station":"fabrication","moved_by":"me"})");
  EXPECT_EQ(serialize_domain_event(PurchaseOrderUpdated{"p", std::nullopt, "x"}),
            R"({"type":"PurchaseOrderUpdated","po_id":"p","total":null,"status":"x"})");
  // Instants inside event_data end in "Z", whereas the created_at column ends in "+00:00".
  EXPECT_EQ(
      serialize_domain_event(OrderLineCompleted{"l", "p", t}),
      R"({"type":"OrderLineCompleted","line_id":"l","po_id":"p","completed_at":"2025-03-14T09:26:53.589793200Z"})");
}

// Rows once stored cannot be rewritten, so what the reader accepts matters. First come the
// accepted forms: "type" in last place, an unknown member, surrounding spaces and an optional that
// is left out.
TEST(EventStore, ReadingToleratesOrderAndExtrasButNotMissingOrRepeatedFields) {
  auto moved = std::get<OrderLineMoved>(deserialize_domain_event(
      R"( {"line_id":"l","po_id":"p","from_station":"a","to_station":"b","moved_by":"m","extra":[1],"type":"OrderLineMoved"} )"));
  EXPECT_EQ(moved.to_station, "b");
  auto updated = std::get<OrderLinePromiseDateUpdated>(
      deserialize_domain_event(R"({"type":"OrderLinePromiseDateUpdated","line_id":"l","new_date":"d"})"));
  EXPECT_FALSE(updated.old_date);
  // 3000000000 does not fit an int32 but is fine here, since total is a double and takes JSON
  // integers too.
  auto big = std::get<PurchaseOrderCreated>(deserialize_domain_event(
      R"({"type":"PurchaseOrderCreated","po_id":"p","po_number":"n","total":3000000000,"entry_date":"d"})"));
  EXPECT_EQ(big.total, 3e9);
  // An offset is converted, not dropped: 11:26:53+02:00 is 09:26:53 UTC.
  auto closed = std::get<PurchaseOrderClosed>(deserialize_domain_event(
      R"({"type":"PurchaseOrderClosed","po_id":"p","closed_at":"2025-03-14T11:26:53+02:00"})"));
  EXPECT_EQ(format_instant(closed.closed_at, "Z"), "2025-03-14T09:26:53Z");

  // Messages are compared whole, position included where there is one. Columns count from 1:
  // `{"type":"Nope"}` is 15 characters long and is reported at column 15, its closing brace, while
  // the trailing "x" is the 60th character of its text.
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {R"({"type":"DailySnapshotTaken","snapshot_id":"s","week_key":"w","day_index":3000000000})",
       "invalid value: integer `3000000000`, expected i32"},
      {R"({"type":"DailySnapshotTaken","snapshot_id":"s","week_key":"w","day_index":1.5})",
       "invalid type: floating point `1.5`, expected i32"},
      {R"({"type":"OrderLineCompleted","line_id":"l","po_id":"p"})", "missing field `completed_at`"},
      {R"({"type":"OrderLineCompleted","line_id":"l","po_id":"p","completed_at":5})",
       "invalid type: integer `5`, expected an RFC 3339 formatted date and time string"},
      {R"({"po_id":"p"})", "missing field `type`"},
      {R"({"type":"SchemasMigrated","type":"SchemasMigrated","from_version":1,"to_version":2})",
       "duplicate field `type`"},
      {R"({"type":"SchemasMigrated","from_version":1,"from_version":2,"to_version":2})",
       "duplicate field `from_version`"},
      {R"({"type":"Nope"})",
       "unknown variant `Nope`, expected one of `PurchaseOrderCreated`, `PurchaseOrderUpdated`, "
       "`PurchaseOrderClosed`, `OrderLineCreated`, `OrderLineMoved`, `OrderLinePromiseDateUpdated`, "
       "`OrderLineCompleted`, `DailySnapshotTaken`, `KpiSnapshotCaptured`, `SchemasMigrated`, `BackupCreated`, "
       "`BackupRestored`, `IntegrityCheckCompleted` at line 1 column 15"},
      {R"("text")", "invalid type: string \"text\", expected internally tagged enum DomainEvent at line 1 column 6"},
      {R"({"type":"SchemasMigrated","from_version":1,"to_version":2} x)", "trailing characters at line 1 column 60"},
  };
  // ADD_FAILURE records the failure and carries on, so one bad case does not hide those after it.
  for (const Case& c : cases) {
    try {
      deserialize_domain_event(c.text);
      ADD_FAILURE() << "read without error: " << c.text;
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.text;
    }
  }
  // Only the exception type is fixed here, not the wording for text that is not JSON.
  EXPECT_THROW(deserialize_domain_event("not json"), Error);
}

}  // namespace plixa::test
