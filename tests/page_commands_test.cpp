// The page's command map (ui/src/<domain>/commands.ts, one file an area) against the back end's registered commands:
// the page's type check refuses names outside that map, and this test keeps the map equal to what is
// registered.
#include <regex>
#include <set>
#include <vector>

#include "app/ipc/dispatcher.h"
#include "tests/support/source_tree.h"
#include "tests/support/test_support.h"

namespace plixa::test {
namespace {

// The members of each area's `export interface ...Commands {` block: the names at its first indentation.
std::set<std::string> page_command_names() {
  std::set<std::string> out;
  const fs::path src = fs::path(source_dir()) / "ui/src";
  std::vector<fs::path> files;
  for (const auto& domain : fs::directory_iterator(src))
    if (domain.is_directory() && fs::exists(domain.path() / "commands.ts")) files.push_back(domain.path() / "commands.ts");
  for (const auto& entry : fs::directory_iterator(src / "lib/commands"))
    if (entry.path().extension() == ".ts") files.push_back(entry.path());
  const std::regex block(R"re(export interface \w+Commands \{\n([\s\S]*?)\n\})re");
  const std::regex member(R"re((?:^|\n)  (?:/\*\*[^\n]*\*/\n  )?"?([a-z][a-z0-9_]*)"?\??: )re");
  for (const auto& file : files) {
    const std::string text = read_text(file);
    for (auto b = std::sregex_iterator(text.begin(), text.end(), block); b != std::sregex_iterator(); ++b) {
      const std::string body = (*b)[1];
      for (auto it = std::sregex_iterator(body.begin(), body.end(), member); it != std::sregex_iterator(); ++it)
        out.insert((*it)[1]);
    }
  }
  return out;
}

TEST(PageCommands, ThePagesMapNamesExactlyTheRegisteredCommands) {
  const std::set<std::string> page = page_command_names();
  const auto registered_names = command_table().names();
  const std::set<std::string> registered(registered_names.begin(), registered_names.end());
  ASSERT_GT(page.size(), 100u);
  for (const auto& n : page)
    EXPECT_TRUE(registered.count(n)) << "ui/src/<domain>/commands.ts names " << n << ", which the back end does not register";
  for (const auto& n : registered)
    EXPECT_TRUE(page.count(n)) << n << " is registered but missing from the page's commands.ts files: add it to its area";
}

}  // namespace
}  // namespace plixa::test
