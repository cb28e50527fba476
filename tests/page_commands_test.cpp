// The page's map of command names (ui/src/lib/commands.ts) against the back end's registered commands: the
// page's type check refuses names outside that map, and this test keeps the map equal to what is registered.
#include <regex>
#include <set>

#include "app/ipc/dispatcher.h"
#include "tests/support/source_tree.h"
#include "tests/support/test_support.h"

namespace plixa::test {
namespace {

std::set<std::string> page_command_names() {
  const std::string text = read_text(fs::path(source_dir()) / "ui/src/lib/commands.ts");
  // The names of the CommandName union, up to the next declaration.
  const auto start = text.find("export type CommandName =");
  const auto end = text.find(';', start);
  EXPECT_NE(start, std::string::npos) << "commands.ts has no CommandName";
  std::set<std::string> out;
  const std::string list = text.substr(start, end - start);
  const std::regex name(R"re(\|\s*"([^"]+)")re");
  for (auto it = std::sregex_iterator(list.begin(), list.end(), name); it != std::sregex_iterator(); ++it)
    out.insert((*it)[1]);
  return out;
}

TEST(PageCommands, ThePagesMapNamesExactlyTheRegisteredCommands) {
  const std::set<std::string> page = page_command_names();
  const auto registered_names = command_table().names();
  const std::set<std::string> registered(registered_names.begin(), registered_names.end());
  ASSERT_GT(page.size(), 100u);
  for (const auto& n : page)
    EXPECT_TRUE(registered.count(n)) << "ui/src/lib/commands.ts names " << n << ", which the back end does not register";
  for (const auto& n : registered)
    EXPECT_TRUE(page.count(n)) << n << " is registered but missing from ui/src/lib/commands.ts: add it there";
}

}  // namespace
}  // namespace plixa::test
