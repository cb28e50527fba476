// Attachments through the dispatcher: stored copies and their rows, media types, refusals that leave nothing
// behind, deletion of row and copy, and hostile names and paths.
#include <SQLiteCpp/Statement.h>
#include <sys/stat.h>

#include <algorithm>

#include "app/file_picker.h"
#include "app/opener.h"
#include "core/exchange/files.h"
#include "tests/support/test_support.h"

namespace plixa::test {
namespace {

// Drives the attachment commands through an App and looks at the outcome from both sides: list()
// asks the application, while stored_files() and rows() read the folder and the table directly. A
// test can thus tell a refusal from a half-finished upload.
struct AttachFixture {
  App app;
  TempDir outside;  // where the user's files are picked from
  fs::path folder() const { return app.data_dir() / "attachments"; }

  fs::path file(const std::string& name, const std::string& content = "data") {
    fs::path p = outside.path() / name;
    write_text(p, content);
    return p;
  }
  // Uploads a file as the window does: the dialog handed out its path first.
  std::string upload(const fs::path& source, const std::string& type = "customer", const std::string& id = "c1") {
    // A remembered path is used up by one upload, so it is registered again for each call, even
    // for the same source.
    remember_picked_paths({source.string()});
    return app.ok("upload_attachment", {{"entityType", type}, {"entityId", id}, {"sourcePath", source.string()}});
  }
  Json list(const std::string& type = "customer", const std::string& id = "c1") {
    return app.ok("list_attachments", {{"entityType", type}, {"entityId", id}});
  }
  // Before the first upload the folder may not exist; the error_code overload then gives an empty
  // range, and the result is an empty list. Sorting is needed because directory order is
  // unspecified.
  std::vector<std::string> stored_files() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder(), ec)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  int64_t rows() { return app.db().execAndGet("SELECT COUNT(*) FROM attachments").getInt64(); }
};

// Checks the layout "{uuid}_{name}": 36 characters of uuid and an underscore make 37, so "Drawing
// 7.pdf" with its 13 characters needs a stored name of 50. Of the uuid itself only the length and
// the first dash are tested.
bool is_uuid_prefixed(const std::string& stored, const std::string& name) {
  return stored.size() == 37 + name.size() && stored[8] == '-' && stored[36] == '_' && stored.substr(37) == name;
}

// Uploads one source twice for a bill the test never creates, which shows that the entity pair is
// stored as given and that equal names do not collide.
TEST(Attachments, UploadCopiesTheFileAndRecordsIt) {
  AttachFixture f;
  fs::path source = f.file("Drawing 7.pdf", "%PDF-1.4 bytes");
  std::string first = f.upload(source, "vendor_bill", "no-such-bill");
  std::string second = f.upload(source, "vendor_bill", "no-such-bill");
  EXPECT_NE(first, second);

  Json rows = f.list("vendor_bill", "no-such-bill");
  ASSERT_EQ(rows.size(), 2u);
  std::vector<std::string> keys;
  // Collects the keys in iteration order, so the comparison pins the order of the fields in the
  // reply as well as their names.
  for (auto it = rows[0].begin(); it != rows[0].end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "entity_type", "entity_id", "file_name", "file_path", "file_size",
                                            "mime_type", "created_at"}));
  auto stored = f.stored_files();
  ASSERT_EQ(stored.size(), 2u);  // two copies, told apart by their prefixes
  for (const Json& row : rows) {
    EXPECT_EQ(row["file_name"], "Drawing 7.pdf");
    // "%PDF-1.4 bytes" is 14 bytes long.
    EXPECT_EQ(row["file_size"], 14);
    EXPECT_EQ(row["mime_type"], "application/pdf");
    fs::path copy = row["file_path"].get<std::string>();
    EXPECT_EQ(copy.parent_path(), f.folder());
    EXPECT_TRUE(is_uuid_prefixed(copy.filename().string(), "Drawing 7.pdf")) << copy;
    EXPECT_EQ(read_text(copy), "%PDF-1.4 bytes");
  }
  EXPECT_NE(stored[0].substr(0, 36), stored[1].substr(0, 36));

  EXPECT_EQ(f.list("vendor_bill", "other"), Json::array());
  // An empty file is a valid attachment: the copy loop meets the end of the file at once and the
  // row records size 0.
  std::string empty = f.upload(f.file("empty.txt", ""), "part", "p1");
  EXPECT_EQ(f.list("part", "p1")[0]["file_size"], 0);
  EXPECT_EQ(f.list("part", "p1")[0]["id"], empty);
}

