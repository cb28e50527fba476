// Notes on any record: create, edit, delete, pin, list, count per record, and the newest notes of all records.
#include <limits>

#include "app/ipc/dispatcher.h"
#include "app/ipc/handler_kit.h"
#include "core/exchange/notes.h"

namespace plixa {
namespace {

Json to_json(const Note& n) {
  return Json{{"id", n.id},
              {"entity_type", n.entity_type},
              {"entity_id", n.entity_id},
              {"note_text", n.note_text},
              {"created_by", n.created_by},
              {"is_pinned", n.is_pinned},
              {"created_at", n.created_at},
              {"updated_at", n.updated_at}};
}

// Unlike the full note, this form carries the label of the record it belongs to and leaves out the
// pin and the update time.
Json to_json(const RecentNote& n) {
  return Json{{"id", n.id},
              {"entity_type", n.entity_type},
              {"entity_id", n.entity_id},
              {"entity_label", n.entity_label},
              {"note_text", n.note_text},
              {"created_by", n.created_by},
              {"created_at", n.created_at}};
}

// The row type selects which of the two conversions above is applied, so both list commands share
// this function.
template <typename Row>
Json to_json(const std::vector<Row>& rows) {
  return json_array(rows, to_json);
}

void register_notes(CommandTable& t) {
  t.on("create_note", [](AppState* state, const Args& a) -> Json {
    // Braced initialisers are evaluated left to right, so the fields are read in the order written
    // here; reordering them changes which bad field is met first.
    auto input = a.record("input", "struct CreateNote", [](RecordReader& r) {
      return CreateNote{r.text("entity_type"), r.text("entity_id"), r.text("note_text"), r.opt_author("created_by")};
    });
    // Taken after the input has been read, so a malformed request fails without waiting for the
    // database. The other handlers here that lock for themselves keep the same order.
    DbLock db(*state);
    return Json{{"id", create_note(db.conn(), input)}};
  });
  t.on("update_note", [](AppState* state, const Args& a) -> Json {
    auto input = a.record("input", "struct UpdateNote", [](RecordReader& r) {
      return UpdateNote{r.text("id"), r.text("note_text")};
    });
    DbLock db(*state);
    update_note(db.conn(), input);
    return nullptr;
  });
  t.on("delete_note", by_id("id", delete_note));
  t.on("pin_note", [](AppState* state, const Args& a) -> Json {
    auto id = a.text("id");
    auto pinned = a.yes_no("pinned");
    DbLock db(*state);
    pin_note(db.conn(), id, pinned);
    return nullptr;
  });
  t.on("list_notes", [](AppState* state, const Args& a) -> Json {
    auto entity_type = a.text("entityType");
    auto entity_id = a.text("entityId");
    DbLock db(*state);
    return to_json(list_notes(db.conn(), entity_type, entity_id));
  });
  t.on("get_note_counts", [](AppState* state, const Args& a) -> Json {
    auto entity_type = a.text("entityType");
    DbLock db(*state);
    // Starts as an object because a default Json is null: with no counts the page gets {} and can
    // still look up a record id.
    Json out = Json::object();
    for (const auto& [id, count] : note_counts(db.conn(), entity_type)) out[id] = count;
    return out;
  });
  t.on("list_recent_notes", [](AppState* state, const Args& a) -> Json {
    // Zero is accepted and passed on as zero; the default limit replaces only an absent value.
    auto limit = a.opt_whole("limit", "usize", 0, std::numeric_limits<int64_t>::max());
    auto search = a.opt_text("search");
    DbLock db(*state);
    return to_json(list_recent_notes(db.conn(), limit.value_or(kRecentNotesDefaultLimit), search));
  });
}

const CommandRegistration register_notes_registered(register_notes);

}  // namespace
}  // namespace plixa
