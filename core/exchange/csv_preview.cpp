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

}  // namespace

CsvPreview preview_csv_import(std::string_view csv, size_t max_rows) {
  CsvPreview preview;
  CsvReader reader(csv);
  CsvRecord record;
  if (!reader.next(record)) return preview;
  if (record.unclosed_quote) {
    preview.error = "Row 1: " + *record.error;
    return preview;
  }
  if (!record.error) preview.header = trimmed_cells(record.fields);
  for (uint64_t row = 2; reader.next(record); ++row) {
    ++preview.row_count;
    if (preview.rows.size() >= max_rows) continue;
    CsvPreviewRow r;
    r.row = row;
    r.line = record.line;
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
  Json out{{"header", preview.header}, {"rows", std::move(rows)}, {"row_count", preview.row_count}};
  if (preview.error) out["error"] = *preview.error;
  return out;
}

}  // namespace plixa
