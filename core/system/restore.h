// The restore of the live database from a backup file, step by step: the checks and the staging of the
// backup's content (migrations, attachment files) with the live database unlocked, then, under the database
// lock, the verified recovery backup of the live database and the copy of the staged content over it. The
// business-data reset shares the recovery backup. The pieces each step uses are in database_replacement.h.
#pragma once
#include <SQLiteCpp/Database.h>

#include <filesystem>
#include <functional>
#include <string>

#include "core/platform/config.h"

namespace plixa {

// Runs `step` on the live database's connection while holding the database lock; throws Error with the
// caller's own text when the lock cannot be had.
using UnderDatabaseLock = std::function<void(const std::function<void(SQLite::Database&)>& step)>;

// The verified recovery copy of the live database `live` (locked by the caller), kept in the "backups" folder
// of `data_dir`; answers its path. A failure is Error(`refusal` followed by the failure's text).
std::string take_recovery_backup(SQLite::Database& live, const std::filesystem::path& data_dir,
                                 const std::string& label, const char* refusal);

// Replaces the live database of the data folder `data_dir` with the content of the backup file `src_path`
// (see stage_restore for the checks), leaving the replaced content in a recovery backup. Everything slow runs
// before the live database is locked, and a refusal there changes nothing; the copy itself either completes
// or changes nothing. Throws Error with the refusal's message.
void restore_database(const std::string& src_path, const std::filesystem::path& data_dir,
                      const WorkflowConfig& workflow, const UnderDatabaseLock& under_lock);

}  // namespace plixa
