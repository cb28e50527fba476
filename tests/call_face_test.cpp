// The JSON-lines face of `plixa-erp call` against input meant to break it.
#include <gtest/gtest.h>

#include <sstream>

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

TEST(CallFace, AttachesNoFileByAPathItWasGiven) {
  TempDir dir, outside;
  write_text(outside.path() / "secret.txt", "not for the records");
  const std::string input = R"({"command":"pick_files","args":{}})" "\n" +
                            Json{{"command", "upload_attachment"},
                                 {"args",
                                  {{"entityType", "customer"},
                                   {"entityId", "c1"},
                                   {"sourcePath", (outside.path() / "secret.txt").string()}}}}
                                .dump() +
                            "\n" + R"({"command":"list_attachments","args":{"entityType":"customer","entityId":"c1"}})" +
                            "\n";
  ProcessResult r = run_binary({"call"}, dir.path(), input);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(lines_of(r.out), (std::vector<std::string>{R"({"ok":[]})", R"({"error":"Select an existing file"})",
                                                       R"({"ok":[]})"}));
}

}  // namespace plixa::test
