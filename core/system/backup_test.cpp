// Backups as the page and start-up meet them: the six backup commands on a real data folder, the backup file
// (one self-contained file with the attachment files inside), its verification, which never changes the file,
// the folder listings and the rotation of the scheduled automatic backups, and the guard before a destructive
// step.
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <atomic>
#include <fstream>
#include <map>
#include <regex>
#include <thread>

#include "core/platform/migrations.h"
#include "core/system/backup.h"
#include "core/util/clock.h"
#include "tests/support/test_support.h"

namespace plixa::test {
namespace {

// Lists the direct entries only, subfolders included, so "auto" counts as one name in the backups
// folder. Directory order is unspecified, hence the sort: callers compare the result with literal
// lists. Through the error code a folder that cannot be opened gives an empty list instead of an
// exception.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// Read anew from disk at each call, so a caller sees what was logged up to that moment.
std::string log_of(const App& app) { return read_text(app.data_dir() / "logs" / "quorvalinde_rCURRENT.log"); }

// A file's name must match the pattern; answers the name.
std::string name_matching(const std::string& path, const char* pattern) {
  // regex_match has to consume the whole name, so the patterns need no anchors. A mismatch fails
  // the test but does not stop it, and the name is still returned.
  std::string name = fs::path(path).filename().string();
  EXPECT_TRUE(std::regex_match(name, std::regex(pattern))) << name;
  return name;
}

// The fraction is absent or has exactly three, six or nine digits, the forms that
// format_rfc3339_utc is held to in the last test. The offset is spelled +00:00, not Z.
const char* kRfc3339Text = R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{3}|\.\d{6}|\.\d{9})?\+00:00)";

TEST(Backups, ManualBackupIsVerifiedOneSelfContainedFileAndListedVerifiedUntilItChanges) {
  App app;
  app.ok("create_customer", {{"input", {{"name", "Acme Tooling"}}}});
  Json made = app.ok("create_backup");
  std::vector<std::string> keys;
  for (auto it = made.begin(); it != made.end(); ++it) keys.push_back(it.key());
  // Compares the order of the keys as well as their names. The exact list also shows that
  // "skipped_attachments" is left out of the answer when no attachment was skipped.
  EXPECT_EQ(keys, (std::vector<std::string>{"path", "size_bytes", "created_at", "event_count", "verified"}));
  EXPECT_EQ(made["verified"], true);
  EXPECT_TRUE(made["event_count"].is_number_integer());
  EXPECT_TRUE(std::regex_match(made["created_at"].get<std::string>(), std::regex(kRfc3339Text))) << made["created_at"];
  fs::path file = made["path"].get<std::string>();
  EXPECT_EQ(file.parent_path(), app.data_dir() / "backups");
  std::string name = name_matching(file, R"(manual_\d{8}_\d{6}\.db)");
  EXPECT_EQ(made["size_bytes"], fs::file_size(file));

  // No journal, -wal, -shm or ".partial" beside it, only the record of its verification, and the copy holds
  // the rows in rollback mode.
  const std::vector<std::string> beside{name, name + ".verified"};
  EXPECT_EQ(names_in(app.data_dir() / "backups"), beside);
  {
    // The inner block closes this connection before the folder is listed again, so the second
    // listing shows that opening and reading the backup left nothing beside it.
    SQLite::Database copy(file.string(), SQLite::OPEN_READONLY);
    EXPECT_EQ(copy.execAndGet("PRAGMA journal_mode").getString(), "delete");
    EXPECT_EQ(copy.execAndGet("SELECT name FROM customers").getString(), "Acme Tooling");
    EXPECT_EQ(count(copy, "SELECT MAX(version) FROM schema_version"), kSchemaVersion);
  }
  EXPECT_EQ(names_in(app.data_dir() / "backups"), beside);

  // A plain listing opens no file and vouches for none; asked for the recorded checks, it names the backup just
  // made verified, with its count.
  Json plain = app.ok("get_backup_status");
  // ASSERT rather than EXPECT, because the lines after it index the first element.
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0]["verified"], false);
  EXPECT_EQ(plain[0]["event_count"], nullptr);
  Json listed = app.ok("get_backup_status", {{"withChecks", true}});
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]["path"], made["path"]);
  EXPECT_EQ(listed[0]["event_count"], made["event_count"]);
  EXPECT_EQ(listed[0]["verified"], true);
  EXPECT_TRUE(std::regex_match(listed[0]["created_at"].get<std::string>(), std::regex(kRfc3339Text)));
  EXPECT_NE(log_of(app).find("[BACKUP] Manual backup created and verified correlation="), std::string::npos);
  EXPECT_NE(log_of(app).find("[BACKUP] Verified backup: " + file.string()), std::string::npos);

  // A copy nobody checked, and the backup once it has changed, are unverified.
  fs::copy_file(file, app.data_dir() / "backups" / "copied.db");
  // The copy was taken before this line, so it is byte for byte the verified backup and is
  // unverified only for want of a record of its own. The original keeps its record but is now
  // seven bytes longer, so the record no longer speaks for it.
  std::ofstream(file, std::ios::app) << "changed";
  for (const Json& b : app.ok("get_backup_status", {{"withChecks", true}})) {
    EXPECT_EQ(b["verified"], false) << b["path"];
    EXPECT_EQ(b["event_count"], nullptr) << b["path"];
  }
}

