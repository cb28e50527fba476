// Writing CSV text in the one dialect every export uses: UTF-8 without a byte-order mark, comma separated,
// every record ending in a single line feed, a field quoted only when it holds a comma, a double quote,
// a carriage return or a line feed (double quotes doubled inside).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plixa {

// The guard against spreadsheet formula injection for one text cell. A text whose first character is
// "=", "-", "+", "@", "%" or "|" gets a TAB in front. A text that begins with a TAB or a carriage return
// (which a spreadsheet may strip before it looks for a formula) gets an apostrophe in front instead, so
// the cell never starts with white space. Everything else comes back unchanged.
std::string sanitize_csv_cell(std::string_view text);

// A number in fixed-point form with exactly `decimals` decimals: the correctly rounded decimal value of
// the double (an exact half goes to the even digit), "." as the point, no grouping, a leading "-" for a
// negative value, also one that rounds to zero.
std::string format_fixed(double value, int decimals);

// Plain decimal of a 64-bit integer.
std::string format_integer(int64_t value);

// Builds CSV text record by record.
class CsvText {
 public:
  // The header record, written as it is (header names never pass the guard).
  explicit CsvText(const std::vector<std::string>& header);
  // One record; every cell is written as given (guarding and number rendering happen before).
  void record(const std::vector<std::string>& fields);
  const std::string& text() const { return text_; }

 private:
  void append_field(std::string_view field);
  std::string text_;
  size_t width_;
};

}  // namespace plixa
