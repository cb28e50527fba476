// The JSON-lines face of `plixa-erp call` against input meant to break it.
#include <gtest/gtest.h>

#include <sstream>

#include <SQLiteCpp/Transaction.h>
#include <fmt/format.h>

#include "tests/support/test_support.h"

namespace plixa::test {

namespace {

std::string nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

}  // namespace

TEST(CallFace, ADeeplyNestedLineIsAnsweredWithAnErrorAndTheNextLineIsServed) {
  TempDir dir;
  const std::string list = R"({"command":"list_customers","args":{}})";
  // The top object and "args" are two levels: 62 more reach the bound exactly.
  const std::string at_bound = R"({"command":"list_customers","args":{"x":)" + nested(62) + "}}";
  const std::string input = nested(100000) + "\n" + list + "\n" + R"({"command":"list_customers","args":{"x":)" +
                            nested(100000) + "}}\n" + at_bound + "\n" + std::string(100000, '{') + "\n" + list + "\n";
  ProcessResult r = run_binary({"call"}, dir.path(), input);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string refused = R"({"error":"Invalid request line: JSON nested deeper than 64 levels"})";
  EXPECT_EQ(lines_of(r.out),
            (std::vector<std::string>{refused, R"({"ok":[]})", refused, R"({"ok":[]})", refused, R"({"ok":[]})"}));

  // One argument of the command line holds at most 128 KiB.
  ProcessResult one = run_binary({"call", "list_customers", R"({"x":)" + nested(50000) + "}"}, dir.path());
  EXPECT_EQ(one.status, 1);
  EXPECT_EQ(one.err, "Invalid JSON arguments: JSON nested deeper than 64 levels\n");
}

TEST(CallFace, BlankLinesAreSkippedAndALastLineWithoutItsNewlineIsAnswered) {
  TempDir dir;
  const std::string list = R"({"command":"list_customers","args":{}})";
  ProcessResult r = run_binary({"call"}, dir.path(), list + "\n\n \t\r\n" + list);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(lines_of(r.out), (std::vector<std::string>{R"({"ok":[]})", R"({"ok":[]})"}));
}

// Standard input is read in blocks of 64 KiB: lines whose ends are the last bytes of blocks, one after the other,
// are answered, and so are the lines after them, whole.
TEST(CallFace, ALineEndingWhereAReadEndsIsFollowedByTheNextLines) {
  TempDir dir;
  const std::string list = R"({"command":"list_customers","args":{}})";
  std::string first = list;
  first.resize(65535, ' ');
  ProcessResult r = run_binary({"call"}, dir.path(), first + "\n" + first + "\n" + list + "\n" + list);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(lines_of(r.out), std::vector<std::string>(4, R"({"ok":[]})"));
}

TEST(CallFace, AttachesNoFileByAPathItWasGiven) {
  TempDir dir, outside;
  write_text(outside.path() / "secret.txt", "not for the records");
  const std::string input =
      R"({"command":"pick_files","args":{}})"
      "\n" +
      Json{{"command", "upload_attachment"},
           {"args",
            {{"entityType", "customer"}, {"entityId", "c1"}, {"sourcePath", (outside.path() / "secret.txt").string()}}}}
          .dump() +
      "\n" + R"({"command":"list_attachments","args":{"entityType":"customer","entityId":"c1"}})" + "\n";
  ProcessResult r = run_binary({"call"}, dir.path(), input);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(lines_of(r.out),
            (std::vector<std::string>{R"({"ok":[]})", R"({"error":"Select an existing file"})", R"({"ok":[]})"}));
}

// A long register goes out in pieces as its rows are written: the bytes are those of the reply in one piece,
// alone or as the answer of a request line.
TEST(CallFace, ALongReplyWrittenInPiecesIsTheWholeReply) {
  TempDir dir;
  std::string whole;
  {
    App app(dir.path());
    SQLite::Transaction tx(app.db());
    for (int i = 0; i < 1500; ++i)  // about 200 KiB of rows
      app.db().exec(fmt::format(
          "INSERT INTO journal_entries (id, entry_number, entry_date, description) VALUES "
          "('e{0}', 'JE-{0}', '2026-03-{1:02}', 'Entry {0} with a \"quoted\" memo');"
          "INSERT INTO journal_entry_lines (id, journal_entry_id, account_id, debit, credit, sort_order) VALUES "
          "('l{0}', 'e{0}', 'acc-1010', {0}.25, 0, 0), ('m{0}', 'e{0}', 'acc-4100', 0, {0}.25, 1);",
          i, i % 28 + 1));
    tx.commit();
    Reply r = app.call("account_register", {{"accountId", "acc-1010"}});
    ASSERT_TRUE(r.ok) << r.error;
    whole = r.text;
  }
  ASSERT_GT(whole.size(), 3u * 64 * 1024);
  ProcessResult one = run_binary({"call", "account_register", R"({"accountId":"acc-1010"})"}, dir.path());
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_TRUE(one.out == whole + "\n");  // not printed: 200 KiB
  ProcessResult line = run_binary({"call"}, dir.path(),
                                  R"({"command":"account_register","args":{"accountId":"acc-1010"}})"
                                  "\n");
  ASSERT_EQ(line.status, 0) << line.err;
  EXPECT_TRUE(line.out == "{\"ok\":" + whole + "}\n");

  ProcessResult unknown = run_binary({"call", "account_register", R"({"accountId":"nope"})"}, dir.path());
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(unknown.out, "");
  EXPECT_EQ(unknown.err, "Account not found\n");
}

}  // namespace plixa::test