// What a verification found outlives the program: another process lists the backup verified with its count. A
// file written anew under the name, or a record that is not one, makes it unverified; restoring a backup keeps
// every file's own verdict and adds the verified recovery backup.
TEST(Backups, AVerifiedBackupListsVerifiedInALaterRunUntilItIsAnotherFile) {
  // The folder is owned here and not by an App, so it outlives each App opened on it and can be
  // handed to the separate process.
  TempDir dir;
  Json made;
  {
    App app(dir.path());
    app.ok("create_customer", {{"input", {{"name", "Acme Tooling"}}}});
    made = app.ok("create_backup");
  }
  // Starts the program as a new process for each listing, so a verdict can only come from what is
  // on disk, not from memory. The answer is keyed by file name, which frees the checks from the
  // order of the listing.
  auto listed_by_another_run = [&]() {
    ProcessResult r = run_binary({"call", "get_backup_status", R"({"withChecks":true})"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    std::map<std::string, Json> out;
    for (const Json& b : parse_json(r.out)) out[fs::path(b["path"].get<std::string>()).filename()] = b;
    return out;
  };
  const fs::path file = made["path"].get<std::string>();
  const std::string name = file.filename();
  auto listed = listed_by_another_run();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[name]["verified"], true);
  EXPECT_EQ(listed[name]["event_count"], made["event_count"]);

  {
    App app(dir.path());
    // Two files must be listed afterwards: the backup restored from and the recovery backup that
    // the restore made. Both have to be verified, so the restore may not cost the source its
    // record.
    EXPECT_EQ(app.ok("restore_database", {{"srcPath", file.string()}}), nullptr);
    auto after = app.ok("get_backup_status", {{"withChecks", true}});
    ASSERT_EQ(after.size(), 2u);
    for (const Json& b : after) EXPECT_EQ(b["verified"], true) << b["path"];
  }

  // The record decides: one that is not a record makes the file unverified, until it is back.
  const fs::path record = dir.path() / "backups" / (name + ".verified");
  // Kept word for word so that it can be put back below. The backup itself is not touched in
  // between, which leaves the record as the sole cause of the change in verdict.
  const std::string kept = read_text(record);
  write_text(record, "not a record");
  listed = listed_by_another_run();
  EXPECT_EQ(listed[name]["verified"], false);
  EXPECT_EQ(listed[name]["event_count"], nullptr);
  write_text(record, kept);
  EXPECT_EQ(listed_by_another_run()[name]["verified"], true);

  // The same bytes written anew under the name are another file as far as anyone can tell.
  write_text(file, read_text(file));
  // The content and size are unchanged and the genuine record is back in place, so neither of
  // those may be enough for a verified listing. The file's text was read in full before the write
  // began, since arguments are evaluated before the call.
  EXPECT_EQ(listed_by_another_run()[name]["verified"], false);
}

TEST(Backups, NamesStampsAndWhichFolderEachCommandWrites) {
  App app;
  EXPECT_EQ(app.ok("get_data_dir"), app.data_dir().string());
  EXPECT_EQ(app.ok("list_auto_backups"), Json::array());
  EXPECT_FALSE(fs::exists(app.data_dir() / "backups" / "auto")) << "listing creates no folder";
  EXPECT_EQ(app.ok("get_backup_status"), Json::array());
  // Unlike the automatic listing above, this one must leave its folder in place even when there is
  // nothing to list.
  EXPECT_TRUE(fs::is_directory(app.data_dir() / "backups"));
  EXPECT_NE(log_of(app).find("[IPC] Found 0 backups correlation="), std::string::npos);

  std::string first = app.ok("backup_database");
  std::string second = app.ok("backup_database");
  EXPECT_NE(first, second) << "the stamp carries nanoseconds";
  name_matching(first, R"(quorvalinde_backup_\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d_\d{9}\.db)");
  // The space and the slash each become an underscore, giving "auto_pre_action_1_" before the
  // stamp. With the empty label below, the separators on either side of it meet, hence the double
  // underscore in "auto__". An empty label is accepted; only a missing one is refused.
  std::string autob = app.ok("backup_auto", {{"label", "pre action/1"}});
  EXPECT_EQ(fs::path(autob).parent_path(), app.data_dir() / "backups" / "auto");
  name_matching(autob, R"(auto_pre_action_1_\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d_\d{9}\.db)");
  name_matching(app.ok("backup_auto", {{"label", ""}}), R"(auto__\d{4}-.*\.db)");
  EXPECT_EQ(app.err("backup_auto"),
            "invalid args `label` for command `backup_auto`: command backup_auto missing required key label");

  // The top folder lists its own files only, not the automatic ones.
  std::vector<std::string> listed;
  // Both sides are sorted before they are compared, because this check is about which files are
  // listed, not in what order.
  for (const Json& b : app.ok("get_backup_status")) listed.push_back(b["path"]);
  std::sort(listed.begin(), listed.end());
  std::vector<std::string> want{first, second};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(listed, want);
  EXPECT_EQ(app.ok("list_auto_backups").size(), 2u);

  // Whole-second names: a second manual backup in the same second is refused, the first left as it was.
  set_clock_for_tests(now());
  Json made = app.ok("create_backup");
  std::string before = read_text(made["path"].get<std::string>());
  EXPECT_EQ(app.err("create_backup"), "Backup failed: Backup destination already exists; choose a new name");
  set_clock_for_tests(std::nullopt);
  EXPECT_EQ(read_text(made["path"].get<std::string>()), before);
  // Three backups, the manual one's ".verified" record and "auto".
  EXPECT_EQ(names_in(app.data_dir() / "backups").size(), 5u);
}

// Writers on another connection keep going while backups are taken: every copy is a consistent snapshot.
TEST(Backups, BackupUnderConcurrentWritesIsConsistent) {
  App app;
  // Each transaction adds +n to one table and -n to the other, so at any commit the row counts
  // agree and the amounts sum to zero. A copy torn inside the third transaction would hold debits
  // 1, 2, 3 and credits -1, -2: three rows against two, and a sum of 3.
  app.db().exec(
      "CREATE TABLE t_debit (n INTEGER PRIMARY KEY, amount INTEGER); "
      "CREATE TABLE t_credit (n INTEGER PRIMARY KEY, amount INTEGER)");
  // Shared between the two threads, hence atomic: the main thread sets stop, and the writer counts
  // its commits in written.
  std::atomic<bool> stop{false};
  std::atomic<int> written{0};
  std::thread writer([&] {
    // A connection of its own, as SQLite locks between connections. The 5000 ms busy timeout makes
    // it wait while a backup holds a lock; an exception leaving the thread function would end the
    // whole process.
    SQLite::Database other((app.data_dir() / "plixa-erp.db").string(), SQLite::OPEN_READWRITE, 5000);
    // The flag is looked at only between transactions, so the last one is always completed or
    // rolled back, never left open.
    for (int i = 1; !stop; ++i) {
      SQLite::Transaction tx(other);
      SQLite::Statement d(other, "INSERT INTO t_debit (n, amount) VALUES (?1, ?1)");
      d.bind(1, i);
      d.exec();
      SQLite::Statement c(other, "INSERT INTO t_credit (n, amount) VALUES (?1, -?1)");
      c.bind(1, i);
      c.exec();
      tx.commit();
      // Counted after the commit, so the main thread never counts rows that a backup could not yet
      // see.
      ++written;
    }
  });
  std::vector<std::string> copies;
  while (copies.size() < 6) {
    // Spaces the backups out so that new rows land between them: the first waits for 20 commits,
    // the second for 40, the sixth for 120.
    if (written < static_cast<int>(copies.size() + 1) * 20) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      continue;
    }
    copies.push_back(app.ok("backup_database"));
  }
  // Must come before the join, which would otherwise wait forever on the endless loop. The copies
  // are examined only once the writer has finished.
  stop = true;
  writer.join();
  int64_t last = 0;
  for (const auto& path : copies) {
    SQLite::Database copy(path, SQLite::OPEN_READONLY);
    EXPECT_EQ(copy.execAndGet("PRAGMA integrity_check").getString(), "ok");
    int64_t debits = count(copy, "SELECT COUNT(*) FROM t_debit");
    EXPECT_EQ(debits, count(copy, "SELECT COUNT(*) FROM t_credit")) << path;
    EXPECT_EQ(count(copy,
                    "SELECT COALESCE(SUM(amount), 0) FROM (SELECT amount FROM t_debit UNION ALL "
                    "SELECT amount FROM t_credit)"),
              0)
        << path;
    // The copies are visited in the order they were taken, so a later one may never hold fewer
    // rows than the one before. The check after the loop rules out that all of them were empty,
    // which would satisfy every comparison here.
    EXPECT_GE(debits, last);
    last = debits;
  }
  EXPECT_GT(last, 0);
}

