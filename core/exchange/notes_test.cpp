// Notes on any record through the dispatcher: the stored form, the refusals, the list order, the counts and
// the newest notes with their record labels and search.
#include <SQLiteCpp/Statement.h>

#include "tests/support/test_support.h"

namespace plixa::test {
namespace {

// Each test makes its own instance, and with it its own App, so notes never carry over between
// tests.
struct NotesFixture {
  App app;

  std::string add(const std::string& type, const std::string& id, const std::string& text,
                  const Json& author = nullptr) {
    Json input = {{"entity_type", type}, {"entity_id", id}, {"note_text", text}};
    // A null author is left out of the input altogether, which lets the tests cover a note sent
    // without one.
    if (!author.is_null()) input["created_by"] = author;
    Json out = app.ok("create_note", {{"input", input}});
    // The reply must hold the id and nothing else; the stored note has to be fetched through a
    // list.
    EXPECT_EQ(out.size(), 1u) << out.dump();
    return out["id"];
  }
  // Notes made in one test all carry the same second: give them distinct times.
  void stamp(const std::string& id, const std::string& created_at) {
    // This writes to the table directly, since the commands used here set the times themselves.
    // Both times get the same old value, so a later move of `updated_at` alone can be seen.
    SQLite::Statement st(app.db(), "UPDATE notes SET created_at = ?2, updated_at = ?2 WHERE id = ?1");
    st.bind(1, id);
    st.bind(2, created_at);
    st.exec();
  }
  std::vector<std::string> listed(const std::string& type, const std::string& id) {
    std::vector<std::string> out;
    for (const auto& n : app.ok("list_notes", {{"entityType", type}, {"entityId", id}})) out.push_back(n["note_text"]);
    return out;
  }
  // Counts in the table itself, not through a command, so a row that a list would leave out is
  // still counted.
  int64_t count() { return app.db().execAndGet("SELECT COUNT(*) FROM notes").getInt64(); }
};

using Texts = std::vector<std::string>;

// The type and id name no existing record, which shows that a note is accepted without its record
// being looked up.
TEST(Notes, CreateStoresTheTextAsSentOnAnyRecord) {
  NotesFixture f;
  std::string id = f.add("vendor_bill", "no-such-bill", "  call back\nMonday  ");
  f.add("vendor_bill", "no-such-bill", "second", "ann");

  Json notes = f.app.ok("list_notes", {{"entityType", "vendor_bill"}, {"entityId", "no-such-bill"}});
  ASSERT_EQ(notes.size(), 2u);
  // The two notes may or may not share a second, so the first is picked by its id and not by its
  // place in the list.
  const Json& first = notes[0]["id"] == id ? notes[0] : notes[1];
  std::vector<std::string> keys;
  for (auto it = first.begin(); it != first.end(); ++it) keys.push_back(it.key());
  // The keys are gathered in the order they are sent, so moving a field fails the test as much as
  // losing one.
  EXPECT_EQ(keys, (Texts{"id", "entity_type", "entity_id", "note_text", "created_by", "is_pinned", "created_at",
                         "updated_at"}));
  EXPECT_EQ(first["note_text"], "  call back\nMonday  ");
  EXPECT_EQ(first["created_by"], "");
  EXPECT_EQ(first["is_pinned"], false);
  EXPECT_EQ(first["created_at"].get<std::string>().size(), 19u);  // YYYY-MM-DD HH:MM:SS

  // Exact matching of type and id.
  EXPECT_EQ(f.listed("Vendor_bill", "no-such-bill"), Texts{});
  // One trailing space is enough to miss: the id is compared as it stands, neither trimmed nor
  // folded.
  EXPECT_EQ(f.listed("vendor_bill", "no-such-bill "), Texts{});
}

TEST(Notes, BlankTextsAndUnknownIdsAreRefusedAndChangeNothing) {
  NotesFixture f;
  std::string id = f.add("customer", "c1", "keep me");
  // Each blank is tried on both commands, because creating and updating check the text separately.
  // The last two are UTF-8 sequences that a check for ASCII white space alone would let through.
  for (const char* blank : {"", "   ", "\t\r\n", "\xC2\xA0", "\xE3\x80\x80 "}) {  // no-break, ideographic space
    EXPECT_EQ(
        f.app.err("create_note", {{"input", {{"entity_type", "customer"}, {"entity_id", "c1"}, {"note_text", blank}}}}),
        "Note text cannot be empty");
    EXPECT_EQ(f.app.err("update_note", {{"input", {{"id", id}, {"note_text", blank}}}}), "Note text cannot be empty");
  }
  EXPECT_EQ(f.app.err("update_note", {{"input", {{"id", "nope"}, {"note_text", "x"}}}}), "Note not found");
  EXPECT_EQ(f.app.err("pin_note", {{"id", "nope"}, {"pinned", true}}), "Note not found");
  EXPECT_EQ(f.app.err("delete_note", {{"id", "nope"}}), "Note not found");
  // After all the refusals the one note is still there with its first text, so no refused command
  // wrote or removed anything.
  EXPECT_EQ(f.count(), 1);
  EXPECT_EQ(f.listed("customer", "c1"), Texts{"keep me"});

  EXPECT_EQ(f.app.err("create_note", {{"input", {{"entity_type", "customer"}, {"note_text", "x"}}}}),
            "invalid args `input` for command `create_note`: missing field `entity_id`");
  // The number 1 is not taken for true, although the pin is stored as 0 or 1.
  EXPECT_EQ(f.app.err("pin_note", {{"id", id}, {"pinned", 1}}),
            "invalid args `pinned` for command `pin_note`: invalid type: integer `1`, expected a boolean");

  // A change that succeeds answers null. The spaces around the new text are kept: trimming serves
  // only to tell whether it is blank.
  EXPECT_TRUE(f.app.ok("update_note", {{"input", {{"id", id}, {"note_text", " edited "}}}}).is_null());
  EXPECT_EQ(f.listed("customer", "c1"), Texts{" edited "});
  EXPECT_TRUE(f.app.ok("delete_note", {{"id", id}}).is_null());
  // The second delete finds no row, so repeating it is an error and not a silent success.
  EXPECT_EQ(f.app.err("delete_note", {{"id", id}}), "Note not found");
  EXPECT_EQ(f.count(), 0);
}

TEST(Notes, PinnedFirstThenNewestAndPinningMovesTheUpdateTime) {
  NotesFixture f;
  std::string old_pinned = f.add("part", "p1", "old pinned");
  std::string older = f.add("part", "p1", "older");
  std::string newer = f.add("part", "p1", "newer");
  f.stamp(old_pinned, "2024-01-01 08:00:00");
  f.stamp(older, "2024-02-01 08:00:00");
  f.stamp(newer, "2024-03-01 08:00:00");
  EXPECT_EQ(f.listed("part", "p1"), (Texts{"newer", "older", "old pinned"}));

  f.app.ok("pin_note", {{"id", old_pinned}, {"pinned", true}});
  f.stamp(older, "2024-02-01 08:00:00");
  f.app.ok("pin_note", {{"id", older}, {"pinned", true}});  // pinning twice still succeeds
  f.app.ok("pin_note", {{"id", older}, {"pinned", true}});
  Json notes = f.app.ok("list_notes", {{"entityType", "part"}, {"entityId", "p1"}});
  ASSERT_EQ(notes.size(), 3u);
  // Among the pinned notes the one of February comes before the one of January; the unpinned note
  // of March is last although it is the newest of all.
  EXPECT_EQ(notes[0]["note_text"], "older");
  EXPECT_EQ(notes[1]["note_text"], "old pinned");
  EXPECT_EQ(notes[2]["note_text"], "newer");
  EXPECT_EQ(notes[0]["is_pinned"], true);
  EXPECT_EQ(notes[0]["created_at"], "2024-02-01 08:00:00");
  // The stamp lies in the past, so the time set by pinning must differ from it, while `created_at`
  // keeps the stamped value.
  EXPECT_NE(notes[0]["updated_at"], "2024-02-01 08:00:00");

  f.app.ok("pin_note", {{"id", older}, {"pinned", false}});
  // Without its pin the note falls back to its place by creation time, behind the one of March.
  EXPECT_EQ(f.listed("part", "p1"), (Texts{"old pinned", "newer", "older"}));
}

TEST(Notes, CountsPerRecordOfOneType) {
  NotesFixture f;
  // A type without notes gives an empty object, not null or an error.
  EXPECT_EQ(f.app.ok("get_note_counts", {{"entityType", "customer"}}), Json::object());
  for (int i = 0; i < 3; ++i) f.add("customer", "c1", "n");
  f.add("customer", "c2", "n");
  // The same id under another type must not be added in: c1 stays at 3 for customers and has 1 for
  // vendors.
  f.add("vendor", "c1", "n");
  Json counts = f.app.ok("get_note_counts", {{"entityType", "customer"}});
  EXPECT_EQ(counts, (Json{{"c1", 3}, {"c2", 1}})) << counts.dump();
  EXPECT_EQ(f.app.ok("get_note_counts", {{"entityType", "vendor"}}), (Json{{"c1", 1}}));
}

TEST(Notes, RecentNotesCarryTheLabelOfTheirRecord) {
  NotesFixture f;
  SQLite::Database& db = f.app.db();
  db.exec("INSERT INTO customers (id, customer_number, name) VALUES ('cu', 'C-1', 'Acme Tools')");
  db.exec("INSERT INTO vendors (id, vendor_code, name) VALUES ('ve', 'V-1', 'Steel Co')");
  db.exec("INSERT INTO parts (id, part_number) VALUES ('pa', 'BOLT-10')");
  db.exec("INSERT INTO sales_orders (id, order_number, customer_id) VALUES ('so', 'SO-1001', 'cu')");
  db.exec("INSERT INTO invoices (id, invoice_number, customer_id) VALUES ('in', 'INV-1001', 'cu')");
  // Three kinds of label are covered: the name or number of a record that exists, an empty label
  // for a known type whose record is gone, and the id itself for types that have no lookup.
  struct Case {
    const char* type;
    const char* id;
    const char* label;
  } cases[] = {
      {"customer", "cu", "Acme Tools"}, {"vendor", "ve", "Steel Co"},  {"part", "pa", "BOLT-10"},
      {"sales_order", "so", "SO-1001"}, {"invoice", "in", "INV-1001"}, {"customer", "gone", ""},
      {"invoice", "gone", ""},          {"native_po", "po-7", "po-7"}, {"vendor_bill", "vb-3", "vb-3"},
  };
  // Starting at 10 keeps the minutes at two digits, so the nine times 09:10 to 09:18 also sort
  // correctly as text.
  int minute = 10;
  for (const auto& c : cases)
    f.stamp(f.add(c.type, c.id, c.type, "bob"), "2024-05-01 09:" + std::to_string(minute++) + ":00");

  Json recent = f.app.ok("list_recent_notes");
  ASSERT_EQ(recent.size(), std::size(cases));
  std::vector<std::string> keys;
  for (auto it = recent[0].begin(); it != recent[0].end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (Texts{"id", "entity_type", "entity_id", "entity_label", "note_text", "created_by", "created_at"}));
  for (size_t i = 0; i < std::size(cases); ++i) {
    // The cases were stamped oldest first and the list runs the other way: with nine cases, case 0
    // is at place 8 and case 8 at place 0.
    const Json& n = recent[std::size(cases) - 1 - i];  // newest first
    EXPECT_EQ(n["entity_type"], cases[i].type);
    EXPECT_EQ(n["entity_label"], cases[i].label) << cases[i].type << " " << cases[i].id;
  }
}

TEST(Notes, RecentNotesLimitAndSearch) {
  NotesFixture f;
  // Five more than the default of 100, so a list cut by the default can be told from a full one.
  for (int i = 0; i < 105; ++i) f.add("customer", "c" + std::to_string(i), "filler");
  EXPECT_EQ(f.app.ok("list_recent_notes").size(), 100u);
  // An explicit null limit acts like one left out, whereas 0 is taken at its word and gives an
  // empty list.
  EXPECT_EQ(f.app.ok("list_recent_notes", {{"limit", nullptr}}).size(), 100u);
  EXPECT_EQ(f.app.ok("list_recent_notes", {{"limit", 0}}).size(), 0u);
  EXPECT_EQ(f.app.ok("list_recent_notes", {{"limit", 500}}).size(), 105u);
  EXPECT_EQ(f.app.err("list_recent_notes", {{"limit", -1}}),
            "invalid args `limit` for command `list_recent_notes`: invalid value: integer `-1`, expected usize");
  EXPECT_NE(f.app.err("list_recent_notes", {{"limit", 2.5}}).find("invalid args `limit`"), std::string::npos);

  f.add("vendor", "v1", "Shipped by FedEx", "warehouse");
  f.add("vendor", "v1", "price 100% agreed", "Ann");
  f.add("vendor", "v1", "price 1000 agreed");
  auto search = [&](const Json& text) {
    Texts out;
    for (const auto& n : f.app.ok("list_recent_notes", {{"limit", 500}, {"search", text}}))
      out.push_back(n["note_text"]);
    // The notes are not stamped here and may share a second, so the texts are sorted to keep the
    // comparison free of the list's order.
    std::sort(out.begin(), out.end());
    return out;
  };
  EXPECT_EQ(search("  fedex  "), Texts{"Shipped by FedEx"});                     // trimmed, ASCII case ignored
  EXPECT_EQ(search("ann"), Texts{"price 100% agreed"});                          // the author matches too
  EXPECT_EQ(search("100%"), (Texts{"price 100% agreed", "price 1000 agreed"}));  // "%" is a wildcard
  // The 105 fillers and the three notes above make 108; the limit of 500 leaves room for them all.
  EXPECT_EQ(search("   ").size(), 108u);                                         // blank: no filter
  EXPECT_EQ(search(nullptr).size(), 108u);
  // The search is bound as a value, so its quotes and SQL words are only text to look for; no note
  // contains it, and the count below shows the table unchanged.
  EXPECT_EQ(search("o'brien\"; DROP TABLE notes; --"), Texts{});
  EXPECT_EQ(f.count(), 108);
}

}  // namespace
}  // namespace plixa::test