// The odd names pin the extension rule: ".txt" has its last dot at position 0 and still yields
// "txt", "pdf" without a dot is its own extension, and "trailing." yields an empty one that
// matches no entry.
TEST(Attachments, MediaTypeFollowsTheLastExtensionInAnyCase) {
  AttachFixture f;
  struct Case {
    const char* name;
    const char* type;
  } cases[] = {
      {"PLAN.PDF", "application/pdf"},
      {"shaft.DWG", "application/acad"},
      {"outline.dxf", "application/dxf"},
      {"photo.JpEg", "image/jpeg"},
      {"logo.png", "image/png"},
      {"spin.gif", "image/gif"},
      {"memo.docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
      {"old.doc", "application/msword"},
      {"q.xls", "application/vnd.ms-excel"},
      {"q.XLSX", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
      {"list.csv", "text/csv"},
      {".txt", "text/plain"},
      {"bundle.zip", "application/zip"},
      {"src.tar.gz", "application/octet-stream"},
      {"README", "application/octet-stream"},
      {"pdf", "application/pdf"},
      {"trailing.", "application/octet-stream"},
  };
  for (const auto& c : cases) {
    // The file name doubles as the entity id, so the list for each case holds exactly its own row.
    f.upload(f.file(c.name), "case", c.name);
    Json rows = f.list("case", c.name);
    ASSERT_EQ(rows.size(), 1u) << c.name;
    EXPECT_EQ(rows[0]["mime_type"], c.type) << c.name;
  }
}

// Covers two kinds of refusal: sources rejected before a copy is made, and an insert that fails
// once the copy already exists. Both must end with no row and no file.
TEST(Attachments, UploadRefusalsLeaveNothingBehind) {
  AttachFixture f;
  fs::path fifo = f.outside.path() / "pipe.pdf";
  // Opening a pipe for reading would normally wait for a writer, so a wrong order of checks could
  // hang the test rather than fail it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Even a path the dialog did hand out must still name a regular file.
  for (const std::string& path : {f.outside.path().string(), (f.outside.path() / "missing.pdf").string(), std::string(),
                                  fifo.string(), std::string("/dev/null")}) {
    // Registering the path first takes the picker rule out of play, so the refusal comes from the
    // check on the file itself.
    remember_picked_paths({path});
    EXPECT_EQ(f.app.err("upload_attachment", {{"entityType", "customer"}, {"entityId", "c1"}, {"sourcePath", path}}),
              "Select an existing file")
        << path;
  }
  EXPECT_EQ(f.app.err("upload_attachment", {{"entityType", "customer"}, {"entityId", "c1"}}),
            "invalid args `sourcePath` for command `upload_attachment`: command upload_attachment missing required key "
            "sourcePath");
  EXPECT_EQ(f.rows(), 0);
  EXPECT_EQ(f.stored_files(), std::vector<std::string>{});

  // A failing insert removes the copy it had made.
  f.app.db().exec(
      "CREATE TRIGGER attach_down BEFORE INSERT ON attachments BEGIN SELECT RAISE(ABORT, 'attachments full'); END");
  // The trigger aborts the insert after the copy has been written, which sends record_attachment
  // through its cleanup; the empty folder below is the proof.
  remember_picked_paths({f.file("a.pdf").string()});
  EXPECT_EQ(f.app.err("upload_attachment",
                      {{"entityType", "customer"}, {"entityId", "c1"}, {"sourcePath", f.file("a.pdf").string()}}),
            "attachments full");
  EXPECT_EQ(f.rows(), 0);
  EXPECT_EQ(f.stored_files(), std::vector<std::string>{});
}

TEST(Attachments, AFolderThatCannotBeMadeIsReported) {
  AttachFixture f;
  // A regular file under the folder's name keeps the folder from being created.
  write_text(f.folder(), "a file where the folder belongs");
  remember_picked_paths({f.file("a.pdf").string()});
  std::string error = f.app.err(
      "upload_attachment", {{"entityType", "customer"}, {"entityId", "c1"}, {"sourcePath", f.file("a.pdf").string()}});
  EXPECT_FALSE(error.empty());
  // The failure arises while the copy is still being planned, so the message is the file system's
  // own, without the prefix used for a failed copy.
  EXPECT_EQ(error.find("Failed to copy file"), std::string::npos) << error;
  EXPECT_EQ(f.rows(), 0);
}

TEST(Attachments, StoredNameKeepsOnlyTheLastComponent) {
  AttachFixture f;
  // On this system a backslash is an ordinary character of a file name; it must never become a folder step.
  std::string id = f.upload(f.file("..\\..\\evil.txt"));
  Json row = f.list()[0];
  EXPECT_EQ(row["id"], id);
  EXPECT_EQ(row["file_name"], "evil.txt");
  EXPECT_EQ(fs::path(row["file_path"].get<std::string>()).parent_path(), f.folder());
  ASSERT_EQ(f.stored_files().size(), 1u);
  EXPECT_TRUE(is_uuid_prefixed(f.stored_files()[0], "evil.txt"));

  // A name that is not valid UTF-8 is stored as valid text, for the row and the copy alike.
  f.upload(f.file("bad\xFFname.csv"), "customer", "c2");
  Json bad = f.list("customer", "c2")[0];
  // The lone byte FF is not valid UTF-8 and is replaced by U+FFFD, encoded as EF BF BD. The next
  // check shows that the path in the row still finds the file, so both carry the same repaired
  // name.
  EXPECT_EQ(bad["file_name"], "bad\xEF\xBF\xBDname.csv");
  EXPECT_TRUE(fs::exists(bad["file_path"].get<std::string>()));
}

// Follows the permission to read a path: refused before any dialog, granted through pick_files,
// limited to the chosen file, and spent by one upload.
TEST(Attachments, APathIsTakenOnlyWhenThisProcesssDialogHandedItOut) {
  AttachFixture f;
  fs::path chosen = f.file("chosen.pdf", "%PDF chosen"), other = f.file("other.pdf", "%PDF other");
  // Calls the command without registering the path, unlike the fixture's upload(), because the
  // registration is what is being tested.
  auto by_path = [&](const fs::path& p) {
    return f.app.call("upload_attachment",
                      {{"entityType", "customer"}, {"entityId", "c1"}, {"sourcePath", p.string()}});
  };
  // An existing file that no dialog gave out (any caller's path: the page's, a script's) is refused.
  EXPECT_EQ(by_path(other).error, "Select an existing file");
  EXPECT_EQ(f.rows(), 0);
  EXPECT_EQ(f.stored_files(), std::vector<std::string>{});

  // The dialog's answer, through the command the page calls.
  set_file_picker([&] { return std::vector<std::string>{chosen.string()}; });
  EXPECT_EQ(f.app.ok("pick_files", Json::object()), Json::array({chosen.string()}));
  // The picker lambda refers to a local of this test, so it is taken out before that local goes
  // away.
  set_file_picker(nullptr);
  EXPECT_EQ(by_path(other).error, "Select an existing file");  // picking one file lets in no other
  Reply stored = by_path(chosen);
  ASSERT_TRUE(stored.ok) << stored.error;
  Json row = f.list()[0];
  EXPECT_EQ(row["id"], stored.value);
  EXPECT_EQ(row["file_name"], "chosen.pdf");
  EXPECT_EQ(read_text(row["file_path"].get<std::string>()), "%PDF chosen");
  // Each pick is good for one upload: the same path again needs a new pick.
  EXPECT_EQ(by_path(chosen).error, "Select an existing file");
  // The same path listed twice allows two uploads, so picks are counted rather than kept as a set;
  // the third attempt is refused.
  remember_picked_paths({chosen.string(), chosen.string()});
  EXPECT_TRUE(by_path(chosen).ok);
  EXPECT_TRUE(by_path(chosen).ok);
  EXPECT_EQ(by_path(chosen).error, "Select an existing file");
  // One upload came from the dialog's pick and two from the remembered pair; the refused attempts
  // added nothing.
  EXPECT_EQ(f.rows(), 3);
}

TEST(Attachments, BytesFromThePageAreStoredLikeAPickedFile) {
  AttachFixture f;
  // The sent name climbs two folders and has an upper-case extension: the stored name keeps
  // "scan.PNG" as written, while the type lookup ignores case. The four numbers are the bytes
  // 0x89, P, N and G, compared as a string further down.
  std::string id = f.app.ok(
      "upload_attachment_data",
      {{"entityType", "customer"}, {"entityId", "c1"}, {"fileName", "../../scan.PNG"}, {"data", {137, 80, 78, 71}}});
  Json row = f.list()[0];
  EXPECT_EQ(row["id"], id);
  EXPECT_EQ(row["file_name"], "scan.PNG");
  EXPECT_EQ(row["mime_type"], "image/png");
  EXPECT_EQ(row["file_size"], 4);
  EXPECT_EQ(read_text(row["file_path"].get<std::string>()), "\x89PNG");
  EXPECT_EQ(fs::path(row["file_path"].get<std::string>()).parent_path(), f.folder());
  // 256 does not fit in a byte; it must be refused as an invalid argument, not cut down to 0, and
  // the row count stays at 1.
  EXPECT_NE(f.app
                .err("upload_attachment_data",
                     {{"entityType", "customer"}, {"entityId", "c1"}, {"fileName", "x.png"}, {"data", {256}}})
                .find("invalid args `data`"),
            std::string::npos);
  EXPECT_EQ(f.rows(), 1);
}

// Control characters and ":" never reach a stored name; a name left with nothing is stored as "unknown".
TEST(Attachments, StoredNameLosesControlCharactersAndColons) {
  AttachFixture f;
  // In the third name C2 85 is the two-byte encoding of U+0085, a control character beyond ASCII,
  // so the filter has to work on code points. In the fourth, removing the middle character leaves
  // "..", which is refused as a name and replaced by "unknown".
  const std::pair<std::string, std::string> cases[] = {
      {"../../evil\n:x.txt", "evilx.txt"},
      {"tab\there\x7F.csv", "tabhere.csv"},
      {"c1\xC2\x85line.txt", "c1line.txt"},
      {".\x01.", "unknown"},
      {"::", "unknown"},
  };
  int n = 0;
  for (const auto& [sent, stored] : cases) {
    std::string entity = "c" + std::to_string(++n);
    f.app.ok("upload_attachment_data",
             {{"entityType", "customer"}, {"entityId", entity}, {"fileName", sent}, {"data", {120}}});
    Json row = f.list("customer", entity)[0];
    EXPECT_EQ(row["file_name"], stored) << sent;
    fs::path copy = row["file_path"].get<std::string>();
    EXPECT_EQ(copy.parent_path(), f.folder()) << sent;
    EXPECT_TRUE(is_uuid_prefixed(copy.filename().string(), stored)) << copy;
  }
}

TEST(Attachments, ListIsNewestFirst) {
  AttachFixture f;
  std::string a = f.upload(f.file("a.txt")), b = f.upload(f.file("b.txt")), c = f.upload(f.file("c.txt"));
  // Sets the times by hand, since uploads made in quick succession could share one. The chosen
  // dates give b, a, c, which differs from both the insertion order and its reverse, so sorting by
  // rowid alone would fail.
  for (auto [id, at] : {std::pair{a, "2024-01-02 00:00:00"}, {b, "2024-01-03 00:00:00"}, {c, "2024-01-01 00:00:00"}}) {
    SQLite::Statement st(f.app.db(), "UPDATE attachments SET created_at = ?2 WHERE id = ?1");
    st.bind(1, id);
    st.bind(2, at);
    st.exec();
  }
  Json rows = f.list();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]["id"], b);
  EXPECT_EQ(rows[1]["id"], a);
  EXPECT_EQ(rows[2]["id"], c);
}

