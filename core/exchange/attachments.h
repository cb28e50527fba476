// Files attached to any record: a copy in the data folder's "attachments" folder plus one row that names the
// record by (entity type, entity id).
#pragma once
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace plixa {

struct Attachment {
  std::string id;
  std::string entity_type;
  std::string entity_id;
  std::string file_name;
  std::string file_path;
  int64_t file_size = 0;
  std::string mime_type;
  std::string created_at;
};

// The folder of the stored copies.
std::filesystem::path attachments_folder(const std::filesystem::path& data_dir);

// The media type by the name's extension (the part after its last "."; a name without one is its own
// extension), in any letter case; "application/octet-stream" when unknown.
std::string attachment_mime_type(const std::string& file_name);

// The name a stored copy takes from a picked or restored name: its last component (either separator
// counting), as valid text, without control characters or ":"; empty when nothing usable is left.
std::string attachment_file_name(const std::string& name);

// A file copied into the attachments folder, not yet recorded.
struct StoredCopy {
  std::string file_name;  // the picked file's last name component
  std::filesystem::path path;
  int64_t size = 0;
  std::string mime_type;
};

// Copies a regular file into the attachments folder as "{uuid}_{file name}". Throws Error:
// "Select an existing file" (missing, a folder, or anything but a regular file), the file system's message
// when the folder cannot be made, "Failed to copy file: {reason}" (nothing of the copy is left).
StoredCopy store_attachment_copy(const std::filesystem::path& data_dir, const std::string& source_path);

// The same for a file the page read itself (a browser has no paths): its name and its bytes.
StoredCopy store_attachment_bytes(const std::filesystem::path& data_dir, const std::string& file_name,
                                  std::string_view bytes);

// Removes a stored copy that has no row (a failed insert, a failed lock); a failure to remove it is ignored.
void discard_stored_copy(const StoredCopy& copy);

// Records the copy for the record; on failure the copy is removed and the database's error is thrown.
// Returns the new row's id.
std::string record_attachment(SQLite::Database& db, const std::string& entity_type, const std::string& entity_id,
                              const StoredCopy& copy);

// A record's attachments, newest first. Unreadable rows are left out; a failing step ends the list.
std::vector<Attachment> list_attachments(SQLite::Database& db, const std::string& entity_type,
                                         const std::string& entity_id);

// Removes the row, then its stored copy when that lies in the attachments folder (a copy already gone, or
// one that cannot be removed, is no failure). Error("Attachment not found") for an unknown id.
void delete_attachment(SQLite::Database& db, const std::filesystem::path& data_dir, const std::string& id);

// The canonical path of a recorded attachment's stored copy, for opening. Only a path that an attachment row
// holds and whose copy lies, after canonicalisation, inside the attachments folder is given out; anything else
// throws Error("Failed to open file: {reason}").
std::filesystem::path openable_attachment(SQLite::Database& db, const std::filesystem::path& data_dir,
                                          const std::string& file_path);

}  // namespace plixa
