#include "core/system/database_replacement.h"

#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/Statement.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <system_error>

#include "core/board/stations.h"
#include "core/chains/chain_schedules.h"
#include "core/exchange/attachments.h"
#include "core/exchange/files.h"
#include "core/platform/migrations.h"
#include "core/platform/paths.h"
#include "core/system/backup.h"
#include "core/system/own_schema.h"
#include "core/system/stored_json_bounds.h"
#include "core/util/error.h"
#include "core/util/ids.h"
#include "core/util/os_files.h"
#include "core/util/utf8.h"

namespace plixa {

namespace fs = std::filesystem;

namespace {

bool table_exists(SQLite::Database& db, const char* table) {
  SQLite::Statement st(db, "SELECT EXISTS(SELECT 1 FROM sqlite_master WHERE type='table' AND name=?1)");
  st.bind(1, table);
  st.executeStep();
  return st.getColumn(0).getInt() != 0;
}

// The tables a backup must hold once it is at the current schema, in the order they are checked.
constexpr const char* kRequiredTables[] = {"parts", "customers", "invoices", "journal_entries", "attachments"};

struct AttachmentRow {
  std::string id;
  std::string file_name;
  std::string file_path;
};

// The name a restored copy takes: the stored name's last component after any trailing separators, cleaned
// as an upload's name is; empty when there is none (an empty name, ".", "..", a name ending in "/..", or a
// bare drive such as "C:").
std::string restored_name(const std::string& file_name) {
  std::string name = file_name;
  while (!name.empty() && (name.back() == '/' || name.back() == '\\')) name.pop_back();
  name = safe_file_name(name);
  bool bare_drive =
      name.size() == 2 && name[1] == ':' && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
  return bare_drive ? std::string() : attachment_file_name(name);
}

// The bytes of one attachment: from the backup's own table, or for a backup without one from the file its
// row names, which must lie inside this installation's attachments folder.
std::string attachment_content(SQLite::Database& copy, bool carries_bytes, const AttachmentRow& row,
                               const fs::path& attachments_dir) {
  if (carries_bytes) {
    try {
      SQLite::Statement st(copy, "SELECT content FROM _backup_attachment_data WHERE id=?1");
      st.bind(1, row.id);
      if (st.executeStep() && st.getColumn(0).isBlob()) return st.getColumn(0).getString();
    } catch (const SQLite::Exception&) {
    }
    throw Error("Backup lacks content for attachment " + row.id);
  }
  std::error_code ec;
  fs::path file = fs::canonical(fs::path(row.file_path), ec);
  if (ec) throw Error("Legacy backup does not include drawing " + row.file_name + "; its original file is required");
  fs::path folder = fs::canonical(attachments_dir, ec);
  if (ec) throw Error(ec.message());
  if (!path_is_inside(file, folder))
    throw Error("Legacy attachment is outside this installation's attachment directory");
  int in = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) throw Error(os_message(errno));
  std::string bytes;
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(in);
      throw Error(os_message(err));
    }
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(in);
  return bytes;
}

void restore_attachments(RestoreStaging& staging, const fs::path& attachments_dir) {
  SQLite::Database& copy = *staging.copy.conn;
  bool carries_bytes = table_exists(copy, "_backup_attachment_data");
  std::vector<AttachmentRow> rows;
  {
    SQLite::Statement all(copy, "SELECT id,file_name,file_path FROM attachments");
    while (all.executeStep())
      rows.push_back({all.getColumn(0).getString(), all.getColumn(1).getString(), all.getColumn(2).getString()});
  }
  if (rows.empty()) return;
  std::string refusal;
  if (!data_subfolder(attachments_dir.parent_path(), attachments_dir.filename(), &refusal)) throw Error(refusal);
  SQLite::Statement point(copy, "UPDATE attachments SET file_path=?2,file_size=?3 WHERE id=?1");
  for (const AttachmentRow& row : rows) {
    std::string bytes = attachment_content(copy, carries_bytes, row, attachments_dir);
    std::string name = restored_name(row.file_name);
    if (name.empty()) throw Error("Invalid attachment filename");
    fs::path target = attachments_dir / ("restored_" + new_uuid_v4() + "_" + name);
    write_new_file(target, bytes);
    staging.files.push_back(target);
    point.reset();
    point.bind(1, row.id);
    point.bind(2, to_valid_utf8(target.string()));
    point.bind(3, static_cast<int64_t>(bytes.size()));
    point.exec();
  }
}

// Copies all of `from` into `to` in one step; `failure` when the step did not complete.
void copy_all(SQLite::Database& to, SQLite::Database& from, const char* failure) {
  SQLite::Backup pages(to, from);
  if (pages.executeStep(-1) != SQLITE_DONE) throw Error(failure);
}

