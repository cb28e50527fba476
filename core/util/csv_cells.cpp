/*
 * Turns the raw fields of a CSV record into text or numbers. csv_text_cell builds on
 * csv_trimmed_cell, while the two number parsers take their text as it stands, so a caller trims
 * first: a stray blank makes them return none. Each parser accepts the whole text or nothing, and
 * answers malformed text with nullopt instead of throwing.
 */
#include "core/util/csv_cells.h"

#include <locale.h>

#include <cstdlib>
#include <limits>

#include "core/util/utf8.h"

namespace plixa {

namespace {

// `lower` must already be in lower case, since only `text` is folded.
bool ascii_ieq(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

bool is_digit(std::string_view s, size_t i) { return i < s.size() && s[i] >= '0' && s[i] <= '9'; }

}  // namespace

std::string csv_trimmed_cell(const std::vector<std::string>& fields, size_t pos) {
  return pos < fields.size() ? trim_unicode_space(fields[pos]) : std::string();
}

std::optional<std::string> csv_text_cell(const std::vector<std::string>& fields, size_t pos) {
  std::string s = csv_trimmed_cell(fields, pos);
  if (s.empty()) return std::nullopt;
  if (s.size() > kMaxCsvCellBytes) {
    // s[cut] is the first byte dropped. If a two-byte character sits at bytes 499 and 500, s[500]
    // is a continuation byte, so the cut moves to 499 and the whole character goes.
    size_t cut = kMaxCsvCellBytes;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
    s.resize(cut);
  }
  return s;
}

std::optional<double> parse_csv_decimal(std::string_view s) {
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  const std::string_view word = s.substr(i);
  if (ascii_ieq(word, "inf") || ascii_ieq(word, "infinity"))
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  if (ascii_ieq(word, "nan")) return std::numeric_limits<double>::quiet_NaN();
  size_t digits = 0;
  while (is_digit(s, i)) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (is_digit(s, i)) ++i, ++digits;
  }
  // Counts digits on both sides of the point, so "5." and ".5" pass and "." does not.
  if (digits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (!is_digit(s, i)) return std::nullopt;
    while (is_digit(s, i)) ++i;
  }
  if (i != s.size()) return std::nullopt;
  // The form is checked; strtod in the C locale gives the correctly rounded value (an infinity on overflow,
  // zero or a subnormal on underflow), whatever locale the process runs in.
  static const locale_t c_locale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
  const std::string text(s);
  // strtod_l reads the sign again from the full text, and needs the terminated copy because a
  // string_view may not end in a null. Adding 0.0 turns -0.0 into 0.0.
  return strtod_l(text.c_str(), nullptr, c_locale) + 0.0;
}

std::optional<int32_t> parse_csv_int32(std::string_view s) {
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i == s.size()) return std::nullopt;
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (!is_digit(s, i)) return std::nullopt;
    v = v * 10 + (s[i] - '0');
    // 2147483648 itself must pass here, as it may become the minimum once negated; without a minus
    // the range check below refuses it. Stopping early also keeps v from overflowing.
    if (v > int64_t{1} << 31) return std::nullopt;
  }
  if (negative) v = -v;
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return static_cast<int32_t>(v);
}

}  // namespace plixa