// Uploads go through the command, as the page's do, and give back the new attachment's id, which
// the tests use to find its row in the live database and in a backup.
struct AttachmentsFixture {
  App app;
  std::string upload(const std::string& name, const std::string& content) {
    return app.ok("upload_attachment_data",
                  {{"entityType", "customer"}, {"entityId", "c1"}, {"fileName", name}, {"data", byte_array(content)}});
  }
  // The path comes from the live row, so a test can tamper with the very file a backup would read.
  // The id must have a row: the result of the step is not looked at before the column is read.
  fs::path stored(const std::string& id) {
    SQLite::Statement st(app.db(), "SELECT file_path FROM attachments WHERE id = ?1");
    st.bind(1, id);
    st.executeStep();
    return st.getColumn(0).getString();
  }
};

std::map<std::string, std::pair<std::string, int64_t>> attachment_data(const std::string& backup_file) {
  SQLite::Database copy(backup_file, SQLite::OPEN_READONLY);
  std::map<std::string, std::pair<std::string, int64_t>> out;
  SQLite::Statement st(copy,
                       "SELECT a.id, d.content, a.file_size FROM attachments a "
                       "LEFT JOIN _backup_attachment_data d ON d.id = a.id");
  while (st.executeStep())
    out[st.getColumn(0).getString()] = {st.getColumn(1).isNull() ? "<none>" : st.getColumn(1).getString(),
                                        st.getColumn(2).getInt64()};
  return out;
}