// A copy whose page size differs from the live database's could never be written over it (a database in
// write-ahead mode keeps its page size), and an in-memory database cannot change its own. So the pages go
// through a private file beside the data, which a VACUUM rewrites at the live page size, and back.
void match_page_size(Database& copy, int page_size, const fs::path& scratch_dir) {
  if (page_size <= 0 || copy.conn->execAndGet("PRAGMA page_size").getInt() == page_size) return;
  fs::path scratch = scratch_dir / (".restore-" + new_uuid_v4() + ".partial");
  auto discard = [&] {
    std::error_code ec;
    for (const char* suffix : {"", "-journal"}) fs::remove(scratch.string() + suffix, ec);
  };
  try {
    {
      SQLite::Database file(scratch.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
      copy_all(file, *copy.conn, "Backup read did not complete");
      file.exec("PRAGMA journal_mode=DELETE; PRAGMA page_size=" + std::to_string(page_size) + "; VACUUM;");
      Database resized = Database::open_in_memory();
      copy_all(*resized.conn, file, "Backup read did not complete");
      copy = std::move(resized);
    }
    discard();
  } catch (...) {
    discard();
    throw;
  }
}

}  // namespace

RestoreStaging::~RestoreStaging() {
  if (!committed) {
    for (const fs::path& file : files) {
      std::error_code ec;
      fs::remove(file, ec);
    }
  }
}

std::unique_ptr<RestoreStaging> stage_restore(const std::string& src_path, const fs::path& attachments_dir,
                                              const WorkflowConfig& workflow, int page_size) {
  std::unique_ptr<SQLite::Database> source;
  try {
    source = backup::open_read_only(src_path);
    source->setBusyTimeout(5000);
    SQLite::Statement check(*source, "PRAGMA integrity_check");
    std::string first = check.executeStep() ? check.getColumn(0).getString() : "";
    if (first != "ok") throw Error("Backup integrity check failed");
  } catch (const SQLite::Exception& e) {
    throw Error(e.what());
  }

  int version = 0;
  try {
    version = current_schema_version(*source);
  } catch (const SQLite::Exception& e) {
    throw Error(e.what());
  }
  if (version < 1 || version > kSchemaVersion) throw Error("Backup is not a supported Quorvalinde database version");
  // Checked on the file itself: an object of another maker never reaches the copy, let alone the migrations.
  try {
    refuse_foreign_schema_objects(*source, version);
  } catch (const SQLite::Exception& e) {
    throw Error(e.what());
  }

  auto staging = std::make_unique<RestoreStaging>();
  try {
    staging->copy = Database::open_in_memory();
    copy_all(*staging->copy.conn, *source, "Backup read did not complete");
    source.reset();
    match_page_size(staging->copy, page_size, attachments_dir.parent_path());
    SQLite::Database& copy = *staging->copy.conn;
    // Before anything reads the rows: what the program could not read back is not brought in.
    refuse_unreadable_stored_json(copy);

    run_migrations(copy);
    for (const char* table : kRequiredTables)
      if (!table_exists(copy, table)) throw Error(std::string("Backup lacks required table ") + table);

    restore_attachments(*staging, attachments_dir);
    copy.exec("DROP TABLE IF EXISTS _backup_attachment_data;");
    {
      SQLite::Statement broken(copy, "PRAGMA foreign_key_check");
      if (broken.executeStep()) throw Error("Backup contains broken database references");
    }
    // Sign-ins belong to the database that made them: nobody stays signed in across a restore.
    copy.exec("DELETE FROM sessions");
    // The schedules' clocks start again at the restore rather than firing at once for the time the backup missed.
    restart_schedule_clocks(copy, now());
    // The stations follow this installation's configuration, as every start writes them.
    populate_stations(copy, workflow);
  } catch (const SQLite::Exception& e) {
    throw Error(e.what());
  }
  return staging;
}

Database fresh_database_keeping_users(SQLite::Database& live, const WorkflowConfig& workflow) {
  Database fresh = Database::open_in_memory();
  SQLite::Database& db = *fresh.conn;
  run_migrations(db);
  db.exec("DELETE FROM users");
  SQLite::Statement rows(live, "SELECT * FROM users");
  const int n = rows.getColumnCount();
  std::string placeholders;
  for (int i = 0; i < n; ++i) placeholders += i ? ",?" : "?";
  SQLite::Statement insert(db, "INSERT INTO users VALUES (" + placeholders + ")");
  while (rows.executeStep()) {
    insert.reset();
    insert.clearBindings();
    for (int i = 0; i < n; ++i) {
      SQLite::Column v = rows.getColumn(i);
      switch (v.getType()) {
        case SQLITE_INTEGER:
          insert.bind(i + 1, v.getInt64());
          break;
        case SQLITE_FLOAT:
          insert.bind(i + 1, v.getDouble());
          break;
        case SQLITE_TEXT:
          insert.bind(i + 1, v.getString());
          break;
        case SQLITE_BLOB:
          insert.bind(i + 1, v.getBlob(), v.getBytes());
          break;
        default:
          insert.bind(i + 1);
          break;
      }
    }
    insert.exec();
  }
  populate_stations(db, workflow);
  return fresh;
}

CopyOutcome copy_database_over(SQLite::Database& from, SQLite::Database& live) {
  SQLite::Backup write(live, from);
  int rc = write.executeStep(-1);
  return rc == SQLITE_DONE ? CopyOutcome::Done : CopyOutcome::Incomplete;
}

}  // namespace plixa
