// Instants the database stores itself (the created_at defaults, updated_at and the start and finish stamps)
// follow the program's clock, so a pinned clock pins them; lists by time put what was made later first even
// within one second.
#include <SQLiteCpp/Statement.h>

#include "core/production/work_order_fixture.h"
#include "tests/support/pinned_clock.h"

namespace plixa::test {
namespace {

// The stored created_at and updated_at of one row.
std::pair<std::string, std::string> stamps(App& app, const std::string& table, const std::string& id) {
  // A table name cannot be a bound parameter, so it is joined into the text; the id is bound.
  // COALESCE turns a missing updated_at into the text 'NULL', which can never equal an expected
  // time.
  SQLite::Statement st(app.db(), "SELECT created_at, COALESCE(updated_at, 'NULL') FROM " + table + " WHERE id = ?1");
  st.bind(1, id);
  EXPECT_TRUE(st.executeStep()) << table << " " << id;
  return {st.getColumn(0).getString(), st.getColumn(1).getString()};
}

using StoredInstants = WorkOrderTest;

TEST_F(StoredInstants, CreatesAndUpdatesStampThePinnedClock) {
  PinnedClock clock(fixed_time(5));  // 2030-01-01 00:00:05 UTC
  const std::string created = "2030-01-01 00:00:05", later = "2030-01-01 01:00:00";
  struct Case {
    // Kept as a function so that it runs later, after the clock has moved.
    std::string table;
    std::string id;
    std::function<void(const std::string&)> update;
  };
  // The rows are created while this list is being built, so all of them get the first pinned time,
  // 00:00:05.
  std::vector<Case> cases;
  cases.push_back(
      {"customers", app.ok("create_customer", {{"input", {{"name", "Acme"}}}})["id"], [&](const std::string& id) {
         app.ok("update_customer", {{"input", {{"id", id}, {"phone", "1"}}}});
       }});
  cases.push_back(
      {"vendors", app.ok("create_vendor", {{"input", {{"name", "Steel Co"}}}})["id"], [&](const std::string& id) {
         // Deleting serves as the update here: stamps() reads the row again afterwards, so it must
         // still be in the table with a new updated_at.
         app.ok("delete_vendor", {{"id", id}});
       }});
  cases.push_back(
      {"parts", app.ok("create_part", {{"input", {{"description", "Bolt"}}}})["id"], [&](const std::string& id) {
         app.ok("update_part", {{"input", {{"id", id}, {"list_price", 2}}}});
       }});
  cases.push_back(
      {"notes",
       app.ok("create_note", {{"input", {{"entity_type", "part"}, {"entity_id", "p"}, {"note_text", "a"}}}})["id"],
       [&](const std::string& id) {
         app.ok("update_note", {{"input", {{"id", id}, {"note_text", "b"}}}});
       }});
  // Starting the order is its update, and it also sets started_at, which the last check reads.
  cases.push_back({"work_orders", work_order(routed_bom({})), [&](const std::string& id) {
                     app.ok("start_work_order", {{"id", id}});
                   }});
  for (const Case& c : cases) EXPECT_EQ(stamps(app, c.table, c.id).first, created) << c.table;

  // 3600 seconds after 2030-01-01 00:00:00 is 01:00:00, the value of `later`.
  clock.set(fixed_time(3600));
  for (const Case& c : cases) {
    c.update(c.id);
    // Comparing the pair proves two things at once: updated_at moved to the new time and
    // created_at did not.
    EXPECT_EQ(stamps(app, c.table, c.id), std::make_pair(created, later)) << c.table;
  }
  EXPECT_EQ(app.db().execAndGet("SELECT started_at FROM work_orders").getString(), later);
}

TEST(StoredInstantsOrder, NotesAndAttachmentsMadeInOneSecondListNewestFirst) {
  App app;
  // The clock is never moved in this test, so all the rows carry the same time and created_at
  // alone cannot order them.
  PinnedClock clock(fixed_time());
  std::vector<std::string> notes, files;
  for (const char* text : {"first", "second", "third"}) {
    notes.push_back(
        app.ok("create_note", {{"input", {{"entity_type", "part"}, {"entity_id", "p"}, {"note_text", text}}}})["id"]);
    files.push_back(app.ok(
        "upload_attachment_data",
        {{"entityType", "part"}, {"entityId", "p"}, {"fileName", std::string(text) + ".txt"}, {"data", {104, 105}}}));
  }
  auto ids = [](const Json& rows) {
    std::vector<std::string> out;
    for (const Json& r : rows) out.push_back(r["id"]);
    return out;
  };
  // Ids were collected in creation order, so reading them backwards gives third, second, first,
  // the order each list must return.
  const std::vector<std::string> newest_notes(notes.rbegin(), notes.rend()), newest_files(files.rbegin(), files.rend());
  EXPECT_EQ(ids(app.ok("list_notes", {{"entityType", "part"}, {"entityId", "p"}})), newest_notes);
  // Called without an entity, this list must break the tie in the same way as the one for a single
  // part.
  EXPECT_EQ(ids(app.ok("list_recent_notes")), newest_notes);
  EXPECT_EQ(ids(app.ok("list_attachments", {{"entityType", "part"}, {"entityId", "p"}})), newest_files);
}

}  // namespace
}  // namespace plixa::test
