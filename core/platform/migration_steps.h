// The numbered migrations behind run_migrations, for the runner and its tests only.
#pragma once
#include <SQLiteCpp/Database.h>

namespace plixa {

// One migration: its SQL and its version row. The runner wraps each call in one savepoint.
void migrate_v1(SQLite::Database& db);
void migrate_v2(SQLite::Database& db);
void migrate_v3(SQLite::Database& db);
void migrate_v4(SQLite::Database& db);
void migrate_v5(SQLite::Database& db);
void migrate_v6(SQLite::Database& db);
void migrate_v7(SQLite::Database& db);
void migrate_v8(SQLite::Database& db);
void migrate_v9(SQLite::Database& db);
void migrate_v10(SQLite::Database& db);
void migrate_v11(SQLite::Database& db);
void migrate_v12(SQLite::Database& db);
void migrate_v13(SQLite::Database& db);
void migrate_v14(SQLite::Database& db);
void migrate_v15(SQLite::Database& db);
void migrate_v16(SQLite::Database& db);
void migrate_v17(SQLite::Database& db);
void migrate_v18(SQLite::Database& db);
void migrate_v19(SQLite::Database& db);
void migrate_v20(SQLite::Database& db);
void migrate_v21(SQLite::Database& db);
void migrate_v22(SQLite::Database& db);
void migrate_v23(SQLite::Database& db);
void migrate_v24(SQLite::Database& db);
void migrate_v25(SQLite::Database& db);
void migrate_v26(SQLite::Database& db);
void migrate_v27(SQLite::Database& db);
void migrate_v28(SQLite::Database& db);
void migrate_v30(SQLite::Database& db);
void migrate_v31(SQLite::Database& db);
void migrate_v32(SQLite::Database& db);
void migrate_v33(SQLite::Database& db);
void migrate_v34(SQLite::Database& db);
void migrate_v35(SQLite::Database& db);
void migrate_v36(SQLite::Database& db);
void migrate_v37(SQLite::Database& db);
void migrate_v38(SQLite::Database& db);
void migrate_v39(SQLite::Database& db);
void migrate_v40(SQLite::Database& db);
void migrate_v41(SQLite::Database& db);
void migrate_v42(SQLite::Database& db);

// Runs the migrations after the current version up to and including `target` (tests build older
// databases with it). run_migrations is this with the current schema version.
void run_migrations_up_to(SQLite::Database& db, int target);

// The trigger that keeps stored events from being changed; migration 2 lifts it for its back-fill.
extern const char* const kPreventEventUpdateTrigger;

}  // namespace plixa