TEST(Attachments, DeleteRemovesRowAndCopyButNothingOutsideTheFolder) {
  AttachFixture f;
  std::string id = f.upload(f.file("a.pdf"));
  fs::path copy = f.list()[0]["file_path"].get<std::string>();
  EXPECT_TRUE(f.app.ok("delete_attachment", {{"id", id}}).is_null());
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_EQ(f.rows(), 0);
  // The id was valid a moment ago, so this also shows that a second delete is reported and not
  // silently accepted.
  EXPECT_EQ(f.app.err("delete_attachment", {{"id", id}}), "Attachment not found");

  // A copy removed by hand: the row still goes.
  std::string gone = f.upload(f.file("b.pdf"));
  // The row is left pointing at nothing; deletion must treat the missing file as already done.
  fs::remove(f.list()[0]["file_path"].get<std::string>());
  EXPECT_TRUE(f.app.ok("delete_attachment", {{"id", gone}}).is_null());
  EXPECT_EQ(f.rows(), 0);

  // Rows whose path leads out of the folder (a tampered or foreign database) lose the row, never the file.
  fs::path precious = f.file("precious.txt", "keep");
  fs::create_directories(f.folder());
  // This link sits in the folder but leads to the directory of the user's files, so a path through
  // it looks internal until its parent is canonicalised.
  fs::create_symlink(f.outside.path(), f.folder() / "link");
  for (const std::string& path : {precious.string(), (f.folder() / ".." / ".." / precious.filename()).string(),
                                  (f.folder() / "link" / "precious.txt").string(), f.folder().string()}) {
    // The same id can be inserted on each pass because the delete command removes the row even
    // when it leaves the file alone.
    SQLite::Statement st(f.app.db(),
                         "INSERT INTO attachments (id, entity_type, entity_id, file_name, file_path) "
                         "VALUES ('evil', 'customer', 'c1', 'x', ?1)");
    st.bind(1, path);
    st.exec();
    EXPECT_TRUE(f.app.ok("delete_attachment", {{"id", "evil"}}).is_null()) << path;
    EXPECT_EQ(read_text(precious), "keep") << path;
  }
  // The last planted row named the folder itself, whose parent is the data folder, so the folder
  // must still be there.
  EXPECT_TRUE(fs::is_directory(f.folder()));
  EXPECT_EQ(f.rows(), 0);
}

