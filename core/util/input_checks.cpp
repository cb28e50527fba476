/*
 * Refuses bad dates and texts by throwing Error with the field's name in front, and returns
 * silently when the value passes. The date checks test the form and the calendar first, then the
 * range. The text checks build on one another: a required name or a note goes through check_text,
 * which looks for NUL and then hands the value to check_length. The optional forms pass an absent
 * value and give a present one to the plain check, so a present but empty date is still refused.
 */
#include "core/util/input_checks.h"

#include <fmt/format.h>

#include <chrono>

#include "core/util/error.h"
#include "core/util/utf8.h"

namespace plixa {

namespace {

// The size test comes first because the fixed positions read below exist only in a ten-byte value.
bool is_well_formed_date(std::string_view v) {
  if (v.size() != 10 || v[4] != '-' || v[7] != '-') return false;
  int parts[3] = {0, 0, 0};
  const size_t starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
  for (int k = 0; k < 3; ++k)
    for (size_t i = starts[k]; i < starts[k] + lengths[k]; ++i) {
      if (v[i] < '0' || v[i] > '9') return false;
      parts[k] = parts[k] * 10 + (v[i] - '0');
    }
  using namespace std::chrono;
  // The digits alone would let 2023-02-29 or month 13 through; ok() refuses them by the calendar,
  // leap years included.
  return year_month_day{year{parts[0]}, month{static_cast<unsigned>(parts[1])}, day{static_cast<unsigned>(parts[2])}}
      .ok();
}

// Relies on next_code_point leaving i on the last byte of the character it read, so that ++i moves
// to the next one.
size_t count_chars(std::string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); ++n) next_code_point(s, i);
  return n;
}

}  // namespace

bool is_date_in_range(std::string_view value) {
  // Well-formed dates order as their texts do.
  return is_well_formed_date(value) && value >= kEarliestDate && value <= kLatestDate;
}

void check_date_format(std::string_view field, std::string_view value) {
  if (!is_well_formed_date(value)) throw Error(fmt::format("{} must be a valid YYYY-MM-DD date", field));
}

void check_optional_date_format(std::string_view field, const std::optional<std::string>& value) {
  if (value) check_date_format(field, *value);
}

// The form is checked first, so a value that reaches the range message is a real date, such as
// 1899-12-31.
void check_date(std::string_view field, std::string_view value) {
  check_date_format(field, value);
  if (!is_date_in_range(value))
    throw Error(fmt::format("{} must be between {} and {}", field, kEarliestDate, kLatestDate));
}

void check_optional_date(std::string_view field, const std::optional<std::string>& value) {
  if (value) check_date(field, *value);
}

void check_text(std::string_view field, std::string_view value, size_t max_chars) {
  if (value.find('\0') != std::string_view::npos) throw Error(fmt::format("{} must not contain NUL characters", field));
  check_length(field, value, max_chars);
}

void check_length(std::string_view field, std::string_view value, size_t max_chars) {
  // A character takes at least one byte, so a value within the limit in bytes needs no count. With
  // a limit of 10000, 20000 bytes of two-byte letters are counted and pass.
  if (value.size() > max_chars && count_chars(value) > max_chars)
    throw Error(fmt::format("{} must be at most {} characters", field, max_chars));
}

void check_optional_text(std::string_view field, const std::optional<std::string>& value, size_t max_chars) {
  if (value) check_text(field, *value, max_chars);
}

void check_note_text(std::string_view field, std::string_view value) { check_text(field, value, kMaxNoteChars); }

void check_optional_note_text(std::string_view field, const std::optional<std::string>& value) {
  if (value) check_note_text(field, *value);
}

void check_required_name(std::string_view field, std::string_view value) {
  check_text(field, value);
  if (trim_unicode_space(value).empty()) throw Error(fmt::format("{} is required", field));
}

}  // namespace plixa
