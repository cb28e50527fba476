/*
 * Builds an import preview in a single pass over the CSV records and turns the result into JSON.
 * The first record supplies the header; each later one is counted and, if the reader could split
 * it, checked by read_import_row for the chosen kind. Refusals and dropped values become notes for
 * the whole text, while displayed rows stop at max_rows.
 */
#include "core/exchange/csv_preview.h"

#include "core/util/csv_cells.h"
#include "core/util/csv_reader.h"

namespace plixa {

namespace {

std::vector<std::string> trimmed_cells(const std::vector<std::string>& fields) {
  std::vector<std::string> out;
  out.reserve(fields.size());
  for (size_t k = 0; k < fields.size(); ++k) out.push_back(csv_trimmed_cell(fields, k));
  return out;
}

Json notes_json(const std::vector<CsvPreviewNote>& notes) {
  Json out = Json::array();
  for (const CsvPreviewNote& n : notes) out.push_back(Json{{"row", n.row}, {"line", n.line}, {"message", n.message}});
  return out;
}

}  // namespace

CsvPreview preview_csv_import(std::string_view csv, ImportKind kind, size_t max_rows) {
  CsvPreview preview;
  CsvReader reader(csv);
  CsvRecord record;
  if (!reader.next(record)) return preview;
  // Only an open quote ends the preview here; any other header error leaves the header empty and
  // the data rows are still read.
  if (record.unclosed_quote) {
    preview.error = import_row_message(1, *record.error);
    return preview;
  }
  if (!record.error) preview.header = trimmed_cells(record.fields);
  for (uint64_t row = 2; reader.next(record); ++row) {
    ++preview.row_count;
    if (record.error) {
      preview.refused.push_back({row, record.line, import_row_message(row, *record.error)});
    } else {
      ImportRowReading reading = read_import_row(kind, record.fields);
      if (reading.refusal) preview.refused.push_back({row, record.line, import_row_message(row, *reading.refusal)});
      for (const std::string& text : reading.left_out)
        preview.left_out.push_back({row, record.line, import_row_message(row, text)});
    }
    // This check must follow the counting and the notes, or they would stop at max_rows too.
    if (preview.rows.size() >= max_rows) continue;
    CsvPreviewRow r;
    r.row = row;
    r.line = record.line;
    // The bare reason goes here, without the "Row n:" prefix of the refused note. A row refused by
    // read_import_row instead keeps its cells and gets no error.
    if (record.error)
      r.error = record.error;
    else
      r.cells = trimmed_cells(record.fields);
    preview.rows.push_back(std::move(r));
  }
  return preview;
}

Json csv_preview_json(const CsvPreview& preview) {
  Json rows = Json::array();
  for (const CsvPreviewRow& r : preview.rows) {
    Json row{{"row", r.row}, {"line", r.line}, {"cells", r.cells}};
    if (r.error) row["error"] = *r.error;
    rows.push_back(std::move(row));
  }
  Json out{{"header", preview.header},
           {"rows", std::move(rows)},
           {"row_count", preview.row_count},
           {"refused", notes_json(preview.refused)},
           {"left_out", notes_json(preview.left_out)}};
  if (preview.error) out["error"] = *preview.error;
  return out;
}

}  // namespace plixa
