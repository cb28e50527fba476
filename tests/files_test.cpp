// Saving the files the page makes and opening saved files, folders and "mailto:" links. No test starts a
// desktop program: the launch call is replaced, or PATH points at a stand-in opener.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <set>

#include "core/commands/files.h"
#include "tests/support/test_support.h"

namespace plixa::test {

namespace {

// One launch as the code under test asked for it: the argument vector, and whether it wanted to
// wait for the program to end.
struct Launch {
  std::vector<std::string> argv;
  bool wait;
};
std::vector<Launch> g_launches;
std::vector<std::optional<std::string>> g_answers;  // one per launch, in order; success once they run out

// Takes the place of the real launch call and starts nothing. No value means success, a string is
// the launch error. With one prepared answer "x", the first launch fails with "x" and the second
// succeeds.
std::optional<std::string> recording_launcher(const std::vector<std::string>& argv, bool wait) {
  g_launches.push_back({argv, wait});
  if (g_answers.empty()) return std::nullopt;
  auto answer = g_answers.front();
  g_answers.erase(g_answers.begin());
  return answer;
}

// Sets an environment variable for one scope, or removes it when given no value, and puts the
// earlier state back at the end. The environment belongs to the whole process, so a changed PATH
// would otherwise reach later tests.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    // The old value is copied before the change, since setenv may invalidate the pointer getenv
    // returned. A variable that was not set leaves `old_` empty, and the destructor then unsets it
    // instead of leaving an empty string behind.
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
  // Only the pointer is kept, so the name must outlive this object; the callers pass string
  // literals.
  const char* name_;
  std::optional<std::string> old_;
};

// Caps the size of files this process may write, so a write fails part-way.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    // A write past the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write fails with EFBIG and the code under test gets to handle it.
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lim = old_;
    // Only the soft limit is lowered. Lowering the hard one too would keep an unprivileged process
    // from raising it again in the destructor.
    lim.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lim);
  }
  // The limit goes back first, while the signal is still ignored, so no write can meet the low
  // limit with the default handler in place.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_{};
  void (*old_handler_)(int) = nullptr;
};

void make_executable(const fs::path& p, const std::string& script) {
  write_text(p, script);
  fs::permissions(p, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
}

// The names directly in `dir`, without descending. A set makes comparisons independent of the
// order in which the directory is read, which is unspecified.
std::set<std::string> entries(const fs::path& dir) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

// The content as an array of numbers, the form `save_export_file` reads. The loop variable is
// unsigned so that bytes above 127 stay in range: the first byte of "Ü" becomes 195, where a
// signed char would give -61.
Json bytes_of(const std::string& s) {
  Json a = Json::array();
  for (unsigned char c : s) a.push_back(c);
  return a;
}

// Every test gets its own App and a recording launcher with empty records, so by default nothing
// is started on the desktop. The PDF folder is unset at first, which sends PDFs to the data folder
// until a test chooses another.
class Files : public ::testing::Test {
 protected:
  Files() {
    g_launches.clear();
    g_answers.clear();
    set_launcher_for_tests(recording_launcher);
    app_.state().pdf_dir.reset();
  }
  // A null launcher brings back the real launch call, so the recorder does not outlast the
  // fixture.
  ~Files() override { set_launcher_for_tests(nullptr); }

  // A null `kind` leaves the key out of the call altogether, which is how the cases decided by the
  // file name alone are sent.
  Reply save(const std::string& content, const std::string& filename, const Json& kind = nullptr) {
    Json args{{"data", bytes_of(content)}, {"filename", filename}};
    if (!kind.is_null()) args["kind"] = kind;
    return app_.call("save_export_file", args);
  }
  // The data folder with links resolved, the form in which `open_file` passes paths on. Saving
  // replies with paths under `app_.data_dir()` as it stands, so the tests compare those without
  // this step.
  fs::path data() const { return fs::canonical(app_.data_dir()); }
  fs::path data(const std::string& rel) const { return data() / rel; }
  // Builds the path only and creates nothing; the first save into it has to make the folders.
  fs::path pdf_root() { return other_.path() / "Documents" / "Quorvalinde" / "com.quorvalinde.app" / "PDFs"; }

  App app_;
  TempDir other_;  // a place outside both folders
};

}  // namespace

