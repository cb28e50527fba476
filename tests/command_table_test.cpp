// The command records against the registered handlers: names are unique, every record has one handler and
// every handler a record, and a handler for an unrecorded name or a second handler for a name is refused.
#include <algorithm>
#include <cctype>
#include <set>
#include <stdexcept>

#include "app/ipc/command_records.h"
#include "app/ipc/dispatcher.h"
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
    EXPECT_GE(c.subsystem, 2);
    EXPECT_LE(c.subsystem, 14);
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
