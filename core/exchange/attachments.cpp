/*
 * Keeps an attachment as two halves, a file under the data folder and a database row that points
 * at it. Storing takes two steps: store_attachment_copy or store_attachment_bytes plans a cleaned,
 * uuid-prefixed name and fills a new file, then record_attachment inserts the row from the
 * returned StoredCopy. A caller that stops between the two has to call discard_stored_copy, or the
 * file stays behind without a row. Deleting and opening start from the path in the row, which is
 * not taken at its word but compared with the canonical attachments folder first.
 */
#include "core/exchange/attachments.h"

#include <SQLiteCpp/Statement.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "core/platform/paths.h"
#include "core/platform/row_reading.h"
#include "core/util/error.h"
#include "core/util/ids.h"
#include "core/util/json.h"
#include "core/util/os_files.h"
#include "core/util/utf8.h"

namespace plixa {

namespace fs = std::filesystem;

namespace {

// Closes a descriptor when it goes out of scope.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Writes every byte; nullopt on success, else the reason.
std::optional<std::string> write_bytes(int out, std::string_view bytes) {
  if (int err = write_all(out, bytes)) return os_message(err);
  return std::nullopt;
}

// Copies every byte from `in` to `out`; nullopt on success, else the reason.
std::optional<std::string> copy_bytes(int in, int out) {
  std::vector<char> buffer(1 << 16);
  for (;;) {
    ssize_t n = ::read(in, buffer.data(), buffer.size());
    // A read of 0 bytes is the end of the file; a short read is not, so the loop goes on and
    // passes on just the n bytes that arrived.
    if (n == 0) return std::nullopt;
    if (n < 0) {
      // A signal that interrupts the read before any data came is no failure, so the read is
      // repeated.
      if (errno == EINTR) continue;
      return os_message(errno);
    }
    if (auto failure = write_bytes(out, {buffer.data(), static_cast<size_t>(n)})) return failure;
  }
}

// The canonical attachments folder, or nullopt when it does not exist.
std::optional<fs::path> canonical_folder(const fs::path& data_dir) {
  std::error_code ec;
  // Resolves links in the data folder's own path too, so that callers compare two canonical paths;
  // a plain string comparison would reject good files when the data folder is reached through a
  // link.
  fs::path folder = fs::canonical(attachments_folder(data_dir), ec);
  if (ec) return std::nullopt;
  return folder;
}

}  // namespace

fs::path attachments_folder(const fs::path& data_dir) { return data_dir / "attachments"; }

std::string attachment_mime_type(const std::string& file_name) {
  size_t dot = file_name.rfind('.');
  // Without a dot the whole name serves as the extension, so "pdf" is a PDF, while "src.tar.gz"
  // gives "gz", which the table lacks.
  std::string ext = dot == std::string::npos ? file_name : file_name.substr(dot + 1);
  // Lowers ASCII letters by hand, which keeps the result independent of the process locale.
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  static const std::pair<const char*, const char*> kTypes[] = {
      {"pdf", "application/pdf"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},
      {"dwg", "application/acad"},
      {"dxf", "application/dxf"},
      {"doc", "application/msword"},
      {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
      {"xls", "application/vnd.ms-excel"},
      {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
      {"csv", "text/csv"},
      {"txt", "text/plain"},
      {"zip", "application/zip"},
  };
  for (const auto& [e, type] : kTypes)
    if (ext == e) return type;
  return "application/octet-stream";
}

std::string attachment_file_name(const std::string& name) {
  std::string last = safe_file_name(to_valid_utf8(name));
  std::string out;
  // The index has no step in the loop header because next_code_point moves it past the character
  // it decodes.
  for (size_t i = 0; i < last.size();) {
    const char32_t c = next_code_point(last, i);
    if (!is_control_char(c) && c != ':') append_utf8(out, c);
  }
  // Checked after the filtering, since dropping characters can create these names: a dot, a
  // control character and a dot become "..".
  return out == "." || out == ".." ? std::string() : out;
}

namespace {

// The stored name and media type of a picked name, and a fresh path for its copy in the (created) folder.
StoredCopy plan_copy(const fs::path& data_dir, const std::string& picked_name) {
  StoredCopy copy;
  // Nothing of a sent path reaches the stored name.
  copy.file_name = attachment_file_name(picked_name);
  if (copy.file_name.empty()) copy.file_name = "unknown";
  // The type comes from the cleaned name, so it agrees with the extension the stored file really
  // carries.
  copy.mime_type = attachment_mime_type(copy.file_name);
  std::string error;
  auto folder = data_subfolder(data_dir, "attachments", &error);
  if (!folder) throw Error(error);
  // The uuid lets the same file be attached many times without a clash, and the readable name
  // stays at the end of the path.
  copy.path = *folder / (new_uuid_v4() + "_" + copy.file_name);
  return copy;
}

// Creates the copy (never over an existing file) and fills it with `fill` (nullopt or the failure's reason);
// a failed copy leaves nothing behind.
template <typename Fill>
void write_copy(const StoredCopy& copy, Fill fill) {
  // O_EXCL makes an existing path an error instead of truncating it, and mode 0600 limits the copy
  // to the owning user.
  Fd out{::open(copy.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)};
  if (out.fd < 0) throw Error("Failed to copy file: " + os_message(errno));
  std::optional<std::string> failure = fill(out.fd);
  if (!failure && ::close(out.fd) != 0) failure = os_message(errno);
  out.fd = -1;
  if (failure) {
    ::unlink(copy.path.c_str());
    throw Error("Failed to copy file: " + *failure);
  }
}

}  // namespace

StoredCopy store_attachment_copy(const fs::path& data_dir, const std::string& source_path) {
  std::error_code ec;
  // The error_code overload turns a missing or unreadable path into false, so those cases get this
  // message rather than a filesystem exception.
  if (source_path.empty() || !fs::is_regular_file(fs::path(source_path), ec)) throw Error("Select an existing file");
  StoredCopy copy = plan_copy(data_dir, fs::path(source_path).filename().string());

  // The source is opened without blocking (a pipe swapped in would otherwise hang) and must still be a
  // regular file once open; its size is the one read then.
  Fd in{::open(source_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (in.fd < 0) throw Error("Failed to copy file: " + os_message(errno));
  struct stat info {};
  // Asks the open descriptor, not the path, so the type check and the size concern the very file
  // that copy_bytes will read.
  if (::fstat(in.fd, &info) != 0) throw Error("Failed to copy file: " + os_message(errno));
  if (!S_ISREG(info.st_mode)) throw Error("Select an existing file");
  copy.size = static_cast<int64_t>(info.st_size);
  write_copy(copy, [&](int out) { return copy_bytes(in.fd, out); });
  return copy;
}

StoredCopy store_attachment_bytes(const fs::path& data_dir, const std::string& file_name, std::string_view bytes) {
  StoredCopy copy = plan_copy(data_dir, file_name);
  copy.size = static_cast<int64_t>(bytes.size());
  write_copy(copy, [&](int out) { return write_bytes(out, bytes); });
  return copy;
}

void discard_stored_copy(const StoredCopy& copy) {
  std::error_code ec;
  fs::remove(copy.path, ec);
}

std::string record_attachment(SQLite::Database& db, const std::string& entity_type, const std::string& entity_id,
                              const StoredCopy& copy) {
  // The row's id is a new uuid, unrelated to the one in the file name; the two halves are tied
  // together by file_path alone.
  std::string id = new_uuid_v4();
  try {
    // created_at is not named in the insert, so its value is left to the table's definition.
    SQLite::Statement st(db,
                         "INSERT INTO attachments (id, entity_type, entity_id, file_name, file_path, file_size, "
                         "mime_type) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    st.bind(1, id);
    st.bind(2, entity_type);
    st.bind(3, entity_id);
    st.bind(4, copy.file_name);
    st.bind(5, to_valid_utf8(copy.path.string()));
    st.bind(6, copy.size);
    st.bind(7, copy.mime_type);
    st.exec();
  } catch (...) {
    // Without its row the file could not be listed or deleted through these functions, so it goes
    // before the database's error is passed on.
    discard_stored_copy(copy);
    throw;
  }
  return id;
}

std::vector<Attachment> list_attachments(SQLite::Database& db, const std::string& entity_type,
                                         const std::string& entity_id) {
  // Rows that share a created_at are ordered by rowid, so of two attachments stored at the same
  // time the later insert comes first.
  SQLite::Statement st(
      db,
      "SELECT id, entity_type, entity_id, file_name, file_path, file_size, mime_type, created_at "
      "FROM attachments WHERE entity_type = ?1 AND entity_id = ?2 ORDER BY created_at DESC, rowid DESC");
  st.bind(1, entity_type);
  st.bind(2, entity_id);
  std::vector<Attachment> out;
  for (;;) {
    try {
      if (!st.executeStep()) break;
    } catch (const SQLite::Exception&) {
      break;
    }
    Attachment a;
    SQLite::Column size = st.getColumn(5);
    // One column that cannot be read drops the whole row, and the loop moves on to the next one; a
    // size that is not stored as an integer counts as unreadable.
    if (!(read_text(st.getColumn(0), a.id) && read_text(st.getColumn(1), a.entity_type) &&
          read_text(st.getColumn(2), a.entity_id) && read_text(st.getColumn(3), a.file_name) &&
          read_text(st.getColumn(4), a.file_path) && size.isInteger() && read_text(st.getColumn(6), a.mime_type) &&
          read_text(st.getColumn(7), a.created_at)))
      continue;
    a.file_size = size.getInt64();
    out.push_back(std::move(a));
  }
  return out;
}

void delete_attachment(SQLite::Database& db, const fs::path& data_dir, const std::string& id) {
  std::string stored;
  // Reads the path before the DELETE, since afterwards nothing would say which file belonged to
  // the row.
  read_one_or(db, "SELECT file_path FROM attachments WHERE id = ?1", id, "Attachment not found",
              [&](SQLite::Statement& find) { return read_text(find.getColumn(0), stored); });
  SQLite::Statement remove(db, "DELETE FROM attachments WHERE id = ?1");
  remove.bind(1, id);
  remove.exec();

  // Only a file directly in the attachments folder is removed (a link there is removed, not its target): a
  // row that names any other path loses its row and nothing else.
  fs::path copy(stored);
  auto folder = canonical_folder(data_dir);
  std::error_code ec;
  // Canonicalises the parent and not the full path: resolving the last component would follow a
  // link and aim the removal at its target.
  fs::path parent = fs::canonical(copy.parent_path(), ec);
  if (!folder || ec || parent != *folder || !copy.has_filename()) return;
  std::string name = copy.filename().string();
  // These names would point back at the folder itself or at the one above it, even though the
  // parent matches.
  if (name == "." || name == "..") return;
  fs::remove(parent / name, ec);
}

fs::path openable_attachment(SQLite::Database& db, const fs::path& data_dir, const std::string& file_path) {
  SQLite::Statement find(db, "SELECT 1 FROM attachments WHERE file_path = ?1 LIMIT 1");
  find.bind(1, file_path);
  // The path must equal a stored file_path character for character; another spelling of the same
  // file is refused here.
  if (!find.executeStep()) throw Error("Failed to open file: no attachment is stored at this path");
  std::error_code ec;
  // Resolves the full path, last component included, so a link inside the folder is judged by
  // where it leads. It also fails when the copy no longer exists.
  fs::path resolved = fs::canonical(fs::path(file_path), ec);
  if (ec) throw Error("Failed to open file: " + ec.message());
  auto folder = canonical_folder(data_dir);
  if (!folder || !path_is_inside(resolved, *folder) || resolved == *folder)
    throw Error("Failed to open file: the file lies outside the attachments folder");
  if (!fs::is_regular_file(resolved, ec)) throw Error("Failed to open file: not a regular file");
  return resolved;
}

}  // namespace plixa
