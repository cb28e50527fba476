#include "core/util/csv.h"

#include <cstdio>
#include <stdexcept>

namespace plixa {

std::string sanitize_csv_cell(std::string_view text) {
  if (text.empty()) return std::string();
  // Spreadsheets read the full-width forms of = + - @ (U+FF1D, U+FF0B, U+FF0D, U+FF20) as formula starts too.
  static constexpr std::string_view kFullWidth[] = {"\xEF\xBC\x9D", "\xEF\xBC\x8B", "\xEF\xBC\x8D", "\xEF\xBC\xA0"};
  for (std::string_view start : kFullWidth)
    if (text.substr(0, start.size()) == start) return "\t" + std::string(text);
  switch (text.front()) {
    case '=':
    case '-':
    case '+':
    case '@':
    case '%':
    case '|':
      return "\t" + std::string(text);
    case '\t':
    case '\r':
      return "'" + std::string(text);
    default:
      return std::string(text);
  }
}

std::string format_fixed(double value, int decimals) {
  // glibc's printf prints the exact binary value rounded to nearest, ties to even, and keeps the sign of
  // values that round to zero.
  char buf[400];
  int n = std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  if (n < 0 || static_cast<size_t>(n) >= sizeof buf) return std::to_string(value);
  return std::string(buf, static_cast<size_t>(n));
}

std::string format_integer(int64_t value) { return std::to_string(value); }

CsvText::CsvText(const std::vector<std::string>& header) : width_(header.size()) { record(header); }

void CsvText::record(const std::vector<std::string>& fields) {
  if (fields.size() != width_) throw std::logic_error("CSV record width differs from the header");
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) text_ += ',';
    append_field(fields[i]);
  }
  text_ += '\n';
}

void CsvText::append_field(std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    text_ += field;
    return;
  }
  text_ += '"';
  for (char c : field) {
    if (c == '"') text_ += '"';
    text_ += c;
  }
  text_ += '"';
}

}  // namespace plixa
