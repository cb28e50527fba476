// Saving the files the page makes and opening saved files, folders and "mailto:" links. No test starts a
// desktop program: the launch call is replaced, or PATH points at a stand-in opener.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <set>
#include <thread>

#include "app/opener.h"
#include "core/exchange/files.h"
#include "tests/support/test_support.h"

namespace plixa::test {

namespace {

// One call to the launcher, with the arguments as the code under test passed them, so a test can
// compare the whole command line and not just the program's name.
struct Launch {
  std::vector<std::string> argv;
};
// These three lists are globals because `recording_launcher` is a free function with no object to
// keep them in. They outlive a test, so the `Files` constructor empties them before each one.
std::vector<Launch> g_launches;
std::vector<std::optional<std::string>> g_answers;  // one per launch, in order; started once they run out
std::vector<int> g_exits;  // how the started programs end, in order; they are left running once these run out

// Stands in for the real launch. The call is recorded first, so even a launch that is answered
// with an error counts in `g_launches`. An answer with text means the program could not start. In
// that case no exit status is used up, since a program that never started cannot end.
std::optional<std::string> recording_launcher(const std::vector<std::string>& argv, ExitFn on_exit) {
  g_launches.push_back({argv});
  std::optional<std::string> answer;
  if (!g_answers.empty()) {
    answer = g_answers.front();
    g_answers.erase(g_answers.begin());
  }
  if (!answer && !g_exits.empty()) {
    int status = g_exits.front();
    // The status is removed before the callback runs, because the callback may launch another
    // program and so enter this function again. With `g_exits = {4}`, the first launch ends with 4
    // and the nested one finds the list empty, so it counts as still running. Left in place, the 4
    // would be handed to the nested launch too.
    g_exits.erase(g_exits.begin());
    if (on_exit) on_exit(status);
  }
  return answer;
}

// Waits until a stand-in program has written `p` (it runs on its own; nothing waits for it).
bool appears(const fs::path& p) {
  // At most 500 waits of 20 ms, so about ten seconds before giving up; it returns as soon as the
  // file is there. The check after the loop also covers a file that turns up during the last wait.
  for (int i = 0; i < 500 && !fs::exists(p); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return fs::exists(p);
}

// Sets an environment variable for the length of a scope, or removes it when the value is nullopt,
// and puts the earlier state back at the end. Two guards on the same name may overlap: they unwind
// in reverse order, so the outer one restores last.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    // The old value is copied into a string, because the pointer from `getenv` may no longer hold
    // it after `setenv` changes the variable.
    if (const char* o = std::getenv(name)) old_ = o;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Only the pointer is kept and the destructor uses it again, so the name must outlive the guard.
  // A string literal does.
  const char* name_;
  std::optional<std::string> old_;
};

// Caps the size of files this process may write, so a write fails part-way.
class FileSizeLimit {
 public:
  // Going over the limit raises SIGXFSZ, which by default ends the process. It is ignored before
  // the limit is set, so the write returns an error instead. Only the soft limit is lowered, which
  // lets the destructor raise it again without special rights. The limit covers every file the
  // process writes, the database included, so keep the scope down to the call under test.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lim = old_;
    lim.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lim);
  }
  // The limit goes back before the signal handler. The other way round, a write in between could
  // still hit the cap with the default action in force and end the test program.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_{};
  void (*old_handler_)(int) = nullptr;
};

