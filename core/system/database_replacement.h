// Replacing the whole live database: with the content of a backup file (a restore), or with a fresh, empty
// database that keeps only the sign-in accounts (the business-data reset).
//
// Both build the replacement in memory first, where every check, migration and rewrite happens; the live
// database is touched only by the last step, one online copy of all pages that SQLite applies as a single
// write transaction on the live connection. That copy either completes or leaves the live content as it
// was, and other connections to the file (another window, a `call`) see the old or the new database, never
// a mix. The live connection itself stays open: its -wal and -shm files remain its own.
#pragma once
#include <SQLiteCpp/Database.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/platform/config.h"
#include "core/platform/database.h"

namespace plixa {

// What a restore has prepared before it touches the live database. Dropped before `committed` is set, it
// deletes the attachment files it wrote (a file that cannot be deleted is skipped); the copy is closed.
struct RestoreStaging {
  std::vector<std::filesystem::path> files;  // the "restored_" files, in the order written
  Database copy;
  bool committed = false;

  RestoreStaging() = default;
  RestoreStaging(const RestoreStaging&) = delete;
  RestoreStaging& operator=(const RestoreStaging&) = delete;
  ~RestoreStaging();
};

// Reads the backup file `src_path` (opened read-only, never changed), checks its integrity and schema
// version, refuses it when its schema holds an object this program does not create, copies it into memory and
// brings the copy to the current schema; checks the required tables; writes the attachments it carries into
// `attachments_dir` as "restored_{uuid}_{name}" and points their rows there; drops the attachment bytes;
// refuses broken references; then clears the copy's sign-in sessions and writes the configured stations, as a
// start would. The copy is given `page_size` (the live database's) when the file has another. Takes no lock
// and changes nothing of the live database. Throws Error with the refusal's message.
std::unique_ptr<RestoreStaging> stage_restore(const std::string& src_path, const std::filesystem::path& attachments_dir,
                                              const WorkflowConfig& workflow, int page_size);

// A fresh database at the current schema holding the `users` rows of `live` (locked by the caller) and the
// configured stations. Throws (SQLite::Exception or Error) with the failing step's message.
Database fresh_database_keeping_users(SQLite::Database& live, const WorkflowConfig& workflow);

enum class CopyOutcome { Done, Incomplete };

// Copies every page of `from` over the main database of `live` (locked by the caller) in one step. Answers
// Incomplete when the live database was busy or locked (nothing changed); throws SQLite::Exception when the
// copy cannot begin or fails (nothing changed either).
CopyOutcome copy_database_over(SQLite::Database& from, SQLite::Database& live);

}  // namespace plixa
