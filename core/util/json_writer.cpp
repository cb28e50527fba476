// The JSON writer: floats in their one shortest form, texts and the rest as the library writes them, and the
// structure put together here so that one value always gives one text.
#include "core/util/json_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "core/util/json.h"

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

}  // namespace plixa