TEST(Backups, AttachmentFilesTravelInsideAndAMissingOneIsReportedNotFatal) {
  AttachmentsFixture f;
  std::string drawing = f.upload("drawing.pdf", "%PDF drawing");
  std::string empty = f.upload("empty.txt", "");
  std::string lost = f.upload("lost.txt", "gone soon");
  // Makes the live row wrong on purpose. "%PDF drawing" is 12 bytes, so a backup that merely
  // copied the row would say 999, and one that corrected the live row as well would fail the later
  // check on it.
  f.app.db().exec("UPDATE attachments SET file_size = 999 WHERE id = '" + drawing + "'");
  // Only the file goes; its row stays, so the backup still meets the attachment and has to account
  // for it.
  fs::remove(f.stored(lost));

  Json made = f.app.ok("create_backup");
  ASSERT_TRUE(made.contains("skipped_attachments")) << made;
  ASSERT_EQ(made["skipped_attachments"].size(), 1u);
  EXPECT_EQ(made["skipped_attachments"][0]["id"], lost);
  EXPECT_EQ(made["skipped_attachments"][0]["error"], "No such file or directory");
  // A skipped attachment does not cost the backup its verified state; the gap is told only through
  // the list and the log.
  EXPECT_EQ(made["verified"], true);

  auto data = attachment_data(made["path"]);
  EXPECT_EQ(data[drawing], std::make_pair(std::string("%PDF drawing"), int64_t{12})) << "the real size, not 999";
  EXPECT_EQ(data[empty], std::make_pair(std::string(""), int64_t{0}));
  EXPECT_EQ(data[lost].first, "<none>");
  EXPECT_EQ(count(f.app.db(), "SELECT file_size FROM attachments WHERE id = '" + drawing + "'"), 999)
      << "the live database is only read";
  EXPECT_NE(log_of(f.app).find("[BACKUP] Cannot back up attachment " + lost + ": "), std::string::npos);

  // The automatic backup of the prompt goes through as well.
  std::string autob = f.app.ok("backup_auto", {{"label", "pre_action"}});
  // The lost file is still missing at this point. The command answers with a bare path and no list
  // of skipped files, so the outcome is read from the copy itself.
  EXPECT_EQ(attachment_data(autob)[drawing].first, "%PDF drawing");
}