// Opening: the desktop's opener is replaced, so nothing is started; each launch is recorded.
std::vector<std::vector<std::string>> g_opened;
// What the recording opener returns: nullopt stands for a successful launch, a value for the
// reason it failed.
std::optional<std::string> g_open_failure;

std::optional<std::string> recording_opener(const std::vector<std::string>& argv, ExitFn) {
  g_opened.push_back(argv);
  return g_open_failure;
}

// Swaps in the recording launcher for the life of one test. The recorder's state is global and
// outlives a test, so it is cleared on entry; otherwise launches or a failure set by an earlier
// test would show up here.
struct OpenFixture : AttachFixture {
  OpenFixture() {
    g_opened.clear();
    g_open_failure.reset();
    set_launcher_for_tests(recording_opener);
  }
  ~OpenFixture() { set_launcher_for_tests(nullptr); }
  // Inserts a row directly, which plants paths that an upload would never produce.
  void add_row(const std::string& id, const std::string& path) {
    SQLite::Statement st(app.db(),
                         "INSERT INTO attachments (id, entity_type, entity_id, file_name, file_path) "
                         "VALUES (?1, 'customer', 'c1', 'x', ?2)");
    st.bind(1, id);
    st.bind(2, path);
    st.exec();
  }
};

TEST(Attachments, OpenHandsTheStoredCopyToTheDesktop) {
  OpenFixture f;
  // The name is full of shell syntax. It must arrive as one untouched argument, which the exact
  // two-element comparison below proves; a command line built as a string would split it.
  f.upload(f.file("plan; rm -rf $(id).pdf"));
  std::string stored = f.list()[0]["file_path"];
  EXPECT_TRUE(f.app.ok("open_attachment", {{"filePath", stored}}).is_null());
  ASSERT_EQ(g_opened.size(), 1u);
  EXPECT_EQ(g_opened[0], (std::vector<std::string>{"xdg-open", fs::canonical(stored).string()}));

  // With the launcher failing, its reason must reach the caller behind the fixed prefix.
  g_open_failure = "No such file or directory";
  EXPECT_EQ(f.app.err("open_attachment", {{"filePath", stored}}), "Failed to open file: No such file or directory");
  EXPECT_EQ(f.app.err("open_attachment", {}),
            "invalid args `filePath` for command `open_attachment`: command open_attachment missing required key "
            "filePath");
}

