#include "core/util/json.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "core/util/error.h"
#include "core/util/json_writer.h"
#include "core/util/utf8.h"

namespace plixa {

namespace {

// Shortest round-trip digits (no trailing zeros) and decimal exponent of a finite, non-zero |d|:
// |d| = D.DDD * 10^exp.
void shortest_digits(double d, std::string& digits, int& exp) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(d), std::chars_format::scientific);
  std::string_view s(buf, static_cast<size_t>(res.ptr - buf));
  size_t e = s.find('e');
  digits.clear();
  for (char c : s.substr(0, e))
    if (c != '.') digits.push_back(c);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string_view ex = s.substr(e + 1);
  if (!ex.empty() && ex.front() == '+') ex.remove_prefix(1);
  std::from_chars(ex.data(), ex.data() + ex.size(), exp);
}

// A value of at most four decimals (|d| * 10^4 below 2^50): the first scale at which it is a whole number of units
// that divides back to itself gives the fewest digits that read back, and no other number of units at that scale
// does; written plain, as the shortest digits would be.
bool append_short_decimal(std::string& out, double d) {
  if (!(std::fabs(d) < 0x1p50 / 1e4)) return false;
  int64_t scale = 1;
  for (int places = 1; places <= 4; ++places) {
    scale *= 10;
    const double units = std::nearbyint(d * static_cast<double>(scale));
    if (units / static_cast<double>(scale) != d) continue;
    const auto u = static_cast<int64_t>(std::fabs(units));
    char buf[32];
    char* p = buf;
    if (d < 0) *p++ = '-';
    p = std::to_chars(p, buf + sizeof buf, u / scale).ptr;
    *p++ = '.';
    char* frac = p + places;
    for (int64_t f = u % scale; frac > p; f /= 10) *--frac = static_cast<char>('0' + f % 10);
    out.append(buf, p + places);
    return true;
  }
  return false;
}

void append_number(std::string& out, double d) {
  if (!std::isfinite(d)) {
    out += "null";
    return;
  }
  if (d == 0) {
    out += std::signbit(d) ? "-0.0" : "0.0";
    return;
  }
  double mag = std::fabs(d);
  if (mag < 9007199254740992.0 && d == std::trunc(d)) {
    // A whole value below 2^53 is exact in its shortest digits: its integer's digits.
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, static_cast<int64_t>(d));
    out.append(buf, res.ptr);
    out += ".0";
    return;
  }
  if (append_short_decimal(out, d)) return;
  if (mag >= 1e-5 && mag < 1e16) {
    // The shortest fixed form is the shortest digits that read back with the point placed among them (whole
    // values in this range are exact in those digits); whole ones get their ".0".
    char buf[40];
    auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
    out.append(buf, res.ptr);
    if (std::find(buf, res.ptr, '.') == res.ptr) out += ".0";
    return;
  }
  std::string digits;
  int exp = 0;
  shortest_digits(d, digits, exp);
  if (d < 0) out += '-';
  out += digits[0];
  if (digits.size() > 1) {
    out += '.';
    out.append(digits, 1);
  }
  out += exp < 0 ? "e-" : "e+";
  out += std::to_string(std::abs(exp));
}

// A text the library would write between its quotes unchanged: printable ASCII without quote or backslash.
bool plain_text(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; });
}

// A text as the library writes it (escapes, invalid UTF-8 replaced); a plain one straight between quotes.
template <typename J>
void append_text(std::string& out, const std::string& s) {
  if (!plain_text(s)) {
    out += J(s).dump(-1, ' ', false, J::error_handler_t::replace);
    return;
  }
  out += '"';
  out += s;
  out += '"';
}

// Strings, booleans, integers and null as the library writes them; floats and the structure our own way.
template <typename J>
void append_json(std::string& out, const J& v) {
  switch (v.type()) {
    case J::value_t::string:
      append_text<J>(out, v.template get_ref<const std::string&>());
      return;
    case J::value_t::number_float:
      append_number(out, v.template get<double>());
      return;
    case J::value_t::array: {
      out += '[';
      bool first = true;
      for (const J& item : v) {
        if (!first) out += ',';
        first = false;
        append_json(out, item);
      }
      out += ']';
      return;
    }
    case J::value_t::object: {
      out += '{';
      bool first = true;
      for (auto it = v.begin(); it != v.end(); ++it) {
        if (!first) out += ',';
        first = false;
        append_text<J>(out, it.key());
        out += ':';
        append_json(out, it.value());
      }
      out += '}';
      return;
    }
    default:
      out += v.dump(-1, ' ', false, J::error_handler_t::replace);
      return;
  }
}

}  // namespace