TEST_F(Files, SaveKeepsTheLastComponentOfTheNameAndRefusesHostileNames) {
  // In each of these nothing usable is left as a name: the last component is empty or dots
  // ("dir/", "a/.."), it starts with a dot, nothing remains once brackets are dropped ("()"), or
  // it holds a control character. "\xC2\x85" is the UTF-8 form of the control character U+0085.
  const char* refused[] = {"", "   ", ".", "..", "../..", "dir/", "a/..", ".hidden.pdf", "()", "a\nb.pdf",
                           "a\x01.pdf", "tab\there.pdf", "del\x7f.pdf", "nel\xC2\x85.pdf"};
  auto before = entries(app_.data_dir());
  for (const char* name : refused) {
    Reply r = save("x", name);
    EXPECT_FALSE(r.ok) << name;
    EXPECT_EQ(r.error, "Invalid filename") << name;
  }
  // A refused save must not even leave a new subfolder behind in the data folder.
  EXPECT_EQ(entries(app_.data_dir()), before);

  struct Case {
    const char* sent;
    const char* saved;  // under the data folder
  };
  // Both slashes separate components and only the last one counts, so "../x.pdf" becomes "x.pdf"
  // in misc. Outer spaces and characters such as brackets, ";" and "~" are dropped: "report;rm -rf
  // ~.txt" is saved as "reportrm -rf .txt". Letters and digits of other scripts stay.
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
    Reply r = save(c.sent, c.sent);
    ASSERT_TRUE(r.ok) << c.sent << ": " << r.error;
    EXPECT_EQ(r.value, (app_.data_dir() / c.saved).string()) << c.sent;
    // Each file's content is the name that was sent, so a save that landed in another case's file
    // would show.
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
  // A known kind picks the folder, otherwise the file name does. "Invoice_PDF" is not an exact
  // kind, so "so-1001.pdf" leads to sales_orders. The PDF folder takes only documents:
  // "customer_export" stays in the data folder even when a PDF folder is set.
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
  // All cases share one App, so each sets or clears the PDF folder itself; otherwise the previous
  // case's choice would carry over.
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
    // 10000 bytes against a limit of 4096 make the write fail after it has begun. The inner block
    // ends the limit before the files are read back, as it holds for the whole process.
    FileSizeLimit limit(4096);
    Reply r = save(std::string(10000, 'x'), "notes.txt");
    EXPECT_EQ(r.error, "Failed to write export file");
  }
  EXPECT_EQ(read_text(app_.data_dir() / "misc" / "notes.txt"), "second");
  // The failed write must also leave no partial or temporary file next to the earlier one.
  EXPECT_EQ(entries(app_.data_dir() / "misc"), std::set<std::string>{"notes.txt"});

  // The CSV exports write the same way.
  app_.db().exec("INSERT INTO customers (id, customer_number, name) VALUES ('c1', 'C-1', 'Small')");
  Json path = app_.ok("export_customers_csv");
  std::string earlier = read_text(path.get<std::string>());
  // SQLite's printf repeats the character 5000 times, so this one name already pushes the CSV past
  // 4096 bytes. The update runs before the limit is set, because the limit would apply to the
  // database's own writes too.
  app_.db().exec("UPDATE customers SET name = printf('%.5000c', 'y')");
  {
    FileSizeLimit limit(4096);
    EXPECT_EQ(app_.err("export_customers_csv"), "File too large");
  }
  EXPECT_EQ(read_text(path.get<std::string>()), earlier);
  EXPECT_EQ(entries(app_.data_dir() / "customers").size(), 1u);
}

// "link.txt" passes as a name; what gets it refused is where the link leads. The folder is made by
// hand because no save has created it yet.
TEST_F(Files, SaveRefusesALinkLeadingOutOfTheFolder) {
  write_text(other_.path() / "victim.txt", "keep me");
  fs::create_directories(app_.data_dir() / "misc");
  fs::create_symlink(other_.path() / "victim.txt", app_.data_dir() / "misc" / "link.txt");
  EXPECT_EQ(save("overwritten", "link.txt").error, "Invalid export path");
  EXPECT_EQ(read_text(other_.path() / "victim.txt"), "keep me");
}

TEST_F(Files, SaveReportsFoldersItCannotMakeAndBytesOutOfRange) {
  // A plain file stands where the PDF folder should be, so making "invoices" beneath it fails with
  // "Not a directory".
  write_text(other_.path() / "pdfs-file", "in the way");
  app_.state().pdf_dir = other_.path() / "pdfs-file";
  EXPECT_EQ(save("x", "INV-1.pdf", "invoice_pdf").error, "Cannot create the PDF export folder: Not a directory");

  // Calls the command directly because `save` can only produce values up to 255. 256 is the first
  // value that does not fit a byte, and the valid 1 before it shows that every element is checked.
  Reply r = app_.call("save_export_file", {{"data", {1, 256}}, {"filename", "a.txt"}});
  EXPECT_EQ(r.error, "invalid args `data` for command `save_export_file`: invalid value: integer `256`, expected u8");
}

