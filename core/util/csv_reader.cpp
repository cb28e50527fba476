/*
 * Splits CSV text into records, one per call of next(), with a position and a line number carried
 * between calls. The reader holds only a view, so the text must outlive it. Within a record, plain
 * runs are copied in one go and special characters are handled singly, by whether a quote is open.
 * A bad record still returns true with its error set, so a caller must look at the error before
 * using the fields.
 */
#include "core/util/csv_reader.h"

#include "core/util/utf8.h"

namespace plixa {

namespace {

// The 1-based position of the first field that is not valid UTF-8, or 0.
size_t first_invalid_field(const std::vector<std::string>& fields, size_t count) {
  for (size_t k = 0; k < count; ++k)
    if (!is_valid_utf8(fields[k])) return k + 1;
  return 0;
}

}  // namespace

CsvReader::CsvReader(std::string_view text) : text_(text) {
  if (text_.starts_with("\xEF\xBB\xBF")) pos_ = 3;
}

bool CsvReader::next(CsvRecord& out) {
  const size_t n = text_.size();
  // Empty lines yield no record.
  while (pos_ < n && (text_[pos_] == '\n' || text_[pos_] == '\r')) {
    if (text_[pos_] == '\r' && pos_ + 1 < n && text_[pos_ + 1] == '\n') ++pos_;
    ++pos_;
    ++line_;
  }
  if (pos_ >= n) return false;

  out.line = line_;
  out.error.reset();
  out.unclosed_quote = false;
  size_t count = 0;
  // Reuses a string left from an earlier record when there is one. Growing the vector may move its
  // strings, so `cur` must be set again from each call's result.
  auto field = [&]() -> std::string& {
    if (count == out.fields.size()) out.fields.emplace_back();
    std::string& f = out.fields[count++];
    f.clear();
    return f;
  };

  std::string* cur = &field();
  bool in_quotes = false;
  bool at_field_start = true;
  size_t quote_line = 0;
  while (pos_ < n) {
    // The plain run up to the next special character, copied at once.
    size_t run = pos_;
    if (in_quotes) {
      while (run < n && text_[run] != '"' && text_[run] != '\n' && text_[run] != '\r') ++run;
    } else {
      while (run < n && text_[run] != '"' && text_[run] != ',' && text_[run] != '\n' && text_[run] != '\r') ++run;
    }
    if (run > pos_) {
      cur->append(text_.data() + pos_, run - pos_);
      at_field_start = false;
      pos_ = run;
      if (pos_ >= n) break;
    }
    const char c = text_[pos_];
    if (in_quotes) {
      if (c == '"') {
        if (pos_ + 1 < n && text_[pos_ + 1] == '"') {
          cur->push_back('"');
          pos_ += 2;
        } else {
          in_quotes = false;
          ++pos_;
        }
      } else {
        // A line break inside quotes belongs to the field.
        if (c == '\n' || (c == '\r' && !(pos_ + 1 < n && text_[pos_ + 1] == '\n'))) ++line_;
        cur->push_back(c);
        ++pos_;
      }
      continue;
    }
    if (c == '"') {
      if (at_field_start) {
        in_quotes = true;
        quote_line = line_;
      } else {
        cur->push_back('"');
      }
      // Stays false after a closing quote too, so a later quote in the same field is kept as a
      // character and does not open a new quoted part.
      at_field_start = false;
      ++pos_;
    } else if (c == ',') {
      // The new field exists before anything is read into it, so "a," at the end of the text gives
      // two fields, the second empty.
      cur = &field();
      at_field_start = true;
      ++pos_;
    } else {  // the end of the record
      // Steps over the CR of a CRLF so that the pair counts as one line.
      if (c == '\r' && pos_ + 1 < n && text_[pos_ + 1] == '\n') ++pos_;
      ++pos_;
      ++line_;
      break;
    }
  }
  // Drops fields left over from a longer earlier record.
  out.fields.resize(count);
  if (in_quotes) {
    out.unclosed_quote = true;
    out.error = "the quote opened on line " + std::to_string(quote_line) + " is never closed";
  } else if (size_t bad = first_invalid_field(out.fields, count)) {
    out.error = "field " + std::to_string(bad) + " is not valid UTF-8";
  }
  return true;
}

}  // namespace plixa
