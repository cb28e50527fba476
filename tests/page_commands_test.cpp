// The page's command map (ui/src/<domain>/commands.ts, one file an area) against the back end's registered commands:
// the page's type check refuses names outside that map, and this test keeps the map equal to what is
// registered. The page's mode file (ui/src/lib/commandModes.ts) is written from the command records here.
#include <fmt/format.h>

#include <cstdlib>
#include <regex>
#include <set>
#include <vector>

#include "app/ipc/command_records.h"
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
    if (domain.is_directory() && fs::exists(domain.path() / "commands.ts"))
      files.push_back(domain.path() / "commands.ts");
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
    EXPECT_TRUE(registered.count(n)) << "ui/src/<domain>/commands.ts names " << n
                                     << ", which the back end does not register";
  for (const auto& n : registered)
    EXPECT_TRUE(page.count(n)) << n
                               << " is registered but missing from the page's commands.ts files: add it to its area";
}

// The page's mode file as the command records write it: every command's access need, and the argument keys of
// each command a chain step may call.
std::string page_modes_text() {
  std::string out =
      "// Written from the back end's command records (app/ipc/command_records.cpp); do not edit it by hand.\n"
      "// Write it anew: PLIXA_WRITE_PAGE_MODES=1 build/debug/plixa_tests --gtest_filter='PageCommands.*'\n"
      "import type { CommandName } from \"./commands\";\n\n"
      "/** What a caller with a session needs to run a command; \"open\" commands are not gated. */\n"
      "export type CommandMode = \"read\" | \"write\" | \"admin\" | \"open\";\n\n"
      "/** Every command's mode. */\n"
      "export const COMMAND_MODES = {\n";
  for (const CommandRecord& r : command_records()) out += fmt::format("  {}: \"{}\",\n", r.name, access_word(r.access));
  out +=
      "} as const satisfies Readonly<Record<CommandName, CommandMode>>;\n\n"
      "/** The arguments a chain step may send to each command a chain may call. */\n"
      "export interface ChainStepArgs {\n";
  for (const CommandRecord& r : command_records()) {
    if (!r.chain.allowed) continue;
    std::string members;
    for (std::string_view key : r.chain.args) {
      if (key.empty()) continue;
      const bool optional = key.ends_with('?');
      members += fmt::format("{}{}{}: unknown", members.empty() ? "" : "; ", key.substr(0, key.size() - optional),
                             optional ? "?" : "");
    }
    out += fmt::format("  {}: {};\n", r.name, members.empty() ? "Record<string, never>" : "{ " + members + " }");
  }
  out += "}\n\nexport type ChainStepCommand = keyof ChainStepArgs;\n";
  return out;
}

TEST(PageCommands, TheModesFileIsTheOneTheCommandRecordsWrite) {
  const fs::path file = fs::path(source_dir()) / "ui/src/lib/commandModes.ts";
  const std::string expected = page_modes_text();
  if (std::getenv("PLIXA_WRITE_PAGE_MODES")) write_text(file, expected);
  const std::string committed = fs::exists(file) ? read_text(file) : "";
  EXPECT_EQ(committed, expected)
      << "ui/src/lib/commandModes.ts differs from the command records; write it anew with\n"
         "  PLIXA_WRITE_PAGE_MODES=1 build/debug/plixa_tests --gtest_filter='PageCommands.*'";
}

}  // namespace
}  // namespace plixa::test
