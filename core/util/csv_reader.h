// Reading CSV text as RFC 4180 has it: comma separated, a field in double quotes may hold commas, line breaks
// and doubled double quotes. A record ends at LF, CR or CRLF; an empty line yields no record; a UTF-8
// byte-order mark at the very start is skipped. Records may have any number of fields and nothing is trimmed.
// Outside quotes a double quote is an ordinary character, and so is text after a field's closing quote.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plixa {

struct CsvRecord {
  std::vector<std::string> fields;
  size_t line = 0;  // the line on which the record starts, from 1
  // Why the record cannot be used: a field that is not valid UTF-8, or a quote never closed (which would
  // otherwise swallow the rest of the text into one field). The fields are then not to be used.
  std::optional<std::string> error;
  bool unclosed_quote = false;  // the error is a quote never closed
};

class CsvReader {
 public:
  explicit CsvReader(std::string_view text);

  // The next record into `out` (its field buffers are reused); false at the end of the text.
  bool next(CsvRecord& out);

 private:
  std::string_view text_;
  size_t pos_ = 0;
  size_t line_ = 1;
};

}  // namespace plixa