TEST_F(Files, OpenHandsFilesAndFoldersInsideTheFoldersToTheDesktop) {
  // This save comes before the PDF folder is set and the next one after it, so each of the two
  // folders holds a file to open.
  ASSERT_TRUE(save("%PDF", "INV-1.pdf").ok);
  app_.state().pdf_dir = pdf_root();
  ASSERT_TRUE(save("%PDF", "Q-1.pdf", "quote_pdf").ok);

  const std::string sent[] = {
      (app_.data_dir() / "invoices" / ".." / "invoices" / "INV-1.pdf").string(),  // not canonical
      app_.data_dir().string(),
      (app_.data_dir() / "invoices").string(),
      (pdf_root() / "quotes" / "Q-1.pdf").string(),
  };
  // Paired by index with `sent`: what reaches the opener is the resolved path, so
  // "invoices/../invoices/INV-1.pdf" arrives as "invoices/INV-1.pdf".
  const fs::path opened[] = {data("invoices/INV-1.pdf"), data(), data("invoices"),
                             fs::canonical(pdf_root() / "quotes" / "Q-1.pdf")};
  for (size_t i = 0; i < std::size(sent); ++i) EXPECT_EQ(app_.ok("open_file", {{"path", sent[i]}}), nullptr);
  ASSERT_EQ(g_launches.size(), std::size(sent));
  for (size_t i = 0; i < std::size(sent); ++i) {
    EXPECT_EQ(g_launches[i].argv, (std::vector<std::string>{"xdg-open", opened[i].string()})) << sent[i];
    EXPECT_TRUE(g_launches[i].wait);
  }
}

TEST_F(Files, OpenRefusesPathsOutsideTheFoldersAndLaunchesNothing) {
  write_text(other_.path() / "downloads" / "statement.pdf", "elsewhere");
  // Two links inside the data folder that lead out of it, one to a file and one to a folder. The
  // check has to judge the resolved target, since the paths as written begin with the data folder.
  fs::create_symlink(other_.path() / "downloads" / "statement.pdf", app_.data_dir() / "innocent.pdf");
  fs::create_symlink(other_.path() / "downloads", app_.data_dir() / "downloads-link");
  const std::string outside = (other_.path() / "downloads" / "statement.pdf").string();
  const std::string missing = (app_.data_dir() / "invoices" / "gone.pdf").string();
  const char* kOutside = "Cannot open files outside the application data directory";
  const char* kMissing = "The saved file could not be found. Generate it again before opening.";
  const char* kNoRoot = "Application data directory is unavailable";

  // Absent leaves the PDF folder unset, Exists sets it and creates it, NotMade sets a path that is
  // not on disk.
  enum Pdf { Absent, Exists, NotMade };
  struct Case {
    std::string path;
    Pdf pdf;
    std::string message;
  };
  // The path with ".." climbs from the data folder into the other temporary folder, which works
  // only while the two are siblings. "MAILTO:" in capitals is not taken for a mail link but looked
  // up as a file, hence the message about a missing one.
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
    // Removed before every case, so that NotMade does not find the folder an earlier Exists case
    // created.
    fs::remove_all(other_.path() / "pdfs");
    if (c.pdf == Absent) app_.state().pdf_dir.reset();
    if (c.pdf != Absent) app_.state().pdf_dir = other_.path() / "pdfs";
    if (c.pdf == Exists) fs::create_directories(other_.path() / "pdfs");
    EXPECT_EQ(app_.err("open_file", {{"path", c.path}}), c.message) << c.path << " pdf=" << c.pdf;
  }
  EXPECT_TRUE(g_launches.empty());
}

TEST_F(Files, OpenHandsAMailtoLinkOverWhole) {
  // The link must reach the opener as one argument with its percent escapes untouched; decoding
  // them on the way would change the subject and body.
  const std::string link = "mailto:?subject=Invoice%20INV-1001%20from%20Us&body=Dear%20Ann%2C";
  EXPECT_EQ(app_.ok("open_file", {{"path", link}}), nullptr);
  ASSERT_EQ(g_launches.size(), 1u);
  EXPECT_EQ(g_launches[0].argv, (std::vector<std::string>{"xdg-open", link}));

  g_answers = {std::string("no mail program")};
  EXPECT_EQ(app_.err("open_file", {{"path", link}}), "Failed to open mail client: no mail program");
}

