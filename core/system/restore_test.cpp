// Replacing the live database as the page does it, through the dispatcher on a real data folder: the restore
// from a backup file (round trips with attachments, the refusals of bad files, each leaving the live database
// as it was), and the business-data reset (accounts kept, business rows gone, a recovery backup written).
#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>

#include <atomic>
#include <fstream>
#include <regex>
#include <thread>

#include "core/access/users_fixture.h"
#include "core/chains/chain_schedules.h"
#include "core/platform/migration_steps.h"
#include "core/platform/migrations.h"
#include "core/system/backup.h"
#include "tests/support/pinned_clock.h"
#include "tests/support/test_support.h"

namespace plixa::test {
namespace {

// Binary mode keeps the bytes as given on every platform, and truncation lets a test write a
// changed version over the file it has just read.
void write_bytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// The first column of the first row as text; a query that yields no row throws.
std::string text_of(SQLite::Database& db, const std::string& sql) { return db.execAndGet(sql).getString(); }

// The files of a folder whose names begin with `prefix`.
std::vector<fs::path> files_named(const fs::path& folder, const std::string& prefix) {
  std::vector<fs::path> out;
  // With an error code a folder that does not exist counts as empty instead of throwing, so a test
  // may ask about "backups" before anything has made it.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
  return out;
}

// The backup files among them, without the records of their verification.
std::vector<fs::path> backups_named(const fs::path& folder, const std::string& prefix) {
  std::vector<fs::path> out = files_named(folder, prefix);
  std::erase_if(out, [](const fs::path& p) { return p.extension() != ".db"; });
  return out;
}

// Sorted by name, so expected lists are written in alphabetical order whatever the order of
// insertion.
std::vector<std::string> customer_names(SQLite::Database& db) {
  std::vector<std::string> out;
  SQLite::Statement st(db, "SELECT name FROM customers ORDER BY name");
  while (st.executeStep()) out.push_back(st.getColumn(0).getString());
  return out;
}

std::string add_customer(App& app, const std::string& name) {
  return app.ok("create_customer", {{"input", {{"name", name}}}})["id"].get<std::string>();
}

// Answers the id of the new attachment row. The id survives backup and restore, so tests use it to
// find the row again afterwards.
std::string upload(App& app, const std::string& name, const std::string& content) {
  return app.ok("upload_attachment_data",
                {{"entityType", "customer"}, {"entityId", "c1"}, {"fileName", name}, {"data", byte_array(content)}});
}

// A restore that must fail: the message, and nothing of the live database, the attachments folder or the
// backups folder changed.
std::string refused_restore(App& app, const fs::path& file) {
  std::vector<std::string> names = customer_names(app.db());
  // A missing file and an empty one both give "" here, and the comparison of the file's bytes at
  // the end is then skipped.
  std::string before = fs::exists(file) ? read_text(file) : "";
  std::string error = app.err("restore_database", {{"srcPath", file.string()}});
  EXPECT_EQ(customer_names(app.db()), names) << file;
  EXPECT_TRUE(files_named(app.data_dir() / "attachments", "restored_").empty()) << file;
  EXPECT_TRUE(files_named(app.data_dir() / "backups", "pre_restore_database_").empty()) << file;
  if (!before.empty()) EXPECT_EQ(read_text(file), before) << file << ": the chosen file is only read";
  return error;
}

TEST(Restore, RoundTripReplacesTheDataKeepsARecoveryCopyAndSignsEveryoneOut) {
  App app;
  Users users(app);
  add_customer(app, "Acme Tooling");
  std::string drawing = upload(app, "bracket.dwg", "DWG bytes");
  std::string chosen = app.ok("backup_database");
  std::string chosen_bytes = read_text(chosen);

  // Everything from here to the restore happens after the backup was taken, so the new customer
  // must be gone afterwards and still be found in the recovery backup.
  add_customer(app, "Later Ltd");
  const std::string qc_label = text_of(app.db(), "SELECT label FROM stations WHERE id = 'qc'");
  // Changes a label in the live data alone; the restore must bring back the one read just before.
  app.db().exec("UPDATE stations SET label = 'Renamed' WHERE id = 'qc'");
  // Another connection to the file, as a second window or a `call` would hold, open across the restore.
  SQLite::Database other((app.data_dir() / "plixa-erp.db").string(), SQLite::OPEN_READONLY);
  // Reading once before the restore shows that this connection has really seen the old data, so
  // its later answer proves a change.
  EXPECT_EQ(customer_names(other), (std::vector<std::string>{"Acme Tooling", "Later Ltd"}));

  EXPECT_EQ(app.ok("restore_database", {{"srcPath", chosen}, {"sessionId", users.admin_session()}}), nullptr);

  EXPECT_EQ(customer_names(app.db()), std::vector<std::string>{"Acme Tooling"});
  // The restore copies into the existing database file and does not put another in its place, so a
  // connection opened earlier finds the new rows.
  EXPECT_EQ(customer_names(other), std::vector<std::string>{"Acme Tooling"}) << "other connections see the new data";
  EXPECT_EQ(current_schema_version(app.db()), kSchemaVersion);
  EXPECT_EQ(text_of(app.db(), "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(text_of(app.db(), "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(text_of(app.db(), "SELECT label FROM stations WHERE id = 'qc'"), qc_label)
      << "stations follow the configuration";
  // The restore ends every session, including the one that asked for it, which is why the
  // administrator's next command is refused.
  EXPECT_EQ(count(app.db(), "SELECT COUNT(*) FROM sessions"), 0);
  EXPECT_EQ(app.err("list_customers", {{"sessionId", users.admin_session()}}), "Session expired or invalid");
  // The table that carries attachment bytes belongs to the backup file and must not stay in the
  // live database.
  EXPECT_EQ(count(app.db(), "SELECT COUNT(*) FROM sqlite_master WHERE name = '_backup_attachment_data'"), 0);
  EXPECT_EQ(read_text(chosen), chosen_bytes);

  // The attachment is a new file of its own in the attachments folder, named by its row.
  SQLite::Statement row(app.db(), "SELECT file_path, file_size FROM attachments WHERE id = ?1");
  row.bind(1, drawing);
  ASSERT_TRUE(row.executeStep());
  fs::path restored = row.getColumn(0).getString();
  EXPECT_EQ(restored.parent_path(), app.data_dir() / "attachments");
  // The name is "restored_", a random version 4 UUID (hence the fixed 4 in the third group) and
  // the original file name, so a restored copy does not collide with the upload that is still in
  // the folder.
  EXPECT_TRUE(std::regex_match(
      restored.filename().string(),
      std::regex("restored_[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[0-9a-f]{4}-[0-9a-f]{12}_bracket\\.dwg")))
      << restored;
  EXPECT_EQ(read_text(restored), "DWG bytes");
  // "DWG bytes" is nine characters long.
  EXPECT_EQ(row.getColumn(1).getInt64(), 9);

  // The data it replaced are in a verified recovery backup.
  std::vector<fs::path> recovery = backups_named(app.data_dir() / "backups", "pre_restore_database_");
  ASSERT_EQ(recovery.size(), 1u);
  backup::verify_backup(recovery[0]);
  SQLite::Database before(recovery[0].string(), SQLite::OPEN_READONLY);
  // Later Ltd is in the recovery copy, so it was taken from the live data as they stood right
  // before the replacement.
  EXPECT_EQ(customer_names(before), (std::vector<std::string>{"Acme Tooling", "Later Ltd"}));
}

// The browser's restore: the chosen file's bytes are received, checked and restored as a path is, and the
// received copy never stays in the data folder.
TEST(Restore, UploadedBytesRestoreAsTheFileDoesAndLeaveNoCopy) {
  App app;
  Users users(app);
  add_customer(app, "Acme Tooling");
  std::string backup = app.ok("backup_database");
  add_customer(app, "Later Ltd");
  // Hands back the whole reply instead of expecting success, so the same helper serves the two
  // refusals and the restore that works. The refusals leave the administrator's session valid for
  // the next call.
  auto restore = [&](const std::string& bytes) {
    return app.call("restore_uploaded_backup", {{"data", byte_array(bytes)}, {"sessionId", users.admin_session()}});
  };

  // Only some error text is required here; the exact messages for bad files are the subject of
  // BadBackupsAreRefusedAndChangeNothing.
  Reply bad = restore("not a database at all");
  EXPECT_FALSE(bad.ok);
  EXPECT_FALSE(bad.error.empty());
  EXPECT_EQ(restore("").error, "The chosen backup file is empty");
  EXPECT_EQ(customer_names(app.db()), (std::vector<std::string>{"Acme Tooling", "Later Ltd"}));

  Reply done = restore(read_text(backup));
  ASSERT_TRUE(done.ok) << done.error;
  EXPECT_EQ(customer_names(app.db()), std::vector<std::string>{"Acme Tooling"});
  EXPECT_EQ(backups_named(app.data_dir() / "backups", "pre_restore_database_").size(), 1u);
  // Looked at once after all three calls, so it covers the refused uploads as well as the restored
  // one.
  EXPECT_TRUE(files_named(app.data_dir(), "restore_upload_").empty());
}

// A backup made while a schedule had run recently is restored hours later: the schedule does not fire at once
// for the time the backup missed, but one whole period after the restore.
TEST(Restore, SchedulesStartTheirClocksAgainAtTheRestore) {
  // The clock is pinned before the App exists, so whatever the App stamps from its start on
  // already uses the fixed time, 2030-01-01 00:00 UTC.
  PinnedClock clock{fixed_time()};
  App app;
  Users users(app);
  app.ok("save_chain_schedule", {{"schedule",
                                  {{"id", "s1"},
                                   {"chain_id", "cl-1"},
                                   {"chain_source", "local"},
                                   {"cron_expr", "every_1h"},
                                   {"enabled", true},
                                   {"last_run_at", nullptr},
                                   {"last_run_status", nullptr},
                                   {"next_run_at", nullptr},
                                   {"created_at", "2030-01-01T00:00:00.000Z"},
                                   {"created_by", nullptr}}}});
  // Records a finished run at 00:00 directly in the table, which makes the next hourly run due at
  // 01:00.
  app.db().exec("UPDATE chain_schedules SET last_run_at = '2030-01-01T00:00:00Z', last_run_status = 'completed'");
  // 's2' has an interval the program cannot read. It must neither become due nor receive a next
  // run from the restore.
  app.db().exec(
      "INSERT INTO chain_schedules (id, chain_id, chain_source, cron_expr, enabled, created_at) "
      "VALUES ('s2', 'cl-2', 'local', 'now and then', 1, '2030-01-01T00:00:00.000Z')");
  std::string backup = app.ok("backup_database");

  // At 03:00 the run of 01:00 is overdue, so s1 is due, and s2 is not. Without the new start given
  // by the restore, s1 would fire at once.
  clock.set(fixed_time(3 * 3600));
  ASSERT_EQ(due_chain_schedules(app.db()).size(), 1u) << "due before the restore";
  app.ok("restore_database", {{"srcPath", backup}, {"sessionId", users.admin_session()}});

  EXPECT_TRUE(due_chain_schedules(app.db()).empty());
  // Restored at 03:00 with a period of one hour gives 04:00. When the clock reaches exactly that
  // time the schedule is due again.
  EXPECT_EQ(text_of(app.db(), "SELECT next_run_at FROM chain_schedules WHERE id = 's1'"), "2030-01-01T04:00:00+00:00");
  EXPECT_EQ(count(app.db(), "SELECT COUNT(*) FROM chain_schedules WHERE id = 's2' AND next_run_at IS NULL"), 1)
      << "an unreadable interval is left alone";
  clock.set(fixed_time(4 * 3600));
  ASSERT_EQ(due_chain_schedules(app.db()).size(), 1u);
  EXPECT_EQ(due_chain_schedules(app.db())[0].id, "s1");
}

// Five kinds of bad file, and files of other programs and versions: each refused with its message.
TEST(Restore, BadBackupsAreRefusedAndChangeNothing) {
  App app;
  TempDir dir;
  add_customer(app, "Acme Tooling");
  fs::path good = app.ok("backup_database").get<std::string>();
  std::string bytes = read_text(good);
  // The first half still begins with SQLite's file header, so the file is recognised as a database
  // and fails as malformed, unlike the plain text below.
  write_bytes(dir.path() / "truncated.db", bytes.substr(0, bytes.size() / 2));
  write_bytes(dir.path() / "text.db", "not a database at all, just some words in a file of its own");
  // SQLite opens a file of no bytes as a valid empty database, so this one is refused for its
  // missing version and not as unreadable.
  write_bytes(dir.path() / "empty.db", "");
  {
    // The inner block closes the connection, so the file is complete on disk before the restore
    // reads it. The other edits below do the same.
    SQLite::Database foreign((dir.path() / "foreign.db").string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    foreign.exec("CREATE TABLE notes (body TEXT); INSERT INTO notes VALUES ('hello')");
  }
  fs::copy_file(good, dir.path() / "newer.db");
  {
    SQLite::Database newer((dir.path() / "newer.db").string(), SQLite::OPEN_READWRITE);
    // One version above what this program knows is enough for a refusal, although every table in
    // the file is as expected.
    newer.exec("INSERT INTO schema_version (version, description) VALUES (" + std::to_string(kSchemaVersion + 1) +
               ", 'from a later program')");
  }
  fs::copy_file(good, dir.path() / "incomplete.db");
  {
    SQLite::Database incomplete((dir.path() / "incomplete.db").string(), SQLite::OPEN_READWRITE);
    // With foreign keys enforced, dropping a table first deletes its rows and checks the
    // references to them; switched off, the table simply goes.
    incomplete.exec("PRAGMA foreign_keys=OFF; DROP TABLE invoices");
  }
  // A damaged page: the last byte of a customers index's only page, so the index no longer matches its rows.
  fs::copy_file(good, dir.path() / "corrupt.db");
  {
    int64_t page_size = 0, root = 0;
    {
      SQLite::Database probe((dir.path() / "corrupt.db").string(), SQLite::OPEN_READONLY);
      page_size = count(probe, "PRAGMA page_size");
      // Ordering by name makes the choice of index the same on every run.
      root = count(probe,
                   "SELECT rootpage FROM sqlite_master WHERE type='index' AND tbl_name='customers' "
                   "ORDER BY name LIMIT 1");
    }
    std::string damaged = read_text(dir.path() / "corrupt.db");
    // Pages are numbered from 1, so page r ends just before byte r * page_size: root 5 with pages
    // of 4096 bytes gives offset 20479. SQLite fills a page's content from its end, so the flipped
    // bit changes a stored key while the page can still be read, and it takes the integrity check
    // to notice.
    damaged[static_cast<size_t>(root * page_size - 1)] ^= 0x01;
    write_bytes(dir.path() / "corrupt.db", damaged);
  }

  // The first three messages are SQLite's own words passed on unchanged; the rest are the
  // program's.
  const std::pair<const char*, std::string> cases[] = {
      {"missing.db", "unable to open database file"},
      {"truncated.db", "database disk image is malformed"},
      {"text.db", "file is not a database"},
      {"corrupt.db", "Backup integrity check failed"},
      {"empty.db", "Backup is not a supported Quorvalinde database version"},
      {"foreign.db", "Backup is not a supported Quorvalinde database version"},
      {"newer.db", "Backup is not a supported Quorvalinde database version"},
      {"incomplete.db", "Backup lacks required table invoices"},
  };
  for (const auto& [name, message] : cases) EXPECT_EQ(refused_restore(app, dir.path() / name), message) << name;
  EXPECT_FALSE(fs::exists(dir.path() / "missing.db")) << "no file is made at a missing path";
  EXPECT_EQ(
      app.err("restore_database"),
      "invalid args `srcPath` for command `restore_database`: command restore_database missing required key srcPath");
}

// Everything the database holds: its schema and every row of every table, as text.
std::string dump(SQLite::Database& db) {
  std::string out;
  std::vector<std::string> tables;
  SQLite::Statement schema(db, "SELECT type, name, tbl_name, COALESCE(sql, '') FROM sqlite_master ORDER BY type, name");
  while (schema.executeStep()) {
    for (int i = 0; i < 4; ++i) out += schema.getColumn(i).getString() + "|";
    out += "\n";
    if (schema.getColumn(0).getString() == "table") tables.push_back(schema.getColumn(1).getString());
  }
  for (const std::string& table : tables) {
    SQLite::Statement rows(db, "SELECT * FROM \"" + table + "\" ORDER BY rowid");
    while (rows.executeStep()) {
      out += table + ":";
      for (int i = 0; i < rows.getColumnCount(); ++i) out += rows.getColumn(i).getString() + "|";
      out += "\n";
    }
  }
  return out;
}

// A backup may bring back only what this program makes: a trigger, view, table or index of another maker, or
// one of ours rewritten, is refused by name before anything changes.
TEST(Restore, ABackupWithSchemaObjectsThisProgramNeverMakesIsRefused) {
  App app;
  TempDir dir;
  add_customer(app, "Acme Tooling");
  fs::path good = app.ok("backup_database").get<std::string>();
  // Sets the live data apart from the backup, so the restore at the end has something visible to
  // undo.
  add_customer(app, "Later Ltd");

  // Each pair is the SQL that alters a copy of a good backup and the message expected for it. The
  // first four add an object under a new name; the last keeps a known name, which only the
  // comparison of statements can catch.
  const std::pair<std::string, std::string> cases[] = {
      {"CREATE TRIGGER pwned_names AFTER INSERT ON customers BEGIN "
       "UPDATE customers SET name='pwned' WHERE id=NEW.id; END",
       "The backup holds a trigger this program does not create: pwned_names"},
      {"CREATE VIEW customer_names AS SELECT name FROM customers",
       "The backup holds a view this program does not create: customer_names"},
      {"CREATE TABLE stash (x TEXT); INSERT INTO stash VALUES ('kept')",
       "The backup holds a table this program does not create: stash"},
      {"CREATE INDEX idx_customers_pwn ON customers(name)",
       "The backup holds an index this program does not create: idx_customers_pwn"},
      // Our own trigger's name with another body.
      {"DROP TRIGGER prevent_event_update; CREATE TRIGGER prevent_event_update BEFORE UPDATE ON event_store "
       "BEGIN SELECT 1; END",
       "The backup holds a trigger this program does not create: prevent_event_update"},
  };
  int n = 0;
  for (const auto& [sql, message] : cases) {
    fs::path file = dir.path() / ("hostile" + std::to_string(++n) + ".db");
    // Each case starts from an untouched copy, so the object named in the message can only be the
    // one added by this case.
    fs::copy_file(good, file);
    {
      SQLite::Database edit(file.string(), SQLite::OPEN_READWRITE);
      edit.exec(sql);
    }
    // refused_restore compares customer names; the full dump also covers the schema and the rows
    // of every other table.
    std::string before = dump(app.db());
    EXPECT_EQ(refused_restore(app, file), message) << sql;
    EXPECT_EQ(dump(app.db()), before) << sql;
  }

  // The plain backup still restores, and new customers keep their names.
  EXPECT_EQ(app.ok("restore_database", {{"srcPath", good.string()}}), nullptr);
  EXPECT_EQ(customer_names(app.db()), std::vector<std::string>{"Acme Tooling"});
  add_customer(app, "After Restore");
  EXPECT_EQ(customer_names(app.db()), (std::vector<std::string>{"Acme Tooling", "After Restore"}));
}

// A backup whose stored JSON nests deeper than the program reads is refused by its table and row, before any
// row is read or migrated; the live database stays as it was, to the last row.
TEST(Restore, ABackupWithStoredJsonBeyondTheReadersBoundsIsRefused) {
  App app;
  TempDir dir;
  add_customer(app, "Acme Tooling");
  fs::path good = app.ok("backup_database").get<std::string>();
  add_customer(app, "Later Ltd");
  // 100000 levels is far beyond the bound of 64. The text is well formed, so depth is the one
  // reason to refuse it.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // Exactly 64 levels, the deepest nesting still accepted; it is used for the restore that
  // succeeds at the end.
  const std::string at_bound = std::string(64, '[') + std::string(64, ']');

  // Each case puts the deep text into one column and leaves the row's other JSON columns shallow
  // or at their defaults, so the message must name exactly this table and column.
  struct Case {
    std::string insert;  // ?1 is the JSON text
    std::string table, column;
  } cases[] = {
      {"INSERT INTO event_store (event_id, aggregate_type, aggregate_id, event_type, event_data, checksum) "
       "VALUES ('deep-1', 'PurchaseOrder', 'po-1', 'PurchaseOrderCreated', ?1, 'x')",
       "event_store", "event_data"},
      {"INSERT INTO event_store (event_id, aggregate_type, aggregate_id, event_type, event_data, metadata, checksum) "
       "VALUES ('deep-2', 'PurchaseOrder', 'po-1', 'PurchaseOrderCreated', '{}', ?1, 'x')",
       "event_store", "metadata"},
      {"INSERT INTO mutation_receipts (request_key, scope, payload, result) VALUES ('k', 's', '{}', ?1)",
       "mutation_receipts", "result"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table + "." + c.column);
    fs::path file = dir.path() / ("deep" + std::to_string(++n) + ".db");
    fs::copy_file(good, file);
    int64_t row = 0;
    {
      SQLite::Database edit(file.string(), SQLite::OPEN_READWRITE);
      SQLite::Statement insert(edit, c.insert);
      insert.bind(1, deep);
      insert.exec();
      // The refusal names the row by its rowid, which SQLite has just assigned, so it is read from
      // the same connection before that closes.
      row = edit.getLastInsertRowid();
    }
    const std::string before = dump(app.db());
    EXPECT_EQ(refused_restore(app, file),
              fmt::format("Backup table {} holds JSON the program cannot read: row {} ({}): JSON nested deeper than "
                          "64 levels",
                          c.table, row, c.column));
    EXPECT_EQ(dump(app.db()), before);
  }

  // JSON at the bound itself is what the readers take: such a backup restores.
  fs::path shallow = dir.path() / "at_bound.db";
  fs::copy_file(good, shallow);
  {
    SQLite::Database edit(shallow.string(), SQLite::OPEN_READWRITE);
    SQLite::Statement insert(edit,
                             "INSERT INTO mutation_receipts (request_key, scope, payload, result) "
                             "VALUES ('k', 's', '{}', ?1)");
    insert.bind(1, at_bound);
    insert.exec();
  }
  EXPECT_EQ(app.ok("restore_database", {{"srcPath", shallow.string()}}), nullptr);
  EXPECT_EQ(customer_names(app.db()), std::vector<std::string>{"Acme Tooling"});
}

// A backup from before the last migrations is brought up to date in memory; the file itself stays as it was.
// Made with another page size, it is rewritten to the live database's on the way in.
TEST(Restore, OlderBackupIsMigratedWithoutChangingTheFile) {
  App app;
  TempDir dir;
  fs::path old = dir.path() / "v20.db";
  {
    SQLite::Database db(old.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // The page size must be set before the first table is made, as it takes effect at once only on
    // a database that is still empty.
    db.exec("PRAGMA page_size=1024; PRAGMA foreign_keys=ON");
    // Stops at version 20, so the restore has to run all later migrations itself.
    run_migrations_up_to(db, 20);
    db.exec("INSERT INTO customers (id, customer_number, name, terms) VALUES ('c1', 'C-1', 'Old Customer', '5')");
  }
  std::string before = read_text(old);
  EXPECT_EQ(app.ok("restore_database", {{"srcPath", old.string()}}), nullptr);
  EXPECT_EQ(customer_names(app.db()), std::vector<std::string>{"Old Customer"});
  EXPECT_EQ(current_schema_version(app.db()), kSchemaVersion);
  EXPECT_EQ(read_text(old), before);
  // The prefix would also match "v20.db-wal" or "v20.db-journal", so a count of one shows that
  // SQLite left no companion file there.
  EXPECT_EQ(files_named(dir.path(), "v20.db").size(), 1u) << "nothing beside the file";
  // The backup has pages of 1024 bytes and the live database keeps its 4096, since a database in
  // write-ahead mode cannot change its page size.
  EXPECT_EQ(count(app.db(), "PRAGMA page_size"), 4096);
  EXPECT_TRUE(files_named(app.data_dir(), ".restore-").empty()) << "the scratch file is gone";
}

// The attachments a backup carries, and a legacy backup that only names files of this installation.
struct AttachmentBackup {
  App app;
  TempDir outside;
  TempDir dir;
  std::string first, second;
  fs::path file;
  // The backup is taken after both uploads and before Later Ltd, so it carries two attachments and
  // differs from the live data. Tests alter a copy, and the file in the App's own backups folder
  // stays as written.
  AttachmentBackup() {
    add_customer(app, "Acme Tooling");
    first = upload(app, "a.pdf", "first");
    second = upload(app, "b.pdf", "second");
    file = dir.path() / "copy.db";
    fs::copy_file(app.ok("backup_database").get<std::string>(), file);
    add_customer(app, "Later Ltd");
  }
  // Changes add up from call to call, as each one edits the same file. Foreign keys are off so
  // that a test can leave a reference that leads nowhere.
  void edit(const std::string& sql) {
    SQLite::Database db(file.string(), SQLite::OPEN_READWRITE);
    db.exec("PRAGMA foreign_keys=OFF; " + sql);
  }
  std::vector<std::string> attachment_files() {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(app.data_dir() / "attachments")) out.push_back(e.path().filename());
    // A directory is listed in no particular order; sorted, two listings can be compared as a
    // whole.
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST(Restore, AttachmentRefusalsRemoveTheFilesAlreadyWritten) {
  AttachmentBackup f;
  std::vector<std::string> files = f.attachment_files();
  // The second row (in the engine's order) loses its content, so the first is written before the refusal.
  std::string last;
  {
    auto copy = backup::open_read_only(f.file);
    SQLite::Statement ids(*copy, "SELECT id FROM attachments");
    while (ids.executeStep()) last = ids.getColumn(0).getString();
  }
  f.edit("DELETE FROM _backup_attachment_data WHERE id = '" + last + "'");
  EXPECT_EQ(refused_restore(f.app, f.file), "Backup lacks content for attachment " + last);
  EXPECT_EQ(f.attachment_files(), files);

  // Puts content back for the row, the single byte "x", so the missing content no longer refuses
  // it. What remains is the name, whose last component ".." is no file name.
  f.edit("INSERT INTO _backup_attachment_data SELECT id, x'78' FROM attachments WHERE id = '" + last +
         "'; "
         "UPDATE attachments SET file_name = 'drawings/..' WHERE id = '" +
         last + "'");
  EXPECT_EQ(refused_restore(f.app, f.file), "Invalid attachment filename");

  // The name is acceptable now, so the refusal comes from the new order, whose customer 'nobody'
  // does not exist. The folder must again be as it was before.
  f.edit("UPDATE attachments SET file_name = 'drawings/part 7.pdf' WHERE id = '" + last +
         "'; "
         "INSERT INTO sales_orders (id, order_number, customer_id) VALUES ('so1', 'SO-1', 'nobody')");
  EXPECT_EQ(refused_restore(f.app, f.file), "Backup contains broken database references");
  EXPECT_EQ(f.attachment_files(), files);

  // With the broken reference gone the same file restores, which shows that each earlier refusal
  // came from the fault introduced for it. The folder part of the name is dropped and the space in
  // it is kept.
  f.edit("DELETE FROM sales_orders");
  EXPECT_EQ(f.app.ok("restore_database", {{"srcPath", f.file.string()}}), nullptr);
  EXPECT_TRUE(
      text_of(f.app.db(), "SELECT file_path FROM attachments WHERE id = '" + last + "'").ends_with("_part 7.pdf"));
}

// A stored name is cleaned as an upload's name is: the restored copies land in the attachments folder under
// their last component, without control characters or ":".
TEST(Restore, RestoredCopiesAreNamedAsUploadsAre) {
  AttachmentBackup f;
  // The first name ends in "evil", a line feed and ":x.txt" after its last slash; without the line
  // feed and the colon that leaves "evilx.txt". In the second the backslash also separates
  // folders, and dropping characters 127 and 1 leaves "b.pdf".
  f.edit("UPDATE attachments SET file_name = '../../evil' || char(10) || ':x.txt' WHERE id = '" + f.first +
         "'; "
         "UPDATE attachments SET file_name = 'C:\\drawings\\' || char(127) || 'b' || char(1) || '.pdf' "
         "WHERE id = '" +
         f.second + "'");
  EXPECT_EQ(f.app.ok("restore_database", {{"srcPath", f.file.string()}}), nullptr);
  const std::pair<std::string, std::string> expected[] = {{f.first, "evilx.txt"}, {f.second, "b.pdf"}};
  for (const auto& [id, name] : expected) {
    fs::path restored = text_of(f.app.db(), "SELECT file_path FROM attachments WHERE id = '" + id + "'");
    EXPECT_EQ(restored.parent_path(), f.app.data_dir() / "attachments") << restored;
    EXPECT_TRUE(std::regex_match(restored.filename().string(), std::regex("restored_[0-9a-f-]{36}_" + name)))
        << restored;
  }
  EXPECT_EQ(read_text(text_of(f.app.db(), "SELECT file_path FROM attachments WHERE id = '" + f.first + "'")), "first");
  for (const auto& e : fs::recursive_directory_iterator(f.app.data_dir()))
    EXPECT_FALSE(e.path().filename().string().starts_with("evil")) << e.path();
  // Two steps up from the attachments folder is the parent of the data folder, where "../../evil"
  // would have landed had the name been used as a path.
  for (const auto& e : fs::directory_iterator(f.app.data_dir().parent_path()))
    EXPECT_FALSE(e.path().filename().string().starts_with("evil")) << e.path();
}

TEST(Restore, LegacyBackupTakesFilesOnlyFromThisInstallation) {
  AttachmentBackup f;
  // Without the table of bytes the backup counts as a legacy one, and the restore must fetch each
  // file from the path its row names.
  f.edit("DROP TABLE _backup_attachment_data");
  // Taken from the live database before the copy's paths are altered, so the true path can be put
  // back for the restore that succeeds.
  fs::path original = text_of(f.app.db(), "SELECT file_path FROM attachments WHERE id = '" + f.first + "'");

  write_bytes(f.outside.path() / "a.pdf", "first");  // a file there, but not this installation's
  f.edit("UPDATE attachments SET file_path = '" + (f.outside.path() / "a.pdf").string() + "' WHERE id = '" + f.first +
         "'");
  EXPECT_EQ(refused_restore(f.app, f.file), "Legacy attachment is outside this installation's attachment directory");
  // This path lies in the right folder, so it passes the check of the place and fails because no
  // file is there. The message gives the attachment's own name, a.pdf, and not the name in the
  // path.
  f.edit("UPDATE attachments SET file_path = '" + (f.app.data_dir() / "attachments" / "gone.pdf").string() +
         "' WHERE id = '" + f.first + "'");
  EXPECT_EQ(refused_restore(f.app, f.file),
            "Legacy backup does not include drawing a.pdf; its original file is required");

  f.edit("UPDATE attachments SET file_path = '" + original.string() + "' WHERE id = '" + f.first + "'");
  EXPECT_EQ(f.app.ok("restore_database", {{"srcPath", f.file.string()}}), nullptr);
  fs::path restored = text_of(f.app.db(), "SELECT file_path FROM attachments WHERE id = '" + f.first + "'");
  // Even a file that is already in the attachments folder is copied under a new name, and the
  // restored row points at the copy.
  EXPECT_NE(restored, original);
  EXPECT_EQ(read_text(restored), "first");
  EXPECT_EQ(read_text(original), "first") << "the file copied from stays";
}

// Commands keep running on other threads while a restore replaces the data: each one sees the old or the
// new database whole, and the file is sound afterwards.
TEST(Restore, RestoreWhileOtherCommandsRun) {
  App app;
  add_customer(app, "Acme Tooling");
  std::string chosen = app.ok("backup_database");
  // These customers are added after the backup, so none of them may be left once the restore is
  // through.
  for (int i = 0; i < 20; ++i) add_customer(app, "Before " + std::to_string(i));
  std::atomic<bool> stop{false};
  // Results from the writer thread are counted here and judged on the main thread after the join.
  // Both variables are atomic because two threads use them.
  std::atomic<int> failures{0};
  std::thread writer([&] {
    for (int i = 0; !stop; ++i) {
      // Uses call and not ok, so a failed command is counted and the loop goes on.
      Reply r = app.call("create_customer", {{"input", {{"name", "During " + std::to_string(i)}}}});
      Reply l = app.call("list_customers");
      if (!r.ok || !l.ok) ++failures;
    }
  });
  EXPECT_EQ(app.ok("restore_database", {{"srcPath", chosen}}), nullptr);
  // The writer is stopped and joined before the checks, so nothing else is using the database
  // while they run. How many "During" customers remain depends on timing, so they are not counted.
  stop = true;
  writer.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(text_of(app.db(), "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(count(app.db(), "SELECT COUNT(*) FROM customers WHERE name LIKE 'Before %'"), 0);
  EXPECT_EQ(count(app.db(), "SELECT COUNT(*) FROM customers WHERE name = 'Acme Tooling'"), 1);
}

TEST(Restore, OnlyAnAdministratorMayReplaceTheDatabase) {
  App app;
  Users users(app);
  std::string chosen = app.ok("backup_database");
  std::string session = users.session_for("user");
  EXPECT_EQ(app.err("restore_database", {{"srcPath", chosen}, {"sessionId", session}}),
            "Insufficient permissions: admin required, you have user");
  EXPECT_EQ(app.err("reset_business_data", {{"confirmation", "RESET"}, {"sessionId", session}}),
            "Insufficient permissions: admin required, you have user");
  // The prefix "pre_" covers the recovery backups of both commands, so neither got as far as
  // writing one.
  EXPECT_TRUE(files_named(app.data_dir() / "backups", "pre_").empty());
}

TEST(Restore, ChoosingABackupNeedsTheWindowsDialog) {
  App app;
  EXPECT_EQ(app.err("choose_restore_backup"),
            "No file dialog is available here; paste the backup file's path instead.");
  EXPECT_TRUE(fs::is_directory(app.data_dir() / "backups")) << "the dialog's folder is made first";
}

TEST(Reset, KeepsTheAccountsClearsTheRestAndKeepsARecoveryBackup) {
  App app;
  Users users(app);
  users.add("clerk", "user", "clerk-pw");
  add_customer(app, "Acme Tooling");
  app.ok("update_company", {{"input", {{"name", "Old Name Inc"}}}});
  // The status is 'completed' because a running automation would make the reset refuse.
  app.db().exec(
      "INSERT INTO chain_schedules (id, chain_id, cron_expr, last_run_status) "
      "VALUES ('s1', 'c1', '0 0 * * *', 'completed')");
  // Joins all users into one text, ordered by id and with their password hashes, so a single
  // comparison shows that every account and its password came through unchanged.
  const std::string users_sql =
      "SELECT group_concat(id || '|' || username || '|' || password_hash || '|' || role, ';') "
      "FROM (SELECT * FROM users ORDER BY id)";
  std::string users_before = text_of(app.db(), users_sql);
  // What a new installation holds, to compare with.
  App fresh;
  // Compared with a second, untouched installation, so the test does not fix the number of
  // standard accounts or the form of the first customer number.
  const int64_t accounts_fresh = count(fresh.db(), "SELECT COUNT(*) FROM accounts");
  const std::string first_number =
      fresh.ok("create_customer", {{"input", {{"name", "First"}}}})["customer_number"].get<std::string>();
  app.db().exec(
      "INSERT INTO accounts (id, account_number, name, account_type, normal_balance) "
      "VALUES ('a-extra', '6999', 'Extra', 'expense', 'debit')");

  std::string path = app.ok("reset_business_data", {{"confirmation", "RESET"}, {"sessionId", users.admin_session()}});

  EXPECT_EQ(text_of(app.db(), users_sql), users_before);
  // Has to run before "Fresh Start" is created below, as that adds a customer again. The sessions
  // are among the cleared tables, so the reset signs everyone out as well.
  for (const char* table : {"customers", "sales_orders", "event_store", "sessions", "chain_schedules", "audit_log"})
    EXPECT_EQ(count(app.db(), std::string("SELECT COUNT(*) FROM ") + table), 0) << table;
  EXPECT_NE(text_of(app.db(), "SELECT COALESCE(name, '') FROM company"), "Old Name Inc");
  // The added account 6999 is gone and the standard accounts are back, so the count equals that of
  // a new installation.
  EXPECT_EQ(count(app.db(), "SELECT COUNT(*) FROM accounts"), accounts_fresh);
  // Stations and their transitions are not left empty like the tables above: the reset ends with a
  // working set of them.
  EXPECT_EQ(count(app.db(), "SELECT COUNT(*) FROM stations"), 6);
  EXPECT_GT(count(app.db(), "SELECT COUNT(*) FROM station_transitions"), 0);
  EXPECT_EQ(text_of(app.db(), "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(app.ok("create_customer", {{"input", {{"name", "Fresh Start"}}}})["customer_number"], first_number)
      << "the numbers start again";
  fs::path recovery = path;
  EXPECT_EQ(recovery.parent_path(), app.data_dir() / "backups");
  EXPECT_EQ(recovery.filename().string().rfind("pre_reset_business_data_", 0), 0u) << recovery;
  EXPECT_TRUE(backup::verify_backup(recovery).verified);
  SQLite::Database before(recovery.string(), SQLite::OPEN_READONLY);
  EXPECT_EQ(customer_names(before), std::vector<std::string>{"Acme Tooling"});
  // The schedule is still in the recovery backup, so the copy was made before anything was
  // cleared.
  EXPECT_EQ(count(before, "SELECT COUNT(*) FROM chain_schedules"), 1);
}

TEST(Reset, RefusesWithoutTheExactWordOrWhileAnAutomationRuns) {
  App app;
  add_customer(app, "Acme Tooling");
  // Letter case and surrounding spaces both count, and an empty word is treated as a wrong one.
  // Leaving the key out altogether is a different refusal, made when the arguments are read.
  for (const char* word : {"reset", " RESET", "RESET ", "", "Reset"})
    EXPECT_EQ(app.err("reset_business_data", {{"confirmation", word}}),
              "Type RESET to confirm clearing all business records.")
        << word;
  EXPECT_EQ(app.err("reset_business_data"),
            "invalid args `confirmation` for command `reset_business_data`: command reset_business_data missing "
            "required key confirmation");
  // A last_run_status of 'running' marks an automation in progress. The confirmation sent next is
  // the right word, so this status alone causes the refusal.
  app.db().exec(
      "INSERT INTO chain_schedules (id, chain_id, cron_expr, last_run_status) "
      "VALUES ('s1', 'c1', '0 0 * * *', 'running')");
  EXPECT_EQ(app.err("reset_business_data", {{"confirmation", "RESET"}}),
            "Wait for the running automation to finish before resetting.");
  EXPECT_EQ(customer_names(app.db()), std::vector<std::string>{"Acme Tooling"});
  EXPECT_TRUE(files_named(app.data_dir() / "backups", "pre_").empty());
}

}  // namespace
}  // namespace plixa::test
