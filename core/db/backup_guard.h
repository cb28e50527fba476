// A verified backup copy of the database taken before a destructive operation.
#pragma once
#include <SQLiteCpp/Database.h>

#include <filesystem>
#include <string>

namespace plixa {

struct DestructiveOperationGuard {
  std::filesystem::path backup_path;
  std::string created_at;  // RFC 3339

  // Writes "pre_{label}_{%Y%m%d_%H%M%S UTC}_{uuid}.db" into `backups_dir`, verifies it, logs
  // "[BACKUP] DestructiveOperationGuard created: {} for '{}'". Throws Error on any failure.
  static DestructiveOperationGuard create(SQLite::Database& db, const std::filesystem::path& backups_dir,
                                          const std::string& label);
};

// Online backup of `db` into `dest` (which must not exist yet); throws Error on failure.
void backup_database_to(SQLite::Database& db, const std::filesystem::path& dest);
// Opens `file` read-only and checks it: integrity "ok" and a schema_version table. Throws Error otherwise.
void verify_backup_file(const std::filesystem::path& file);

}  // namespace plixa