namespace {

// A float as an argument error shows it: whole values keep a ".0".
std::string format_float(double d) {
  std::string s = fmt::format("{}", d);
  if (s.find_first_of(".eE") == std::string::npos && std::isfinite(d)) s += ".0";
  return s;
}

}  // namespace

std::string describe_json(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return fmt::format("boolean `{}`", v.get<bool>() ? "true" : "false");
    case Json::value_t::number_integer:
      return fmt::format("integer `{}`", v.get<int64_t>());
    case Json::value_t::number_unsigned:
      return fmt::format("integer `{}`", v.get<uint64_t>());
    case Json::value_t::number_float:
      return fmt::format("floating point `{}`", format_float(v.get<double>()));
    case Json::value_t::string:
      return fmt::format("string \"{}\"", v.get<std::string>());
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

std::string format_json_number(double d) {
  std::string out;
  append_number(out, d);
  return out;
}

void append_json_text(std::string& out, const std::string& s) { append_text<Json>(out, s); }

void JsonRow::key(std::string_view key) {
  if (!first_) out_ += ',';
  first_ = false;
  out_ += '"';
  out_ += key;
  out_ += "\":";
}

JsonRow& JsonRow::text(std::string_view key, const std::string& value) {
  this->key(key);
  append_text<Json>(out_, value);
  return *this;
}

JsonRow& JsonRow::opt_text(std::string_view key, const std::optional<std::string>& value) {
  if (!value) return opt_whole(key, std::nullopt);
  return text(key, *value);
}

JsonRow& JsonRow::number(std::string_view key, double value) {
  this->key(key);
  append_number(out_, value);
  return *this;
}

JsonRow& JsonRow::opt_number(std::string_view key, const std::optional<double>& value) {
  if (!value) return opt_whole(key, std::nullopt);
  return number(key, *value);
}

JsonRow& JsonRow::opt_whole(std::string_view key, const std::optional<int64_t>& value) {
  this->key(key);
  out_ += value ? std::to_string(*value) : "null";
  return *this;
}

std::string dump_json(const Json& value) {
  std::string out;
  append_json(out, value);
  return out;
}

std::string dump_json(const nlohmann::json& value) {
  std::string out;
  append_json(out, value);
  return out;
}

namespace {

// How deep arrays and objects may nest in JSON from outside (both faces, the mobile server, stored files):
// every command's arguments stay far below it, and a value much deeper would exhaust the stack of whoever
// copies or walks it.
constexpr int kMaxJsonDepth = 64;

// The deepest nesting of arrays and objects in the text, counted outside strings.
int nesting_depth(const std::string& text) {
  int depth = 0, deepest = 0;
  bool in_string = false, escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        in_string = false;
      continue;
    }
    if (c == '"')
      in_string = true;
    else if (c == '[' || c == '{')
      deepest = std::max(deepest, ++depth);
    else if ((c == ']' || c == '}') && depth > 0)
      --depth;
    if (deepest > kMaxJsonDepth) break;
  }
  return deepest;
}

std::string depth_refusal() { return "JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels"; }

// The parser's events built into one value, as the library's own builder builds it, except that each text is
// moved out of the parser's buffer instead of copied: a request line carrying a whole file (a CSV import) is
// then held once in the value, not twice while it is parsed.
class MovingBuilder {
 public:
  // `read_ahead`: long string values already read, each put in place of the string value it counts (from 0).
  MovingBuilder(Json& root, std::vector<std::pair<size_t, std::string>>* read_ahead)
      : root_(root), read_ahead_(read_ahead) {}

  bool null() { return add(nullptr); }
  bool boolean(bool v) { return add(v); }
  bool number_integer(Json::number_integer_t v) { return add(v); }
  bool number_unsigned(Json::number_unsigned_t v) { return add(v); }
  bool number_float(Json::number_float_t v, const Json::string_t&) { return add(v); }
  bool string(Json::string_t& v) {
    const size_t at = strings_++;
    if (read_ahead_ && next_ < read_ahead_->size() && (*read_ahead_)[next_].first == at)
      return add(std::move((*read_ahead_)[next_++].second));
    return add(std::move(v));
  }
  bool binary(Json::binary_t& v) { return add(std::move(v)); }
  bool start_object(std::size_t) {
    open_.push_back(place(Json::value_t::object));
    return true;
  }
  // A key met twice keeps its first place and takes the later value, as the library's builder does.
  bool key(Json::string_t& k) {
    member_ = &(*open_.back())[std::move(k)];
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) {
    open_.push_back(place(Json::value_t::array));
    return true;
  }
  bool end_array() { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception& e) { throw Error(e.what()); }