// Writes the script and sets its mode to exactly 0744, replacing whatever mode the new file had.
// The owner's execute bit is what makes it runnable from PATH, and also what `open_file` must
// refuse on a document.
void make_executable(const fs::path& p, const std::string& script) {
  write_text(p, script);
  fs::permissions(p, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
}

// The names directly in `dir`, without descending. A set makes the comparison independent of the
// order in which the directory lists them, and a stray temporary file shows up as an extra name. A
// missing folder throws.
std::set<std::string> entries(const fs::path& dir) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

// Each test gets a fresh program, the recording launcher and no PDF folder, so saved files land in
// the data folder unless the test sets `pdf_dir`. The destructor takes the recorder out again, as
// the launcher setting is shared by the whole process.
class Files : public ::testing::Test {
 protected:
  Files() {
    g_launches.clear();
    g_answers.clear();
    g_exits.clear();
    set_launcher_for_tests(recording_launcher);
    app_.state().pdf_dir.reset();
  }
  ~Files() override { set_launcher_for_tests(nullptr); }

  // Saves through the command, not the C++ function, so argument parsing and the command's own
  // error texts are tested as well. A null `kind` leaves the argument out altogether.
  Reply save(const std::string& content, const std::string& filename, const Json& kind = nullptr) {
    Json args{{"data", byte_array(content)}, {"filename", filename}};
    if (!kind.is_null()) args["kind"] = kind;
    return app_.call("save_export_file", args);
  }
  // Canonical, because that is the form in which `open_file` passes paths on. Paths returned by a
  // save are compared with the plain `app_.data_dir()` instead.
  fs::path data() const { return fs::canonical(app_.data_dir()); }
  fs::path data(const std::string& rel) const { return data() / rel; }
  // Only a path; nothing here creates it. The first save of a PDF has to make the whole chain of
  // folders.
  fs::path pdf_root() { return other_.path() / "Documents" / "Quorvalinde" / "com.quorvalinde.app" / "PDFs"; }

  App app_;
  TempDir other_;  // a place outside both folders
};

}  // namespace

// The refused names fail at different points: "dir/" has an empty last component, "()" has nothing
// left once its brackets are dropped, ".hidden.pdf" begins with a dot, and "nel\xC2\x85.pdf" holds
// U+0085, a control character that takes two bytes in UTF-8.
TEST_F(Files, SaveKeepsTheLastComponentOfTheNameAndRefusesHostileNames) {
  const char* refused[] = {"",
                           "   ",
                           ".",
                           "..",
                           "../..",
                           "dir/",
                           "a/..",
                           ".hidden.pdf",
                           "()",
                           "a\nb.pdf",
                           "a\x01.pdf",
                           "tab\there.pdf",
                           "del\x7f.pdf",
                           "nel\xC2\x85.pdf"};
  // Taken before the refused saves, so the comparison after them also notices a folder that was
  // created before the name was turned down.
  auto before = entries(app_.data_dir());
  for (const char* name : refused) {
    Reply r = save("x", name);
    EXPECT_FALSE(r.ok) << name;
    EXPECT_EQ(r.error, "Invalid filename") << name;
  }
  EXPECT_EQ(entries(app_.data_dir()), before);

  struct Case {
    const char* sent;
    const char* saved;  // under the data folder
  };
  // Both kinds of slash separate components, so "a/b\c.csv" becomes "c.csv". Characters outside
  // the allowed set are dropped, not replaced: "report;rm -rf ~.txt" loses ";" and "~" and keeps
  // its spaces, giving "reportrm -rf .txt". The folder is then chosen from the name, since no kind
  // is sent.
  const Case accepted[] = {
      {"INV-1001 (copy).pdf", "invoices/INV-1001 copy.pdf"},
      {"a/b\\c.csv", "misc/c.csv"},
      {"../x.pdf", "misc/x.pdf"},
      {"..\\..\\Windows\\evil.txt", "misc/evil.txt"},
      {"/etc/passwd", "misc/passwd"},
      {"  padded name.txt  ", "misc/padded name.txt"},
      {"report;rm -rf ~.txt", "misc/reportrm -rf .txt"},
      {"Übersicht año 北京 ٣.txt", "misc/Übersicht año 北京 ٣.txt"},
  };
  for (const auto& c : accepted) {
    // The sent name doubles as the content, so reading the file back shows that it came from this
    // very case.
    Reply r = save(c.sent, c.sent);
    ASSERT_TRUE(r.ok) << c.sent << ": " << r.error;
    EXPECT_EQ(r.value, (app_.data_dir() / c.saved).string()) << c.sent;
    EXPECT_EQ(read_text(app_.data_dir() / c.saved), c.sent) << c.sent;
  }
}

