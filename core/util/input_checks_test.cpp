// The shared refusals of bad values: calendar dates and their range, NUL characters, lengths in characters,
// blank names in the Unicode sense.
#include <gtest/gtest.h>

#include "core/util/error.h"
#include "core/util/input_checks.h"

namespace plixa {
namespace {

// Gives the message of the Error thrown by f, or an empty string when f accepts the value. An
// exception of another type is not caught here and fails the test.
std::string refusal(const std::function<void()>& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.what();
  }
  return "";
}

TEST(InputChecks, DatesMustBeRealCalendarDatesInRange) {
  const std::string bad = "Due date must be a valid YYYY-MM-DD date";
  const std::string range = "Due date must be between 1900-01-01 and 2199-12-31";
  // An empty expectation means the date is accepted. 2000 is a leap year because 400 divides it,
  // while 2100 is not, so its 29 February is refused. 0000-01-01 and 9999-12-31 are real dates to
  // the calendar check and so get the range message, not the form message.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"2024-02-29", ""},
      {"2000-02-29", ""},
      {"1900-01-01", ""},
      {"2199-12-31", ""},
      {"2100-02-29", bad},
      {"2023-02-29", bad},
      {"2024-04-31", bad},
      {"2024-13-01", bad},
      {"2024-00-10", bad},
      {"2024-01-00", bad},
      {"2024-1-05", bad},
      {"2024-01-05T10:00", bad},
      {"", bad},
      {"20x4-01-01", bad},
      {"2024/01/05", bad},
      {"1899-12-31", range},
      {"2200-01-01", range},
      {"0000-01-01", range},
      {"9999-12-31", range},
  };
  for (const auto& [value, expected] : cases)
    EXPECT_EQ(refusal([&] { check_date("Due date", value); }), expected) << value;
  EXPECT_EQ(refusal([] { check_optional_date("Due date", std::nullopt); }), "");
}

TEST(InputChecks, TextRefusesNulAndCountsCharactersNotBytes) {
  using namespace std::string_literals;
  // The s suffix keeps all three bytes; a plain literal would be cut at the NUL on its way to a
  // string_view and pass.
  EXPECT_EQ(refusal([] { check_text("Memo", "a\0b"s); }), "Memo must not contain NUL characters");
  std::string accented;
  for (int i = 0; i < 10'000; ++i) accented += "\xC3\xA9";  // 10,000 characters, 20,000 bytes
  EXPECT_EQ(refusal([&] { check_text("Memo", accented); }), "");
  // One character past the limit is refused, while exactly 10,000 passed just above.
  EXPECT_EQ(refusal([&] { check_text("Memo", accented + "x"); }), "Memo must be at most 10000 characters");
  const std::string long_note(100'000, 'n');
  EXPECT_EQ(refusal([&] { check_note_text("Note text", long_note); }), "");
  EXPECT_EQ(refusal([&] { check_note_text("Note text", long_note + "n"); }),
            "Note text must be at most 100000 characters");
}

TEST(InputChecks, RequiredNamesRefuseEmptyAndUnicodeBlank) {
  // The last two blanks are a no-break space (U+00A0) and an ideographic space (U+3000) followed
  // by a plain one, which a trim of ASCII white space alone would leave in place.
  for (const std::string blank : {"", "   ", "\t\n", "\xC2\xA0", "\xE3\x80\x80 "})
    EXPECT_EQ(refusal([&] { check_required_name("Customer name", blank); }), "Customer name is required");
  EXPECT_EQ(refusal([] { check_required_name("Customer name", " Acme "); }), "");
}

}  // namespace
}  // namespace plixa
