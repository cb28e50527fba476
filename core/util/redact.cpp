// A hand scanner rather than a table of regular expressions: one pass over the text, about three times the
// cost of copying it byte by byte (a 10 MB log in about a quarter of a second, optimized), where
// std::regex_replace with the same patterns takes most of a second per megabyte.
#include "core/util/redact.h"

#include <cctype>

namespace plixa {
namespace {

// Keys whose value is secret, in lower case. A key may end a longer name: access_token, client_secret,
// db_password and Proxy-Authorization are caught too.
struct Key {
  std::string_view word;
  bool has_scheme;  // the value may start with an authentication scheme word that is kept
};
constexpr Key kKeys[] = {{"password", false}, {"passwd", false}, {"secret", false},  {"token", false},
                         {"api_key", false},  {"apikey", false}, {"api-key", false}, {"authorization", true}};

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool is_quote(char c) { return c == '"' || c == '\''; }

// Where an unquoted value ends: white space, a quote or markup. Not at "&": a password may hold one, and in
// a form body the pairs after a secret are masked with it.
bool ends_value(char c) { return is_space(c) || is_quote(c) || c == '<' || c == '>'; }

// Where a URL written in text ends.
bool ends_url(char c) { return is_space(c) || is_quote(c) || c == '<' || c == '>' || c == '`'; }

bool starts_with_word(std::string_view text, size_t at, std::string_view word) {
  if (text.size() - at < word.size() || lower(text[at]) != word[0]) return false;
  for (size_t k = 1; k < word.size(); ++k)
    if (lower(text[at + k]) != word[k]) return false;
  return true;
}

size_t skip_blanks(std::string_view text, size_t at) {
  while (at < text.size() && is_blank(text[at])) ++at;
  return at;
}

size_t value_end(std::string_view text, size_t at) {
  while (at < text.size() && !ends_value(text[at])) ++at;
  return at;
}

// The key at `at` and its separator: the position where its value starts, or npos.
size_t value_start(std::string_view text, size_t at, const Key& key) {
  if (!starts_with_word(text, at, key.word)) return std::string_view::npos;
  size_t k = at + key.word.size();
  if (k < text.size() && is_quote(text[k])) ++k;  // "key": value
  k = skip_blanks(text, k);
  if (k >= text.size() || (text[k] != '=' && text[k] != ':')) return std::string_view::npos;
  if (text[k] == ':' && k + 1 < text.size() && text[k + 1] == ':') return std::string_view::npos;  // a::b
  return skip_blanks(text, k + 1);
}

// Copies the value starting at `at` masked into `out`; answers where the copying goes on.
size_t mask_value(std::string_view text, size_t at, const Key& key, std::string& out) {
  if (at >= text.size()) return at;
  if (is_quote(text[at])) {
    char quote = text[at];
    size_t k = at + 1;
    while (k < text.size() && text[k] != quote && text[k] != '\n')
      k += (text[k] == '\\' && k + 1 < text.size()) ? 2 : 1;
    if (k > text.size()) k = text.size();
    out += quote;
    if (k > at + 1) out += kRedacted;
    return k;  // the closing quote, if any, is copied as text
  }
  size_t end = value_end(text, at);
  if (key.has_scheme) {  // "Bearer abc": the scheme stays
    size_t word = at;
    while (word < end && std::isalpha(static_cast<unsigned char>(text[word]))) ++word;
    size_t creds = skip_blanks(text, word);
    if (word == end && word > at && creds > word && creds < text.size() && !ends_value(text[creds])) {
      out.append(text.substr(at, creds - at));
      at = creds;
      end = value_end(text, at);
    }
  }
  if (end > at) out += kRedacted;
  return end;
}

// The rest of a URL after its "://": user info, query and fragment masked. Answers where it ends.
size_t mask_url_rest(std::string_view text, size_t at, std::string& out) {
  size_t end = at;
  while (end < text.size() && !ends_url(text[end])) ++end;
  size_t authority_end = at;
  while (authority_end < end && text[authority_end] != '/' && text[authority_end] != '?' && text[authority_end] != '#')
    ++authority_end;
  std::string_view authority = text.substr(at, authority_end - at);
  size_t user = authority.rfind('@');
  if (user != std::string_view::npos) {
    out += kRedacted;
    out.append(authority.substr(user));
  } else {
    out.append(authority);
  }
  size_t k = authority_end;
  while (k < end && text[k] != '?' && text[k] != '#') out += text[k++];
  for (char mark : {'?', '#'}) {
    if (k >= end || text[k] != mark) continue;
    out += mark;
    size_t part_end = ++k;
    while (part_end < end && !(mark == '?' && text[part_end] == '#')) ++part_end;
    if (part_end > k) out += kRedacted;
    k = part_end;
  }
  return end;
}

// A character where a key or a URL's "://" may begin; the text between two of them is copied as it is.
bool may_start_match(char c) {
  c = lower(c);
  return c == ':' || c == 'p' || c == 's' || c == 't' || c == 'a';
}

}  // namespace

std::string redact_secrets(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    size_t plain = i;
    while (plain < text.size() && !may_start_match(text[plain])) ++plain;
    out.append(text.substr(i, plain - i));
    if ((i = plain) >= text.size()) break;
    char c = text[i];
    if (c == ':' && text.compare(i, 3, "://") == 0 && i > 0 && std::isalnum(static_cast<unsigned char>(text[i - 1]))) {
      out += "://";
      i = mask_url_rest(text, i + 3, out);
      continue;
    }
    if (c != ':') {
      bool matched = false;
      for (const Key& key : kKeys) {
        if (key.word[0] != lower(c)) continue;
        size_t start = value_start(text, i, key);
        if (start == std::string_view::npos) continue;
        out.append(text.substr(i, start - i));
        i = mask_value(text, start, key, out);
        matched = true;
        break;
      }
      if (matched) continue;
    }
    out += c;
    ++i;
  }
  return out;
}

std::string mask_values(std::string text, const std::vector<std::string>& values) {
  for (const auto& value : values) {
    if (value.empty()) continue;
    for (size_t at = text.find(value); at != std::string::npos; at = text.find(value, at + kRedacted.size()))
      text.replace(at, value.size(), kRedacted);
  }
  return text;
}

}  // namespace plixa