TEST_F(Files, TheKindOrElseTheFileNameChoosesTheFolder) {
  struct Case {
    Json kind;
    const char* name;
    bool pdf_dir;
    bool in_pdf_dir;
    const char* folder;
  };
  // Two choices are checked in each row: the sub-folder, and which root it lies under. A
  // configured PDF folder takes the PDFs only, so "c.csv" stays in the data folder even with
  // `pdf_dir` set, and without one the invoice goes to "invoices" in the data folder.
  const Case cases[] = {
      {"invoice_pdf", "INV-1.pdf", true, true, "invoices"},
      {"invoice_pdf", "INV-1.pdf", false, false, "invoices"},
      {"customer_export", "c.csv", true, false, "customers"},
      {"packing_slip_pdf", "SO-1-packing-slip.pdf", true, true, "packing_slips"},
      {"Invoice_PDF", "so-1001.pdf", true, true, "sales_orders"},  // exact names only; the file name decides
      {"nonsense", "notes.txt", true, false, "misc"},
      {nullptr, "WO-7-traveler.pdf", true, true, "work_orders"},
      {nullptr, "customers_2024.csv", false, false, "customers"},
  };
  for (const auto& c : cases) {
    if (c.pdf_dir)
      app_.state().pdf_dir = pdf_root();
    else
      app_.state().pdf_dir.reset();
    fs::path expected = (c.in_pdf_dir ? pdf_root() : app_.data_dir()) / c.folder / c.name;
    Reply r = save("content", c.name, c.kind);
    ASSERT_TRUE(r.ok) << c.name << ": " << r.error;
    EXPECT_EQ(r.value, expected.string()) << c.name << " " << dump_json(c.kind);
    EXPECT_EQ(read_text(expected), "content");
  }
}

TEST_F(Files, SavingAgainReplacesTheFileAndAFailedWriteKeepsTheEarlierOne) {
  ASSERT_TRUE(save("first", "notes.txt").ok);
  ASSERT_TRUE(save("second", "notes.txt").ok);
  EXPECT_EQ(read_text(app_.data_dir() / "misc" / "notes.txt"), "second");

  {
    // 10000 bytes against a cap of 4096, so the write fails after it has begun. The earlier text
    // must survive, and the folder must hold nothing but "notes.txt", which shows that the
    // temporary file was removed too.
    FileSizeLimit limit(4096);
    Reply r = save(std::string(10000, 'x'), "notes.txt");
    EXPECT_EQ(r.error, "Failed to write export file");
  }
  EXPECT_EQ(read_text(app_.data_dir() / "misc" / "notes.txt"), "second");
  EXPECT_EQ(entries(app_.data_dir() / "misc"), std::set<std::string>{"notes.txt"});

  // The CSV exports write the same way.
  app_.db().exec("INSERT INTO customers (id, customer_number, name) VALUES ('c1', 'C-1', 'Small')");
  Json path = app_.ok("export_customers_csv");
  std::string earlier = read_text(path.get<std::string>());
  // Makes the name 5000 characters long, so the CSV alone passes the 4096-byte cap. The update has
  // to come before the limit, which would apply to the database's own files as well.
  app_.db().exec("UPDATE customers SET name = printf('%.5000c', 'y')");
  {
    FileSizeLimit limit(4096);
    // This command passes on the system's text for the error, whereas `save_export_file` above
    // answers with a fixed message.
    EXPECT_EQ(app_.err("export_customers_csv"), "File too large");
  }
  EXPECT_EQ(read_text(path.get<std::string>()), earlier);
  EXPECT_EQ(entries(app_.data_dir() / "customers").size(), 1u);
}

TEST_F(Files, SaveRefusesALinkLeadingOutOfTheFolder) {
  write_text(other_.path() / "victim.txt", "keep me");
  fs::create_directories(app_.data_dir() / "misc");
  // The name "link.txt" is harmless in itself, so cleaning it changes nothing. The refusal has to
  // come from where the existing entry leads.
  fs::create_symlink(other_.path() / "victim.txt", app_.data_dir() / "misc" / "link.txt");
  EXPECT_EQ(save("overwritten", "link.txt").error, "Invalid export path");
  EXPECT_EQ(read_text(other_.path() / "victim.txt"), "keep me");
}

TEST_F(Files, SaveReportsFoldersItCannotMakeAndBytesOutOfRange) {
  write_text(other_.path() / "pdfs-file", "in the way");
  // The root is a regular file, so creating "invoices" below it fails with the system's "Not a
  // directory", which the command puts after its own words.
  app_.state().pdf_dir = other_.path() / "pdfs-file";
  EXPECT_EQ(save("x", "INV-1.pdf", "invoice_pdf").error, "Cannot create the PDF export folder: Not a directory");

  // 256 is one more than a byte can hold. It is refused while the arguments are read, not cut down
  // to 0.
  Reply r = app_.call("save_export_file", {{"data", {1, 256}}, {"filename", "a.txt"}});
  EXPECT_EQ(r.error, "invalid args `data` for command `save_export_file`: invalid value: integer `256`, expected u8");
}

