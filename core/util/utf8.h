// Small UTF-8 helpers for text that comes from outside (file names, paths).
#pragma once
#include <string>
#include <string_view>

namespace plixa {

inline constexpr char32_t kReplacementChar = 0xFFFD;

// Decodes the code point at `i` and moves `i` past it. A byte that starts no valid sequence (bad lead,
// truncated, overlong, surrogate, beyond U+10FFFF) yields U+FFFD and advances by one byte.
char32_t next_code_point(std::string_view s, size_t& i);

// Appends the UTF-8 form of a code point.
void append_utf8(std::string& out, char32_t c);

// Whether the text is well-formed UTF-8 (no bad lead, truncated, overlong or surrogate sequence).
bool is_valid_utf8(std::string_view s);

// The text with every invalid sequence replaced by U+FFFD.
std::string to_valid_utf8(std::string_view s);

// A letter or a digit of any script (the C library's UTF-8 classes); U+FFFD counts as one when the
// classes are not available.
bool is_unicode_alphanumeric(char32_t c);

// The text with A-Z turned to a-z and every other byte kept: for protocol names (HTTP header names, media types).
inline std::string ascii_lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// A control character: C0 (below U+0020), DEL, or C1 (U+0080 to U+009F).
inline bool is_control_char(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Unicode's White_Space set.
bool is_unicode_space(char32_t c);
// The text without Unicode white space at either end (invalid bytes count as text).
std::string trim_unicode_space(std::string_view s);
// Whether the text is empty or Unicode white space only.
bool is_unicode_blank(std::string_view s);

}  // namespace plixa
