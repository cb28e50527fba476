/*
 * Upper-cases text and answers character properties through ICU functions bound at run time. Each
 * public function goes through icu(), which loads the library on first use and fills one shared
 * table of pointers. Upper-casing takes three passes, UTF-8 to UTF-16, the case mapping, and back
 * to UTF-8; each writes through grown(), which repeats a pass whose buffer proved too small.
 */
#include "core/util/unicode.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/uvernum.h>

#include <mutex>
#include <vector>

#include "core/util/error.h"
#include "core/util/shared_library.h"

namespace plixa {

namespace {

// ICU's functions carry its version in their names (u_charType is u_charType_72): the headers' own renaming
// spells the name to look up.
#define PLIXA_ICU_NAME_TEXT(name) #name
// The extra macro level expands the name before # makes it text; with # applied directly, the name
// without its version would be looked up.
#define PLIXA_ICU_NAME(name) PLIXA_ICU_NAME_TEXT(name)

struct Icu {
  decltype(&::u_strFromUTF8WithSub) from_utf8;
  decltype(&::u_strToUTF8WithSub) to_utf8;
  decltype(&::u_strToUpper) to_upper;
  decltype(&::u_hasBinaryProperty) has_binary_property;
  decltype(&::u_charType) char_type;
};

const Icu& icu() {
  static std::once_flag once;
  static Icu loaded;
  // If loading throws, the flag stays unset and the next call tries again; the shared table is
  // assigned only once every symbol was found.
  std::call_once(once, [] {
    constexpr const char* name = "ICU";
    void* library = open_library("libicuuc.so." U_ICU_VERSION_SHORT, name);
    Icu f{};
    bind_symbol(library, name, PLIXA_ICU_NAME(u_strFromUTF8WithSub), f.from_utf8);
    bind_symbol(library, name, PLIXA_ICU_NAME(u_strToUTF8WithSub), f.to_utf8);
    bind_symbol(library, name, PLIXA_ICU_NAME(u_strToUpper), f.to_upper);
    bind_symbol(library, name, PLIXA_ICU_NAME(u_hasBinaryProperty), f.has_binary_property);
    bind_symbol(library, name, PLIXA_ICU_NAME(u_charType), f.char_type);
    loaded = f;
  });
  return loaded;
}

// Runs `step(buffer, capacity, &length, &status)` once, and again with room for the whole result when the first
// buffer was too small.
template <typename T, typename Step>
std::vector<T> grown(size_t guess, Step step) {
  std::vector<T> out(guess + 1);
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  step(out.data(), static_cast<int32_t>(out.size()), &length, &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    // On overflow ICU still reports the full length it needs, so the second run fits; the added
    // element leaves room for a terminator.
    out.assign(static_cast<size_t>(length) + 1, T{});
    status = U_ZERO_ERROR;
    step(out.data(), static_cast<int32_t>(out.size()), &length, &status);
  }
  if (U_FAILURE(status)) throw Error("Unicode text could not be read (ICU status " + std::to_string(status) + ")");
  out.resize(static_cast<size_t>(length));
  return out;
}

}  // namespace

std::string unicode_upper(const std::string& utf8) {
  const Icu& f = icu();
  constexpr UChar32 kReplacement = 0xFFFD;
  std::vector<UChar> text = grown<UChar>(utf8.size(), [&](UChar* out, int32_t cap, int32_t* len, UErrorCode* st) {
    f.from_utf8(out, cap, len, utf8.data(), static_cast<int32_t>(utf8.size()), kReplacement, nullptr, st);
  });
  std::vector<UChar> upper = grown<UChar>(text.size(), [&](UChar* out, int32_t cap, int32_t* len, UErrorCode* st) {
    *len = f.to_upper(out, cap, text.data(), static_cast<int32_t>(text.size()), "", st);
  });
  // A UTF-16 unit takes at most three UTF-8 bytes (a surrogate pair takes four for its two units),
  // so the first buffer is large enough.
  std::vector<char> bytes = grown<char>(upper.size() * 3, [&](char* out, int32_t cap, int32_t* len, UErrorCode* st) {
    f.to_utf8(out, cap, len, upper.data(), static_cast<int32_t>(upper.size()), kReplacement, nullptr, st);
  });
  return std::string(bytes.begin(), bytes.end());
}

bool unicode_alphabetic(char32_t c) {
  return icu().has_binary_property(static_cast<UChar32>(c), UCHAR_ALPHABETIC) != 0;
}

int8_t unicode_char_type(char32_t c) { return icu().char_type(static_cast<UChar32>(c)); }

}  // namespace plixa