TEST_F(Files, SaveNeverWritesIntoTheBackupsFolder) {
  fs::create_directories(app_.data_dir() / "backups" / "auto");
  write_text(app_.data_dir() / "backups" / "pre_restore_1.db", "guard backup");
  fs::create_directories(app_.data_dir() / "misc");
  fs::create_directory_symlink(app_.data_dir() / "backups", app_.data_dir() / "misc" / "shortcut");
  const char* kRefused = "Backups are written by the backup commands only";
  struct Case {
    const char* name;
    Json kind;
  } cases[] = {
      {"pre_restore_1.db", "backup"},
      {"hourly.db", "backup_auto"},
      {"my-BACKUP-copy.db", nullptr},  // a backup's name decides its folder
  };
  // The first name already exists as a backup, so an accepted save would overwrite it; the second
  // would add a file. The third has no kind and is recognised by its name, whatever the case of
  // the letters. The checks below confirm that the folder's content is unchanged.
  for (const auto& c : cases) EXPECT_EQ(save("abc", c.name, c.kind).error, kRefused) << c.name;
  EXPECT_EQ(read_text(app_.data_dir() / "backups" / "pre_restore_1.db"), "guard backup");
  EXPECT_EQ(entries(app_.data_dir() / "backups"), (std::set<std::string>{"auto", "pre_restore_1.db"}));
  EXPECT_TRUE(save("abc", "notes.db").ok);  // other names stay where they were
}

TEST_F(Files, ASubFolderThatLinksOutOfTheDataFolderIsNotWrittenThrough) {
  // Each of these is a link to a folder elsewhere before the program starts; nothing it writes may land there.
  TempDir fresh;
  fs::path dir = fresh.path() / "data";
  fs::create_directories(dir);
  // The links have to be in place before `App` is constructed, so that its start-up meets them
  // instead of making real folders.
  for (const char* sub : {"misc", "attachments", "backups", "logs"})
    fs::create_directory_symlink(other_.path(), dir / sub);
  App app(dir);
  const std::string kLinked = "is a link leading outside " + dir.string() + "; nothing is written there";

  Reply saved = app.call("save_export_file", {{"data", byte_array("abc")}, {"filename", "notes.txt"}});
  EXPECT_NE(saved.error.find("The folder " + (dir / "misc").string() + " " + kLinked), std::string::npos)
      << saved.error;
  std::string upload =
      app.err("upload_attachment_data",
              {{"entityType", "customer"}, {"entityId", "c1"}, {"fileName", "pick.pdf"}, {"data", byte_array("%PDF")}});
  EXPECT_NE(upload.find(kLinked), std::string::npos) << upload;
  app.ok("list_customers", Json::object());  // logged, but not into the linked folder
  EXPECT_TRUE(fs::is_empty(other_.path()));
}

TEST_F(Files, WhatTheProgramCreatesIsItsUsersAlone) {
  TempDir fresh;
  fs::path dir = fresh.path() / "data";
  {
    // The program stays open in this block while the modes are read, because SQLite normally
    // deletes the WAL when the last connection closes.
    App app(dir);
    app.db().exec("CREATE TABLE IF NOT EXISTS mode_probe (x)");  // a write, so the WAL is there
    ASSERT_TRUE(app.call("save_export_file", {{"data", byte_array("a,b")}, {"filename", "c.csv"}}).ok);
    ASSERT_TRUE(app.call("upload_attachment_data", {{"entityType", "customer"},
                                                    {"entityId", "c1"},
                                                    {"fileName", "private.txt"},
                                                    {"data", byte_array("secret")}})
                    .ok);
    // The mask keeps the set-id and sticky bits along with the usual nine, so an unexpected
    // special bit also fails the comparison.
    auto mode = [](const fs::path& p) { return fs::status(p).permissions() & fs::perms::all; };
    const fs::perms kFolder = fs::perms::owner_all, kFile = fs::perms::owner_read | fs::perms::owner_write;
    for (const char* sub : {"", "misc", "attachments", "logs", "backups"}) {
      // A folder that has not been created is passed over, but the files listed below must exist:
      // a missing one does not yield the expected mode.
      if (fs::exists(dir / sub)) {
        EXPECT_EQ(mode(dir / sub), kFolder) << sub;
      }
    }
    for (const char* file : {"plixa-erp.db", "plixa-erp.db-wal", "misc/c.csv", "logs/quorvalinde_rCURRENT.log"})
      EXPECT_EQ(mode(dir / file), kFile) << file;
    for (const auto& e : fs::directory_iterator(dir / "attachments")) EXPECT_EQ(mode(e.path()), kFile);
  }
}

