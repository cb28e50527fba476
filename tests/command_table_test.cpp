// The command records against the registered handlers: names are unique, every record has one handler and
// every handler a record, a handler for an unrecorded name or a second handler for a name is refused, and each
// handler sits in the folder of the domain its record names.
#include <algorithm>
#include <cctype>
#include <set>
#include <stdexcept>

#include "app/ipc/command_records.h"
#include "app/ipc/dispatcher.h"
#include "tests/support/source_tree.h"
#include "tests/support/test_support.h"

namespace plixa::test {
namespace {

TEST(CommandTable, NamesAreUniqueSnakeCase) {
  std::set<std::string_view> seen;
  for (const auto& c : interface_command_records()) {
    EXPECT_TRUE(seen.insert(c.name).second) << "twice: " << c.name;
    EXPECT_GE(c.name.size(), 7u) << c.name;
    EXPECT_LE(c.name.size(), 30u) << c.name;
    for (char ch : c.name) EXPECT_TRUE(std::islower(static_cast<unsigned char>(ch)) || ch == '_') << c.name;
  }
  for (const auto& c : extra_command_records()) EXPECT_TRUE(seen.insert(c.name).second) << "twice: " << c.name;
}

TEST(CommandTable, EveryRecordHasItsHandlerAndEveryHandlerItsRecord) {
  ASSERT_NO_THROW(command_table());
  std::set<std::string> recorded;
  for (const auto& r : command_records()) recorded.emplace(r.name);
  const auto names = command_table().names();
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), recorded);
  for (const auto& name : names) EXPECT_EQ(command_table().find(name)->record, find_command_record(name)) << name;
}

// The record's domain is a folder in both layers, and the handler attached to the name is in its folder.
TEST(CommandTable, EveryHandlerSitsInTheDomainItsRecordNames) {
  const fs::path root = source_dir();
  std::set<std::string_view> domains;
  for (const auto& r : command_records()) domains.insert(r.domain);
  for (std::string_view d : domains) {
    EXPECT_TRUE(fs::is_directory(root / "core" / d)) << "no core/" << d << "/";
    EXPECT_TRUE(fs::is_directory(root / "app/ipc" / d)) << "no app/ipc/" << d << "/";
  }
  for (const auto& r : command_records()) {
    const CommandSpec* spec = command_table().find(std::string(r.name));
    ASSERT_NE(spec, nullptr) << r.name;
    const std::string file = "/" + fs::path(spec->source_file).lexically_normal().generic_string();
    const std::string folder = "/app/ipc/" + std::string(r.domain) + "/";
    EXPECT_NE(file.find(folder), std::string::npos)
        << r.name << " is recorded in " << r.domain << " but handled in " << file;
  }
}

TEST(CommandTable, RefusesAHandlerWithoutARecordAndASecondHandler) {
  const Handler nothing = [](AppState*, const Args&) -> Json { return nullptr; };
  CommandTable t;
  try {
    t.on("list_everything", nothing);
    ADD_FAILURE() << "a handler without a record was taken";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "handler for `list_everything`, which has no command record");
  }
  t.on("list_customers", nothing);
  EXPECT_THROW(t.on("list_customers", nothing), std::logic_error);
  // What the table still lacks is every other record, in record order.
  const auto missing = t.unhandled();
  ASSERT_EQ(missing.size(), command_records().size() - 1);
  EXPECT_EQ(missing.front(), command_records().front().name);
  EXPECT_EQ(std::count(missing.begin(), missing.end(), "list_customers"), 0);
}

}  // namespace
}  // namespace plixa::test
