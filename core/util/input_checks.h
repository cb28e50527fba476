// Refusals of plainly bad values that come from outside, shared by every command that writes them.
//
// Each check throws plixa::Error with a message that starts with the field's name as the user knows it
// ("Invoice date", "Customer name", "Notes", ...), so a refused value says which field was wrong:
//   check_date("Due date", v)        "Due date must be a valid YYYY-MM-DD date"
//                                    "Due date must be between 1900-01-01 and 2199-12-31"
//   check_text("Memo", v)            "Memo must not contain NUL characters"
//                                    "Memo must be at most 10000 characters"
//   check_note_text("Notes", v)      the same with a limit of 100000 characters
//   check_required_name("Name", v)   "Name is required" (empty, or only Unicode white space)
// The optional forms check a value only when it is present. Characters are Unicode code points.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace plixa {

inline constexpr size_t kMaxTextChars = 10'000;
inline constexpr size_t kMaxNoteChars = 100'000;
inline constexpr const char* kEarliestDate = "1900-01-01";
inline constexpr const char* kLatestDate = "2199-12-31";

// "YYYY-MM-DD", a real calendar date, from 1900-01-01 to 2199-12-31.
bool is_date_in_range(std::string_view value);
void check_date(std::string_view field, std::string_view value);
void check_optional_date(std::string_view field, const std::optional<std::string>& value);
// Only the form and the calendar, for dates that select rather than store (report bounds).
void check_date_format(std::string_view field, std::string_view value);
void check_optional_date_format(std::string_view field, const std::optional<std::string>& value);

// At most `max_chars` characters.
void check_length(std::string_view field, std::string_view value, size_t max_chars = kMaxTextChars);
// No NUL character and at most `max_chars` characters.
void check_text(std::string_view field, std::string_view value, size_t max_chars = kMaxTextChars);
void check_optional_text(std::string_view field, const std::optional<std::string>& value,
                         size_t max_chars = kMaxTextChars);
void check_note_text(std::string_view field, std::string_view value);
void check_optional_note_text(std::string_view field, const std::optional<std::string>& value);

// A text check plus: not empty and not only white space.
void check_required_name(std::string_view field, std::string_view value);

}  // namespace plixa