TEST_F(Files, OpenHandsFilesAndFoldersInsideTheFoldersToTheDesktop) {
  ASSERT_TRUE(save("%PDF", "INV-1.pdf").ok);
  ASSERT_TRUE(save("a,b", "customers_1.csv").ok);
  // Set only after the first two saves, so those lie in the data folder and the quote in the PDF
  // folder. That way both roots are covered, and the quote's upper-case ending checks that the
  // case of an extension does not matter.
  app_.state().pdf_dir = pdf_root();
  ASSERT_TRUE(save("%PDF", "Q-1.PDF", "quote_pdf").ok);

  const std::string sent[] = {
      (app_.data_dir() / "invoices" / ".." / "invoices" / "INV-1.pdf").string(),  // not canonical
      app_.data_dir().string(),
      (app_.data_dir() / "invoices").string(),
      (app_.data_dir() / "customers" / "customers_1.csv").string(),
      (pdf_root() / "quotes" / "Q-1.PDF").string(),
  };
  // Matches `sent` index by index. The first entry goes in with ".." and must come out resolved,
  // so what is launched is the path that was checked.
  const fs::path opened[] = {data("invoices/INV-1.pdf"), data(), data("invoices"), data("customers/customers_1.csv"),
                             fs::canonical(pdf_root() / "quotes" / "Q-1.PDF")};
  for (size_t i = 0; i < std::size(sent); ++i) EXPECT_EQ(app_.ok("open_file", {{"path", sent[i]}}), nullptr);
  // Stops the test if a launch is missing, since the loop below would otherwise read past the end
  // of `g_launches`.
  ASSERT_EQ(g_launches.size(), std::size(sent));
  for (size_t i = 0; i < std::size(sent); ++i)
    EXPECT_EQ(g_launches[i].argv, (std::vector<std::string>{"xdg-open", opened[i].string()})) << sent[i];
}

TEST_F(Files, OpenRefusesPathsOutsideTheFoldersAndLaunchesNothing) {
  write_text(other_.path() / "downloads" / "statement.pdf", "elsewhere");
  fs::create_symlink(other_.path() / "downloads" / "statement.pdf", app_.data_dir() / "innocent.pdf");
  fs::create_symlink(other_.path() / "downloads", app_.data_dir() / "downloads-link");
  const std::string outside = (other_.path() / "downloads" / "statement.pdf").string();
  const std::string missing = (app_.data_dir() / "invoices" / "gone.pdf").string();
  const char* kOutside = "Cannot open files outside the application data directory";
  const char* kMissing = "The saved file could not be found. Generate it again before opening.";
  const char* kNoRoot = "Application data directory is unavailable";

  // Whether a PDF folder is configured, and if so whether it is on disk: `Absent` is not
  // configured, `NotMade` is configured without a folder behind it.
  enum Pdf { Absent, Exists, NotMade };
  struct Case {
    std::string path;
    Pdf pdf;
    std::string message;
  };
  // Links and ".." are resolved before the path is compared with the roots, so "innocent.pdf" and
  // "downloads-link" count as outside although their names lie in the data folder. "MAILTO:" in
  // capitals is not taken as a mail link but as a path, and so is reported as missing.
  const Case cases[] = {
      {outside, Absent, kOutside},
      {outside, Exists, kOutside},
      {(app_.data_dir() / ".." / other_.path().filename() / "downloads" / "statement.pdf").string(), Absent, kOutside},
      {(app_.data_dir() / "innocent.pdf").string(), Absent, kOutside},
      {(app_.data_dir() / "downloads-link" / "statement.pdf").string(), Absent, kOutside},
      {"/", Absent, kOutside},
      {missing, Absent, kMissing},
      {missing, Exists, kMissing},
      {missing, NotMade, kNoRoot},  // the PDF folder's check runs last and its message wins
      {"MAILTO:someone@example.com", Absent, kMissing},
      {"", Absent, kMissing},
  };
  for (const auto& c : cases) {
    // Removed for each case, or a folder made by an earlier `Exists` row would turn a later
    // `NotMade` row into `Exists`.
    fs::remove_all(other_.path() / "pdfs");
    if (c.pdf == Absent) app_.state().pdf_dir.reset();
    if (c.pdf != Absent) app_.state().pdf_dir = other_.path() / "pdfs";
    if (c.pdf == Exists) fs::create_directories(other_.path() / "pdfs");
    EXPECT_EQ(app_.err("open_file", {{"path", c.path}}), c.message) << c.path << " pdf=" << c.pdf;
  }
  EXPECT_TRUE(g_launches.empty());
}

