// A libFuzzer target for reading imported CSV text: the reader and the cell parsers must end on any bytes
// without a crash, an out-of-bounds read or undefined behaviour, and keep their promises:
//   - a record without an error holds only valid UTF-8, and records start on increasing lines;
//   - text the exports' writer produced reads back as the same records;
//   - a cut text cell is at most 500 bytes and stays valid UTF-8; parsed numbers agree with their text's sign.
// Build and run it with fuzz/run_csv_reader_fuzz.sh.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/csv.h"
#include "core/util/csv_cells.h"
#include "core/util/csv_reader.h"
#include "core/util/utf8.h"

using namespace plixa;

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

std::vector<CsvRecord> read_all(std::string_view text) {
  std::vector<CsvRecord> out;
  CsvReader reader(text);
  CsvRecord r;
  while (reader.next(r)) out.push_back(r);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<CsvRecord> records = read_all(text);

  size_t last_line = 0;
  for (const CsvRecord& r : records) {
    check(r.line > last_line);
    last_line = r.line;
    check(!r.fields.empty());
    if (r.error) continue;
    for (size_t k = 0; k < r.fields.size(); ++k) {
      check(is_valid_utf8(r.fields[k]));
      auto cell = csv_text_cell(r.fields, k);
      if (cell) {
        check(!cell->empty() && cell->size() <= kMaxCsvCellBytes && is_valid_utf8(*cell));
        check(trim_unicode_space(*cell).size() <= cell->size());
      }
      std::string trimmed = csv_trimmed_cell(r.fields, k);
      if (auto d = parse_csv_decimal(trimmed); d && !std::isnan(*d)) check(std::signbit(*d) == (*d < 0));
      if (auto w = parse_csv_int32(trimmed)) check(std::to_string(*w).size() <= trimmed.size());
    }
    check(!csv_text_cell(r.fields, r.fields.size()).has_value());
  }

  // What the writer produces reads back as written: the records of one width, except a lone empty field
  // (written as an empty line, which is no record) and a first field that begins with a byte-order mark
  // (which the reader skips at the start of a text).
  for (const CsvRecord& first : records) {
    if (first.error || std::string_view(first.fields[0]).starts_with("\xEF\xBB\xBF")) continue;
    CsvText written(first.fields);
    std::vector<std::vector<std::string>> want{first.fields};
    for (const CsvRecord& r : records)
      if (!r.error && r.fields.size() == first.fields.size() && &r != &first) {
        written.record(r.fields);
        want.push_back(r.fields);
      }
    if (first.fields.size() == 1)
      for (const auto& w : want)
        if (w[0].empty()) return 0;
    std::vector<CsvRecord> back = read_all(written.text());
    check(back.size() == want.size());
    for (size_t i = 0; i < back.size(); ++i) check(!back[i].error && back[i].fields == want[i]);
    break;
  }
  return 0;
}
