// The registered commands against the command table: nothing outside it is registered, and what is not built
// yet is listed.
#include <cctype>
#include <cstdio>
#include <map>
#include <set>

#include "app/ipc/command_names.h"
#include "app/ipc/dispatcher.h"
#include "tests/support/test_support.h"

namespace plixa::test {
namespace {

TEST(CommandTable, NamesAreUniqueSnakeCase) {
  std::set<std::string_view> seen;
  for (const auto& c : command_names()) {
    EXPECT_TRUE(seen.insert(c.name).second) << "twice: " << c.name;
    EXPECT_GE(c.name.size(), 7u) << c.name;
    EXPECT_LE(c.name.size(), 30u) << c.name;
    for (char ch : c.name) EXPECT_TRUE(std::islower(static_cast<unsigned char>(ch)) || ch == '_') << c.name;
    EXPECT_GE(c.subsystem, 2);
    EXPECT_LE(c.subsystem, 14);
  }
  for (const auto& c : extra_command_names()) EXPECT_TRUE(seen.insert(c.name).second) << "twice: " << c.name;
}

TEST(CommandTable, OnlyTableNamesAreRegisteredWithTheTablesModeAndState) {
  for (const std::string& name : command_table().names()) {
    const CommandName* known = find_command_name(name);
    EXPECT_NE(known, nullptr) << "registered but not in the command table: " << name;
    if (!known) continue;
    const CommandSpec* spec = command_table().find(name);
    EXPECT_EQ(spec->mode == Mode::Async, known->asynchronous) << name;
    EXPECT_EQ(spec->uses_state, known->uses_state) << name;
  }
}

TEST(CommandTable, ListsWhatIsNotBuiltYet) {
  std::map<int, std::vector<std::string_view>> missing;
  size_t built = 0;
  for (const auto& c : command_names()) {
    if (command_table().find(std::string(c.name)))
      ++built;
    else
      missing[c.subsystem].push_back(c.name);
  }
  std::string report;
  for (const auto& [subsystem, names] : missing) {
    report += "  subsystem " + std::to_string(subsystem) + ":";
    for (auto n : names) report += " " + std::string(n);
    report += "\n";
  }
  std::printf("%zu of %zu commands are built%s\n%s", built, command_names().size(),
              missing.empty() ? "" : "; not yet:", report.c_str());
}

}  // namespace
}  // namespace plixa::test