TEST_F(Files, OpenRefusesProgramsAndLaunchersInsideTheFolder) {
  fs::path misc = app_.data_dir() / "misc";
  make_executable(misc / "report.pdf", "#!/bin/sh\n");  // a document's name with an execute bit
  make_executable(misc / "tool", "#!/bin/sh\n");
  write_text(misc / "evil.desktop", "[Desktop Entry]\nExec=sh -c id\n");
  write_text(misc / "run.sh", "id\n");
  write_text(misc / "page.html", "<script></script>");
  ::mkfifo((misc / "pipe.txt").c_str(), 0600);
  // Each name fails on its own ground: "report.pdf" only through its execute bit, "pipe.txt"
  // because it is a pipe and not a regular file despite its ending, and the others by their ending
  // or lack of one.
  for (const char* name : {"report.pdf", "tool", "evil.desktop", "run.sh", "page.html", "pipe.txt"})
    EXPECT_EQ(app_.err("open_file", {{"path", (misc / name).string()}}),
              "Only saved documents and folders can be opened")
        << name;
  EXPECT_TRUE(g_launches.empty());
}

TEST_F(Files, OpenChecksAMailtoLinkAsAnAddress) {
  // A link may have no address at all, several separated by commas, and field names in either
  // case, such as "Subject".
  const std::string accepted[] = {
      "mailto:?subject=Invoice%20INV-1001%20from%20Us&body=Dear%20Ann%2C",
      "mailto:ann@example.com",
      "mailto:ann.lee+orders@example.co.uk,bo@example.com?cc=c@example.com&Subject=Hi",
  };
  for (const auto& link : accepted) EXPECT_EQ(app_.ok("open_file", {{"path", link}}), nullptr) << link;
  ASSERT_EQ(g_launches.size(), std::size(accepted));
  EXPECT_EQ(g_launches[0].argv, (std::vector<std::string>{"xdg-open", accepted[0]}));

  // Each link breaks one rule. The last one is well formed but 2028 characters long, 28 before the
  // 2000 letters of the body, and so over the limit of 2000.
  const std::string refused[] = {
      "mailto:ann@example.com?attach=/home/ann/.ssh/id_rsa",
      "mailto:ann@example.com?subject=x&attachment=file:///etc/passwd",
      "mailto:ann@example.com?X-Header=1",
      "mailto:ann lee@example.com",
      "mailto:ann@example.com?body=a\nb",
      "mailto:@example.com",
      "mailto:ann@",
      "mailto:ann@b@c",
      "mailto:ann@example.com?body=" + std::string(2000, 'a'),
  };
  for (const auto& link : refused) EXPECT_EQ(app_.err("open_file", {{"path", link}}), "Invalid mail address") << link;
  EXPECT_EQ(g_launches.size(), std::size(accepted));

  // Queued only now, because each launch takes the first answer and the accepted links above would
  // have used it up.
  g_answers = {std::string("No such file or directory")};
  EXPECT_EQ(app_.err("open_file", {{"path", accepted[1]}}), "Failed to open mail client: No such file or directory");
}