TEST(Attachments, OpenRefusesAnythingButARecordedCopyInsideTheFolder) {
  OpenFixture f;
  f.upload(f.file("a.pdf"));
  fs::path precious = f.file("precious.txt", "keep");
  fs::create_symlink(precious, f.folder() / "link.txt");
  fs::create_directories(f.folder() / "sub");
  // Makes a row whose file is then removed, so the lookup in the table succeeds and the refusal
  // has to come from resolving the path.
  std::string gone = f.upload(f.file("gone.pdf"), "customer", "c2");
  std::string gone_path = f.list("customer", "c2")[0]["file_path"];
  fs::remove(gone_path);

  // Cases marked false get no planted row: the first three stop at the table lookup, while
  // gone_path already has the row its upload made. Cases marked true pass the lookup and test the
  // later checks on location and file type.
  struct Case {
    std::string path;
    bool recorded;  // a row names it (a tampered or foreign database)
  } cases[] = {
      {precious.string(), false},  // any file the page names
      {"/etc/passwd", false},
      {(f.folder() / "nothing.pdf").string(), false},                     // does not exist
      {precious.string(), true},                                          // a row naming a file outside
      {(f.folder() / ".." / ".." / precious.filename()).string(), true},  // a way out by ".."
      {(f.folder() / "link.txt").string(), true},                         // a link inside that leads out
      {f.folder().string(), true},                                        // the folder itself
      {(f.folder() / "sub").string(), true},                              // a folder inside it
      {gone_path, false},                                                 // its copy was removed by hand
  };
  int n = 0;
  for (const auto& c : cases) {
    // Planted rows stay in the table for the rest of the loop, so each needs an id of its own.
    if (c.recorded) f.add_row("evil" + std::to_string(n++), c.path);
    std::string error = f.app.err("open_attachment", {{"filePath", c.path}});
    // rfind with start position 0 can match only at the beginning, so this is a prefix test; the
    // size check after it demands that a reason follows.
    EXPECT_EQ(error.rfind("Failed to open file: ", 0), 0u) << c.path << ": " << error;
    EXPECT_GT(error.size(), std::string("Failed to open file: ").size()) << c.path;
  }
  // Checked once after the loop: none of the refused paths may have reached the launcher.
  EXPECT_TRUE(g_opened.empty());
  EXPECT_EQ(read_text(precious), "keep");
}

}  // namespace
}  // namespace plixa::test