// A row may name any path; a backup reads only files that lie inside the attachments folder once links are
// followed, and names the others in its answer.
TEST(Backups, OnlyFilesInsideTheAttachmentsFolderAreRead) {
  AttachmentsFixture f;
  std::string kept = f.upload("kept.pdf", "inside");
  std::string elsewhere = f.upload("elsewhere.txt", "x");
  std::string linked = f.upload("linked.txt", "y");
  std::string climbing = f.upload("climbing.txt", "z");
  TempDir outside;
  fs::path secret = outside.path() / "secret.txt";
  write_text(secret, "private bytes");
  fs::path folder = f.app.data_dir() / "attachments";
  fs::create_symlink(secret, folder / "link.txt");
  // Three ways out of the folder: a plain path elsewhere, a link that lies inside but points
  // outside, and a path that begins with the folder and climbs out through "..", here to the live
  // database. Comparing path text alone would let the last two through; they show only once the
  // path is resolved.
  const std::pair<std::string, std::string> rows[] = {
      {elsewhere, secret.string()},
      {linked, (folder / "link.txt").string()},
      {climbing, (folder / ".." / "plixa-erp.db").string()},
  };
  for (const auto& [id, path] : rows) {
    // Written straight into the table, since the upload command takes a file name and not a path.
    // The numbered parameters are bound by number, so ?1 is the id although it stands last in the
    // statement.
    SQLite::Statement point(f.app.db(), "UPDATE attachments SET file_path = ?2 WHERE id = ?1");
    point.bind(1, id);
    point.bind(2, path);
    point.exec();
  }

  Json made = f.app.ok("create_backup");
  std::map<std::string, std::string> skipped;
  for (const auto& s : made["skipped_attachments"]) skipped[s["id"]] = s["error"];
  // The whole map is compared, so it also shows that the untouched attachment was not skipped.
  // Keying by id leaves the order of the answer open.
  EXPECT_EQ(skipped, (std::map<std::string, std::string>{{elsewhere, "The file lies outside the attachments folder"},
                                                         {linked, "The file lies outside the attachments folder"},
                                                         {climbing, "The file lies outside the attachments folder"}}))
      << made;
  EXPECT_EQ(made["verified"], true);
  auto data = attachment_data(made["path"]);
  EXPECT_EQ(data[kept].first, "inside");
  for (const auto& [id, path] : rows) EXPECT_EQ(data[id].first, "<none>") << path;
  EXPECT_EQ(attachment_data(f.app.ok("backup_database"))[elsewhere].first, "<none>");
}