TEST_F(Files, APdfTheDesktopCannotOpenGoesToABrowser) {
  fs::path bin = other_.path() / "bin";
  make_executable(bin / "firefox", "#!/bin/sh\nexit 0\n");
  ScopedEnv path("PATH", bin.string());
  ScopedEnv browser("BROWSER", std::nullopt);
  ASSERT_TRUE(save("%PDF", "My Invoice #1.PDF").ok);
  ASSERT_TRUE(save("text", "notes.txt").ok);
  const std::string pdf = (app_.data_dir() / "misc" / "My Invoice 1.PDF").string();

  // The recorder reports this exit before the launch call returns, so the browser's launch is
  // already recorded when `open_file` answers and no waiting is needed.
  g_exits = {4};  // the desktop's opener starts, then fails
  EXPECT_EQ(app_.ok("open_file", {{"path", pdf}}), nullptr);
  ASSERT_EQ(g_launches.size(), 2u);
  // The browser gets a URL, so the spaces are encoded as "%20". The "#" is not in it because
  // saving already dropped it from the name.
  EXPECT_EQ(g_launches[1].argv,
            (std::vector<std::string>{(bin / "firefox").string(),
                                      "file://" + data("misc").string() + "/My%20Invoice%201.PDF"}));

  // An opener that cannot even start is the command's failure, named for this platform.
  g_launches.clear();
  g_answers = {std::string("No such file or directory")};
  EXPECT_EQ(app_.err("open_file", {{"path", pdf}}),
            "Could not open " + data("misc").string() + "/My Invoice 1.PDF: No such file or directory");

  // Only PDFs try a browser.
  g_launches.clear();
  g_exits = {4};
  EXPECT_EQ(app_.ok("open_file", {{"path", (app_.data_dir() / "misc" / "notes.txt").string()}}), nullptr);
  EXPECT_EQ(g_launches.size(), 1u);
}

TEST_F(Files, TheRealLaunchPassesThePathAsOneArgumentWithoutAShell) {
  // Puts the real launcher back, so the script below runs as a separate process.
  set_launcher_for_tests(nullptr);
  fs::path bin = other_.path() / "bin";
  fs::path record = other_.path() / "args.txt";
  // The script writes the number of arguments and then each argument, every one followed by "|".
  // It writes to a ".part" file and renames it, so `appears` cannot see a record that is only half
  // written.
  make_executable(bin / "xdg-open", "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" + record.string() + ".part'\nmv '" +
                                        record.string() + ".part' '" + record.string() + "'\nexit 0\n");
  ScopedEnv path("PATH", bin.string() + ":/usr/bin:/bin");
  // Saving drops ";", "$" and the brackets, but the spaces stay. A path split at its spaces would
  // give a count above 1 in the record.
  Reply saved = save("text", "a; touch pwned $(id).txt");
  ASSERT_TRUE(saved.ok) << saved.error;

  EXPECT_EQ(app_.ok("open_file", {{"path", saved.value}}), nullptr);
  ASSERT_TRUE(appears(record));
  EXPECT_EQ(read_text(record), "1|" + data("misc/a touch pwned id.txt").string() + "|");

  fs::remove(bin / "xdg-open");
  ScopedEnv only_bin("PATH", bin.string());  // no opener anywhere: the desktop's own is never started
  EXPECT_EQ(app_.err("open_file", {{"path", saved.value}}),
            "Could not open " + data("misc/a touch pwned id.txt").string() + ": No such file or directory");
}

TEST_F(Files, ASlowOpenerHoldsUpNoCommand) {
  set_launcher_for_tests(nullptr);
  fs::path bin = other_.path() / "bin";
  fs::path started = other_.path() / "started", release = other_.path() / "release";
  // The opener stays until it is released, and fails if that takes long: a caller that waited for it would
  // see the failure.
  make_executable(bin / "xdg-open", "#!/bin/sh\ntouch '" + started.string() + "'\nfor i in $(seq 100); do\n  [ -e '" +
                                        release.string() + "' ] && exit 0\n  sleep 0.05\ndone\nexit 4\n");
  ScopedEnv path("PATH", bin.string() + ":/usr/bin:/bin");
  Reply saved = save("text", "notes.txt");
  ASSERT_TRUE(saved.ok) << saved.error;

  EXPECT_EQ(app_.ok("open_file", {{"path", saved.value}}), nullptr);
  // A second command has to answer while the opener is still waiting for its release.
  EXPECT_TRUE(app_.ok("list_customers", Json::object()).is_array());
  // Confirms that the opener really ran before it is released. Its wait is 100 rounds of 0.05 s,
  // about five seconds, after which it would exit with 4.
  ASSERT_TRUE(appears(started));
  write_text(release, "");
}

}  // namespace plixa::test