TEST_F(Files, APdfTheDesktopCannotOpenGoesToABrowser) {
  fs::path bin = other_.path() / "bin";
  // The browser only has to be found as an executable on PATH. The recording launcher never runs
  // it.
  make_executable(bin / "firefox", "#!/bin/sh\nexit 0\n");
  ScopedEnv path("PATH", bin.string());
  ScopedEnv browser("BROWSER", std::nullopt);
  ASSERT_TRUE(save("%PDF", "My Invoice #1.PDF").ok);
  ASSERT_TRUE(save("text", "notes.txt").ok);
  const std::string pdf = (app_.data_dir() / "misc" / "My Invoice 1.PDF").string();

  // One answer for two launches: xdg-open fails, then the browser start finds the list empty and
  // succeeds, so the command as a whole succeeds. The capital ".PDF" still counts as a PDF.
  g_answers = {std::string("xdg-open: the action failed")};
  EXPECT_EQ(app_.ok("open_file", {{"path", pdf}}), nullptr);
  ASSERT_EQ(g_launches.size(), 2u);
  EXPECT_EQ(g_launches[1].argv,
            (std::vector<std::string>{(bin / "firefox").string(),
                                      "file://" + data("misc").string() + "/My%20Invoice%201.PDF"}));
  // The browser is started without waiting for it to end, unlike xdg-open, whose result decides
  // whether a browser is tried at all.
  EXPECT_FALSE(g_launches[1].wait);

  g_launches.clear();
  // When both launches fail, the message carries the first error, from xdg-open, and not the
  // browser's.
  g_answers = {std::string("xdg-open: the action failed"), std::string("No such file or directory")};
  EXPECT_EQ(app_.err("open_file", {{"path", pdf}}),
            "The file was saved, but Windows could not open it: xdg-open: the action failed");

  // Only PDFs try a browser.
  g_launches.clear();
  g_answers = {std::string("xdg-open: the action failed")};
  EXPECT_EQ(app_.err("open_file", {{"path", (app_.data_dir() / "misc" / "notes.txt").string()}}),
            "The file was saved, but Windows could not open it: xdg-open: the action failed");
  EXPECT_EQ(g_launches.size(), 1u);
}

TEST_F(Files, TheRealLaunchPassesThePathAsOneArgumentWithoutAShell) {
  set_launcher_for_tests(nullptr);
  fs::path bin = other_.path() / "bin";
  fs::path record = other_.path() / "args.txt";
  // The script writes the number of arguments and then each argument, all followed by "|". A
  // single argument gives "1|path|"; a path split at its spaces would give a higher count.
  make_executable(bin / "xdg-open", "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" + record.string() + "'\nexit 0\n");
  ScopedEnv path("PATH", bin.string() + ":/usr/bin:/bin");
  // Saving drops ";", "$" and the brackets but keeps the spaces, leaving "a touch pwned id.txt".
  // Those spaces are what would break the path apart if it went through a shell unquoted.
  Reply saved = save("text", "a; touch pwned $(id).txt");
  ASSERT_TRUE(saved.ok) << saved.error;

  EXPECT_EQ(app_.ok("open_file", {{"path", saved.value}}), nullptr);
  // The record can be read at once only because `open_file` waits for xdg-open to end.
  EXPECT_EQ(read_text(record), "1|" + data("misc/a touch pwned id.txt").string() + "|");

  // Exit status 4 is xdg-open's code for a failed action, and the error text must say so.
  make_executable(bin / "xdg-open", "#!/bin/sh\nexit 4\n");
  EXPECT_EQ(app_.err("open_file", {{"path", saved.value}}),
            "The file was saved, but Windows could not open it: xdg-open: the action failed");
}

TEST(VerbatimPaths, OnlyPlainDrivePathsAreSimplified) {
  struct Case {
    std::string path;
    bool simplified;
  };
  // The prefix may go only where the plain path still means the same file. Device names (CON,
  // nul.txt) and trailing dots or spaces are read differently without it. The 256-letter name
  // makes a path of 259 characters, so it fails on the 255 limit for one component; the three-part
  // path has short components but 265 characters in total, over the classic limit of 260.
  const Case cases[] = {
      {"\\\\?\\C:\\Users\\ann\\AppData\\Roaming\\com.quorvalinde.app\\backups", true},
      {"\\\\?\\UNC\\server\\share\\file.db", false},
      {"\\\\?\\C:\\backups\\CON", false},
      {"\\\\?\\C:\\backups\\nul.txt", false},
      {"\\\\?\\C:\\backups\\trailing.", false},
      {"\\\\?\\C:\\backups\\trailing ", false},
      {"\\\\?\\C:\\a\\b?c", false},
      {"\\\\?\\C:\\" + std::string(256, 'a'), false},
      {"\\\\?\\C:\\" + std::string(100, 'a') + "\\" + std::string(100, 'b') + "\\" + std::string(60, 'c'), false},
      {"C:\\plain\\already", false},
      {"/home/ann/file", false},
  };
  for (const auto& c : cases) EXPECT_EQ(simplify_verbatim_path(c.path), c.simplified) << c.path;
}

}  // namespace plixa::test
