#include "core/util/json.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "core/util/error.h"
#include "core/util/utf8.h"

namespace plixa {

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
      case '"':
        out += '"';
        break;
      case '\\':
        out += '\\';
        break;
      case '/':
        out += '/';
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      default:
        return std::nullopt;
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

std::string invalid_integer(int64_t value, std::string_view expected) {
  return fmt::format("invalid value: integer `{}`, expected {}", value, expected);
}

std::string invalid_integer(uint64_t value, std::string_view expected) {
  return fmt::format("invalid value: integer `{}`, expected {}", value, expected);
}

std::string invalid_length(size_t length, std::string_view expected) {
  return fmt::format("invalid length {}, expected {}", length, expected);
}

}  // namespace plixa