// A database without an attachments table gives a backup without the data table; leftovers of a data table
// in the live database are cleared in the copy.
TEST(Backups, AttachmentDataTableOnlyWhereThereAreAttachments) {
  TempDir dir;
  SQLite::Database live((dir.path() / "live.db").string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  // A bare database without the program's schema, in write-ahead mode like the live one, so
  // create_backup cannot count on any table being there.
  live.exec("PRAGMA journal_mode=WAL; CREATE TABLE t(x); INSERT INTO t VALUES (1)");
  backup::create_backup(live, dir.path() / "plain.db", dir.path() / "attachments");
  live.exec(
      "CREATE TABLE attachments (id TEXT, file_path TEXT, file_size INTEGER); "
      "CREATE TABLE _backup_attachment_data(id TEXT PRIMARY KEY, content BLOB NOT NULL); "
      "INSERT INTO _backup_attachment_data VALUES ('stale', x'00')");
  // The folder "sub" does not exist yet, so create_backup has to make it. The attachments table
  // exists but is empty, so the copy must have the data table with no rows: the stale one may not
  // travel along.
  backup::create_backup(live, dir.path() / "sub" / "with.db", dir.path() / "attachments");
  SQLite::Database plain((dir.path() / "plain.db").string(), SQLite::OPEN_READONLY);
  EXPECT_EQ(count(plain, "SELECT COUNT(*) FROM sqlite_master WHERE name = '_backup_attachment_data'"), 0);
  SQLite::Database with((dir.path() / "sub" / "with.db").string(), SQLite::OPEN_READONLY);
  EXPECT_EQ(count(with, "SELECT COUNT(*) FROM _backup_attachment_data"), 0);
  // No ".verified" record either: create_backup called directly writes the database file alone.
  // The read-only connection is still open here and has added nothing.
  EXPECT_EQ(names_in(dir.path() / "sub"), std::vector<std::string>{"with.db"});
}

TEST(Backups, VerificationRefusesBrokenFilesAndNeverChangesOne) {
  App app;
  fs::path good = app.ok("backup_database").get<std::string>();
  TempDir dir;
  fs::path truncated = dir.path() / "truncated.db";
  std::string bytes = read_text(good);
  // Half the bytes leave the header intact, so SQLite takes the file for a database and only then
  // finds pages missing. The text file fails earlier, on the header itself, hence the two
  // different messages below.
  write_text(truncated, bytes.substr(0, bytes.size() / 2));
  write_text(dir.path() / "empty.db", "");
  write_text(dir.path() / "text.db", "not a database at all, just some words in a file of its own");
  {
    SQLite::Database plain((dir.path() / "plain.db").string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    plain.exec("CREATE TABLE t(x)");
  }
  // A database file in write-ahead mode, as the live one is.
  fs::copy_file(app.data_dir() / "plixa-erp.db", dir.path() / "wal.db");

  struct Case {
    fs::path file;
    std::string error;  // empty: verified
  };
  const Case cases[] = {
      {dir.path() / "missing.db", "Backup file not found: " + (dir.path() / "missing.db").string()},
      {dir.path() / "empty.db", "Backup file is empty"},
      {dir.path() / "text.db", "file is not a database"},
      {truncated, "database disk image is malformed"},
      {dir.path() / "plain.db", ""},
      {dir.path() / "wal.db", ""},
  };
  for (const auto& c : cases) {
    // Taken before the call, to compare afterwards whatever the outcome. For the missing file the
    // folder is listed all the same and the content stands as empty.
    std::vector<std::string> folder_before = names_in(c.file.parent_path());
    std::string before = fs::exists(c.file) ? read_text(c.file) : "";
    try {
      // Both outcomes are held against the same field: a normal return demands an empty expected
      // error, an exception demands its exact text. So a broken file that passes and a good one
      // that is refused both fail.
      BackupInfo info = backup::verify_backup(c.file);
      EXPECT_EQ(c.error, "") << c.file;
      EXPECT_TRUE(info.verified);
      // This file has no event_store table, and that must count as zero events, not as a failure
      // or an absent count.
      if (c.file.filename() == "plain.db") {
        EXPECT_EQ(info.event_count, std::optional<int64_t>(0));
      }
    } catch (const Error& e) {
      EXPECT_EQ(e.what(), c.error) << c.file;
    }
    // Matters most for wal.db: an ordinary open of a file in write-ahead mode can create -wal and
    // -shm files beside it.
    EXPECT_EQ(names_in(c.file.parent_path()), folder_before) << c.file << ": nothing made or removed beside it";
    if (fs::exists(c.file)) {
      EXPECT_EQ(read_text(c.file), before) << c.file;
    }
  }
  // Nothing is done in the app between the backup and this count, so the live number is the right
  // one to compare with.
  EXPECT_EQ(backup::verify_backup(good).event_count, count(app.db(), "SELECT COUNT(*) FROM event_store"));
}

TEST(Backups, ListingsShowOnlyDbFilesNewestFirst) {
  App app;
  fs::path folder = app.data_dir() / "backups";
  fs::create_directories(folder / "auto");
  auto at = [](int minutes) { return fs::file_time_type::clock::now() - std::chrono::minutes(minutes); };
  // The second value is the age in minutes. By name a.db comes before z.db, but z.db is 20 minutes
  // newer, so an alphabetical listing would fail. The others must be left out although they are
  // newer: the match is case-sensitive, and ".db" has nothing before the dot.
  for (const auto& [name, age] : std::vector<std::pair<std::string, int>>{
           {"a.db", 30}, {"b.DB", 1}, {"c.partial", 1}, {"notes.txt", 1}, {".db", 1}, {"z.db", 10}}) {
    write_text(folder / name, "x");
    // Set after the write, which would otherwise stamp the file with the current time.
    fs::last_write_time(folder / name, at(age));
  }
  Json listed = app.ok("get_backup_status");
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0]["path"], (folder / "z.db").string());
  EXPECT_EQ(listed[1]["path"], (folder / "a.db").string());
  // The files hold the single byte "x" and are no databases, yet they are listed with their size:
  // the plain listing goes by name and file data alone.
  EXPECT_EQ(listed[1]["size_bytes"], 1);
}

