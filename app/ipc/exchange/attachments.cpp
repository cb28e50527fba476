// Files attached to any record: upload (from a path the file dialog gave, or from bytes the page read), list,
// delete, open.
#include "core/exchange/attachments.h"
#include "app/file_picker.h"
#include "app/ipc/dispatcher.h"
#include "app/opener.h"
#include "core/exchange/files.h"
#include "core/util/error.h"

namespace plixa {
namespace {

Json to_json(const std::vector<Attachment>& rows) {
  Json out = Json::array();
  for (const auto& a : rows)
    out.push_back(Json{{"id", a.id},
                       {"entity_type", a.entity_type},
                       {"entity_id", a.entity_id},
                       {"file_name", a.file_name},
                       {"file_path", a.file_path},
                       {"file_size", a.file_size},
                       {"mime_type", a.mime_type},
                       {"created_at", a.created_at}});
  return out;
}

// Records a copy already in the folder. The lock is taken only now, so it is held just for the insert; a copy
// that cannot be recorded (a broken lock, a failed insert) is removed again.
Json record(AppState& state, const std::string& entity_type, const std::string& entity_id, const StoredCopy& copy) {
  try {
    DbLock db(state);
    return record_attachment(db.conn(), entity_type, entity_id, copy);
  } catch (...) {
    discard_stored_copy(copy);
    throw;
  }
}

void register_attachments(CommandTable& t) {
  t.on("upload_attachment", [](AppState* state, const Args& a) -> Json {
    auto entity_type = a.text("entityType");
    auto entity_id = a.text("entityId");
    auto source_path = a.text("sourcePath");
    // Only a file the user chose in this process's dialog: a path typed by any caller reads nothing.
    if (!take_picked_path(source_path)) throw Error("Select an existing file");
    StoredCopy copy = store_attachment_copy(state->data_dir, source_path);
    return record(*state, entity_type, entity_id, copy);
  });
  // The browser's file input gives the page a name and the bytes, never a path.
  t.on("upload_attachment_data", [](AppState* state, const Args& a) -> Json {
    auto entity_type = a.text("entityType");
    auto entity_id = a.text("entityId");
    auto file_name = a.text("fileName");
    auto data = a.bytes("data");
    StoredCopy copy = store_attachment_bytes(state->data_dir, file_name,
                                             std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    return record(*state, entity_type, entity_id, copy);
  });
  t.on("list_attachments", [](AppState* state, const Args& a) -> Json {
    auto entity_type = a.text("entityType");
    auto entity_id = a.text("entityId");
    DbLock db(*state);
    return to_json(list_attachments(db.conn(), entity_type, entity_id));
  });
  t.on("delete_attachment", [](AppState* state, const Args& a) -> Json {
    auto id = a.text("id");
    DbLock db(*state);
    delete_attachment(db.conn(), state->data_dir, id);
    return nullptr;
  });
  // Opens only the stored copy of a recorded attachment; the lock is let go before the desktop is asked, so
  // a slow opener holds up no other command.
  t.on("open_attachment", [](AppState* state, const Args& a) -> Json {
    auto file_path = a.text("filePath");
    std::filesystem::path copy;
    {
      DbLock db(*state);
      copy = openable_attachment(db.conn(), state->data_dir, file_path);
    }
    if (auto failure = open_on_desktop(copy)) throw Error("Failed to open file: " + *failure);
    return nullptr;
  });
}

const CommandRegistration register_attachments_registered(register_attachments);

}  // namespace
}  // namespace plixa
