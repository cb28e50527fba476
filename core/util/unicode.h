// Unicode case mapping and character properties, from ICU loaded by their first use (core/util/shared_library.h):
// only purchasing units need them, so a start of the program maps none of ICU.
#pragma once
#include <cstdint>
#include <string>

namespace plixa {

// Fully upper-cased in the root locale ("ß" becomes "SS"); bytes that are not UTF-8 read as U+FFFD.
std::string unicode_upper(const std::string& utf8);

// Alphabetic in the Unicode sense.
bool unicode_alphabetic(char32_t c);

// The Unicode general category of the code point, as ICU numbers them (UCharCategory).
int8_t unicode_char_type(char32_t c);

}  // namespace plixa
