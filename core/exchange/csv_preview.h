// What a CSV import will read from a file, before it is imported: the settings' "Import Data" card shows this
// instead of splitting the text itself, so quoted commas, line breaks inside quotes, a byte-order mark and CR/LF
// line ends come out as the import takes them.
//
// The text is read with the import's own reader (core/util/csv_reader.h) and its cells are trimmed as the
// import trims them. The first record is the header; the data rows are numbered from 2, by record, as the
// import's "Row {n}: ..." messages number them. Every row of the file is also read as the import of the chosen
// kind reads it, so the preview lists, with their lines, each row the import will refuse and each value it will
// leave out, in the import's own words. Nothing is written.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/exchange/csv_imports.h"
#include "core/util/json.h"

namespace plixa {

struct CsvPreviewRow {
  uint64_t row = 0;                  // as the import's messages number it, from 2
  size_t line = 0;                   // the line of the text it starts on, from 1
  std::vector<std::string> cells;    // trimmed; empty when `error` is set
  std::optional<std::string> error;  // why the import will refuse the record as it reads it
};

// A message of the import about one row, with the line of the text that row starts on.
struct CsvPreviewNote {
  uint64_t row = 0;
  size_t line = 0;
  std::string message;  // as the import will report it: "Row {n}: ..."
};

struct CsvPreview {
  std::vector<std::string> header;       // trimmed
  std::vector<CsvPreviewRow> rows;       // the first data rows, at most the number asked for
  uint64_t row_count = 0;                // every data row of the text
  std::vector<CsvPreviewNote> refused;   // every row the import will skip, as its `errors` will say
  std::vector<CsvPreviewNote> left_out;  // every value an imported row will lack, as its `left_out` will say
  // The header leaves a quote open, which takes the whole file: the import refuses it with this message.
  std::optional<std::string> error;
};

inline constexpr size_t kCsvPreviewRows = 5;

CsvPreview preview_csv_import(std::string_view csv, ImportKind kind, size_t max_rows = kCsvPreviewRows);

// {"header": [...], "rows": [{"row", "line", "cells"[, "error"]}...], "row_count": n,
//  "refused": [{"row", "line", "message"}...], "left_out": [...][, "error"]}.
Json csv_preview_json(const CsvPreview& preview);

}  // namespace plixa
