// Taking the cells of an imported CSV record. Every cell is trimmed of Unicode white space first.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plixa {

inline constexpr size_t kMaxCsvCellBytes = 500;

// A text cell: none when absent (beyond the record's end) or empty after trimming; a longer text is cut to
// its first 500 bytes, moved back to the start of a character that byte 500 falls inside.
std::optional<std::string> csv_text_cell(const std::vector<std::string>& fields, size_t pos);

// The trimmed cell, "" when absent.
std::string csv_trimmed_cell(const std::vector<std::string>& fields, size_t pos);

// A decimal number: optional sign, digits with an optional point, an optional exponent; or the words inf,
// infinity and nan in any case. Hexadecimal forms, grouping and surrounding text do not parse. Too large a
// value is an infinity, too small one zero; -0 gives 0.
std::optional<double> parse_csv_decimal(std::string_view text);

// A signed 32-bit decimal integer: an optional "+" or "-" and digits only.
std::optional<int32_t> parse_csv_int32(std::string_view text);

}  // namespace plixa
