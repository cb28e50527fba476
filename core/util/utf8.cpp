/*
 * Decodes, encodes, validates and trims UTF-8 text. The validity check, the repair, the trim and
 * the blank test all decode through next_code_point, which moves its index forward on every call,
 * so their loops end on any bytes. Letters and digits beyond ASCII are left to a C library locale
 * that is created once and kept.
 */
#include "core/util/utf8.h"

#include <locale.h>

#include <cwctype>

namespace plixa {

bool is_unicode_alphanumeric(char32_t c) {
  if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  static locale_t unicode = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return l ? l : newlocale(LC_CTYPE_MASK, "C.utf8", static_cast<locale_t>(0));
  }();
  if (!unicode) return c != kReplacementChar;
  return iswalnum_l(static_cast<wint_t>(c), unicode) != 0;
}

// Needs i below s.size(), since the lead byte is read without a check.
char32_t next_code_point(std::string_view s, size_t& i) {
  auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) {
    ++i;
    return b;
  }
  int extra = (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
  // The last byte of the sequence would be at i + extra: a three-byte lead at index 4 of a
  // six-byte text gives 4 + 2 >= 6, so it is cut off.
  if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
    ++i;
    return kReplacementChar;
  }
  // The mask keeps the lead's own bits: 0x1F, 0x0F or 0x07 for two, three or four bytes. E2 82 AC
  // goes from 0x2 to 0x82 to 0x20AC.
  char32_t c = b & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    auto cb = static_cast<unsigned char>(s[i + k]);
    if ((cb >> 6) != 0x2) {
      ++i;
      return kReplacementChar;
    }
    c = (c << 6) | (cb & 0x3F);
  }
  // An overlong form decodes to less than the smallest value its length is meant for: C0 80 gives
  // 0, below 0x80.
  static const char32_t min_for[] = {0, 0x80, 0x800, 0x10000};
  if (c < min_for[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++i;
    return kReplacementChar;
  }
  i += extra + 1;
  return c;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool is_valid_utf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    const size_t at = i;
    // A replacement character decoded from one byte was an invalid sequence; a real U+FFFD takes three.
    if (next_code_point(s, i) == kReplacementChar && i - at == 1) return false;
  }
  return true;
}

std::string to_valid_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) append_utf8(out, next_code_point(s, i));
  return out;
}

bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string trim_unicode_space(std::string_view s) {
  // A text that begins and ends with a visible ASCII character (most cells of a file) has nothing to trim: an
  // ASCII byte is never part of a longer sequence.
  auto visible_ascii = [](char c) { return c > 0x20 && c < 0x7F; };
  if (!s.empty() && visible_ascii(s.front()) && visible_ascii(s.back())) return std::string(s);
  // begin equal to s.size() means no visible character was seen yet. end moves past each visible
  // one, so inner spaces stay: for " a b " the result runs from 1 to 4.
  size_t begin = s.size(), end = 0;
  for (size_t i = 0; i < s.size();) {
    size_t at = i;
    if (!is_unicode_space(next_code_point(s, i))) {
      if (begin == s.size()) begin = at;
      end = i;
    }
  }
  return begin == s.size() ? std::string() : std::string(s.substr(begin, end - begin));
}

bool is_unicode_blank(std::string_view s) {
  for (size_t i = 0; i < s.size();)
    if (!is_unicode_space(next_code_point(s, i))) return false;
  return true;
}

}  // namespace plixa