// The rotation keeps the 24 newest scheduled backups; backups taken before an action (a restore among them)
// and other files are never deleted by it.
TEST(Backups, RotationPrunesOnlyScheduledBackups) {
  App app;
  fs::path folder = app.data_dir() / "backups" / "auto";
  fs::create_directories(folder);
  auto file = [&](const std::string& name, int minutes_ago) {
    write_text(folder / name, "x");
    fs::last_write_time(folder / name, fs::file_time_type::clock::now() - std::chrono::minutes(minutes_ago));
  };
  // Ages run from 100 to 125 minutes. The backup made below is the 27th scheduled one, so keeping
  // 24 removes the three oldest: 25, 24 and 23. The pre-action files are older than all of these
  // and would be the first to go if age alone decided.
  for (int i = 0; i < 26; ++i) file(fmt::format("auto_scheduled_{:02}.db", i), 100 + i);  // 00 newest
  for (int i = 0; i < 3; ++i) file(fmt::format("auto_pre_action_{}.db", i), 1000 + i);    // older still
  file("notes.txt", 5000);
  write_text(folder / "auto_scheduled_25.db.verified", "{}");  // goes with its backup

  std::string newest = app.ok("backup_auto", {{"label", "scheduled"}});
  std::vector<std::string> left = names_in(folder);
  // 24 scheduled, three pre-action and notes.txt. The exact total also shows that the record of
  // backup 25 went with it, and that the new automatic backup wrote no record.
  EXPECT_EQ(left.size(), 24u + 3u + 1u);
  for (const char* gone : {"auto_scheduled_23.db", "auto_scheduled_24.db", "auto_scheduled_25.db"})
    EXPECT_EQ(std::count(left.begin(), left.end(), gone), 0) << gone;
  // Number 22 is the oldest scheduled backup that may stay, right next to the newest one removed,
  // so a limit that is off by one shows up here or in the loop above.
  for (const char* kept : {"auto_scheduled_22.db", "auto_pre_action_2.db", "notes.txt"})
    EXPECT_EQ(std::count(left.begin(), left.end(), kept), 1) << kept;
  EXPECT_NE(log_of(app).find("[BACKUP] Pruned old backup: " + (folder / "auto_scheduled_25.db").string()),
            std::string::npos);

  Json paths = app.ok("list_auto_backups");
  // The 24 scheduled and three pre-action backups, without notes.txt. The order is newest first:
  // the one just made leads, and the pre-action file of 1002 minutes ago comes last.
  ASSERT_EQ(paths.size(), 27u);
  EXPECT_EQ(paths[0], newest);
  EXPECT_EQ(paths[26], (folder / "auto_pre_action_2.db").string());

  // A pre-action backup never starts a rotation of its own kind.
  app.ok("backup_auto", {{"label", "pre_action"}});
  // One more than before, so nothing was removed, neither of its own kind nor of the scheduled
  // ones.
  EXPECT_EQ(app.ok("list_auto_backups").size(), 28u);
}