 private:
  template <typename V>
  Json* place(V&& v) {
    if (open_.empty()) {
      root_ = Json(std::forward<V>(v));
      return &root_;
    }
    if (open_.back()->is_array()) {
      auto& items = open_.back()->get_ref<Json::array_t&>();
      items.emplace_back(std::forward<V>(v));
      return &items.back();
    }
    *member_ = Json(std::forward<V>(v));
    return member_;
  }
  template <typename V>
  bool add(V&& v) {
    place(std::forward<V>(v));
    return true;
  }
  bool close() {
    open_.pop_back();
    return true;
  }

  Json& root_;
  std::vector<Json*> open_;  // the objects and arrays not yet closed, innermost last
  Json* member_ = nullptr;   // the value of the key just read
  std::vector<std::pair<size_t, std::string>>* read_ahead_;
  size_t next_ = 0;     // the first of read_ahead_ not yet placed
  size_t strings_ = 0;  // the string values met so far
};

// A string value at least this long is read ahead of the library's parser, whose lexer takes it one character
// at a time (a request line that carries a whole CSV file is mostly one such string).
constexpr size_t kReadAheadLength = 4096;

// The text between a string's quotes unescaped, when the library would read it to the same text: no control
// character, only the one-letter escapes (a \u escape is left to the library) and well-formed UTF-8.
std::optional<std::string> plain_string(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  size_t run = 0;  // where the characters not yet copied begin
  for (size_t i = 0; i < raw.size(); ++i) {
    const auto c = static_cast<unsigned char>(raw[i]);
    if (c < 0x20) return std::nullopt;
    if (c != '\\') continue;
    out.append(raw, run, i - run);
    if (++i == raw.size()) return std::nullopt;
    switch (raw[i]) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case '/': out += '/'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      default: return std::nullopt;
    }
    run = i + 1;
  }
  out.append(raw, run, raw.size() - run);
  if (!is_valid_utf8(out)) return std::nullopt;
  return out;
}

// The text with each long string value that plain_string reads written as "" (no text when there is none), and
// the values read, each with its count among the string values. In text that parses, a string followed by a
// colon is a key, which stays, and any other string is a value; a shortened text that does not parse is parsed
// again as given, so that the library's message tells where the given text fails.
struct ReadAhead {
  std::string text;
  std::vector<std::pair<size_t, std::string>> values;
};

ReadAhead read_long_strings_ahead(const std::string& text) {
  ReadAhead out;
  size_t strings = 0, copied = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '"') continue;
    size_t end = i + 1;
    while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
    if (end >= text.size()) break;
    const size_t next = text.find_first_not_of(" \t\n\r", end + 1);
    if (next == std::string::npos || text[next] != ':') {
      if (end - i - 1 >= kReadAheadLength) {
        if (std::optional<std::string> value = plain_string(std::string_view(text).substr(i + 1, end - i - 1))) {
          out.text.append(text, copied, i - copied).append("\"\"");
          copied = end + 1;
          out.values.emplace_back(strings, std::move(*value));
        }
      }
      ++strings;
    }
    i = end;
  }
  if (!out.values.empty()) out.text.append(text, copied, text.size() - copied);
  return out;
}

Json parse_with(const std::string& text, std::vector<std::pair<size_t, std::string>>* read_ahead) {
  Json root;
  MovingBuilder builder(root, read_ahead);
  try {
    Json::sax_parse(text, &builder);
  } catch (const nlohmann::json::exception& e) {
    throw Error(e.what());
  }
  return root;
}

// Text already known to nest within the bound.
Json parse_bounded(const std::string& text) {
  ReadAhead ahead = read_long_strings_ahead(text);
  if (!ahead.values.empty()) {
    try {
      return parse_with(ahead.text, &ahead.values);
    } catch (const Error&) {
    }
  }
  return parse_with(text, nullptr);
}

}  // namespace

Json parse_json(const std::string& text) {
  if (nesting_depth(text) > kMaxJsonDepth) throw Error(depth_refusal());
  return parse_bounded(text);
}

void check_stored_json_depth(const std::string& text, const std::string& what) {
  if (nesting_depth(text) > kMaxJsonDepth) throw Error(what + ": " + depth_refusal());
}

Json parse_stored_json(const std::string& text, const std::string& what) {
  check_stored_json_depth(text, what);
  return parse_bounded(text);
}

std::string invalid_type(const Json& v, std::string_view expected) {
  return invalid_type_described(describe_json(v), expected);
}

std::string invalid_type_described(std::string_view described, std::string_view expected) {
  return "invalid type: " + std::string(described) + ", expected " + std::string(expected);
}

std::string missing_field(std::string_view field) { return "missing field `" + std::string(field) + "`"; }

}  // namespace plixa