TEST(Backups, LabelsAreMadeSafeForFileNames) {
  // Unsafe characters are replaced one for one, so two dots and a backslash become three
  // underscores, while the hyphen stays. Letters and digits outside ASCII are kept; a byte that is
  // not valid UTF-8 becomes an underscore. The last label is split into two literals because the
  // hex escape would otherwise swallow the "b" as a further digit.
  const std::pair<const char*, const char*> cases[] = {
      {"reset_business_data", "reset_business_data"},
      {"import 2026/03", "import_2026_03"},
      {"", ""},
      {"..\\up-one", "___up-one"},
      {"Rücklage ٣", "Rücklage_٣"},
      {"a\xff"
       "b",
       "a_b"},
  };
  for (const auto& [label, want] : cases) EXPECT_EQ(backup::sanitize_label(label), want) << label;
  // A second barrier behind the cleaning of labels: a name that would lead out of the folder is
  // refused with an error, not cleaned, and a bare ".." counts even without a separator.
  EXPECT_THROW(backup::file_in_folder("/tmp/x", "../escape.db"), Error);
  EXPECT_THROW(backup::file_in_folder("/tmp/x", ".."), Error);
}

TEST(Backups, GuardWritesAVerifiedUniqueCopy) {
  App app;
  // With the clock pinned, both guards get the same label and the same second, so only the
  // 36-character identifier at the end of the name can keep them apart.
  set_clock_for_tests(now());
  auto one = DestructiveOperationGuard::create(app.db(), app.data_dir() / "backups", "import 2026/03");
  auto two = DestructiveOperationGuard::create(app.db(), app.data_dir() / "backups", "import 2026/03");
  set_clock_for_tests(std::nullopt);
  EXPECT_NE(one.backup_path, two.backup_path);
  std::string name = name_matching(one.backup_path, R"(pre_import_2026_03_\d{8}_\d{6}_[0-9a-f-]{36}\.db)");
  EXPECT_TRUE(std::regex_match(one.created_at, std::regex(kRfc3339Text)));
  // The log line carries the cleaned file name together with the label as it was given, slash and
  // space included.
  EXPECT_NE(log_of(app).find("[BACKUP] DestructiveOperationGuard created: " + name + " for 'import 2026/03'"),
            std::string::npos);
  EXPECT_EQ(app.ok("get_backup_status").size(), 2u);
}

TEST(Backups, TimesAreWrittenWithTheShortestExactFraction) {
  // A base on a whole second, so that the offset added in each case is the entire fraction.
  const TimePoint base =
      std::chrono::sys_days{std::chrono::year{2026} / 12 / 14} + std::chrono::hours(10) + std::chrono::minutes(15);
  // The fraction grows in steps of three digits, to the shortest that loses nothing: 500 ms gives
  // .500 and not .5, 123456 µs needs six digits, and a single nanosecond needs all nine. A whole
  // second has no fraction and no dot.
  const std::pair<std::chrono::nanoseconds, const char*> cases[] = {
      {std::chrono::nanoseconds(0), "2026-12-14T10:15:00+00:00"},
      {std::chrono::milliseconds(500), "2026-12-14T10:15:00.500+00:00"},
      {std::chrono::microseconds(123456), "2026-12-14T10:15:00.123456+00:00"},
      {std::chrono::nanoseconds(1), "2026-12-14T10:15:00.000000001+00:00"},
  };
  for (const auto& [offset, want] : cases) EXPECT_EQ(backup::format_rfc3339_utc(base + offset), want);
}

}  // namespace
}  // namespace plixa::test
