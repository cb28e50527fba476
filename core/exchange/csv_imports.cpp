#include "core/exchange/csv_imports.h"

#include <cmath>

#include "core/master_data/customers.h"
#include "core/master_data/parts.h"
#include "core/master_data/vendors.h"
#include "core/platform/savepoint.h"
#include "core/platform/statement_cache.h"
#include "core/util/csv_cells.h"
#include "core/util/csv_reader.h"

namespace plixa {

namespace {

using Fields = std::vector<std::string>;

// A number cell: none when absent or empty after trimming; otherwise its value, or nothing usable (`ok` false).
struct NumberCell {
  bool ok = true;
  std::optional<double> value;
};

NumberCell number_cell(const Fields& f, size_t pos) {
  std::string s = csv_trimmed_cell(f, pos);
  if (s.empty()) return {};
  auto v = parse_csv_decimal(s);
  return {v.has_value(), v};
}

bool finite_nonnegative(double v) { return std::isfinite(v) && v >= 0.0; }

// A number that may be left out: none unless it is a finite nonnegative number.
std::optional<double> lenient_number(const Fields& f, size_t pos) {
  NumberCell c = number_cell(f, pos);
  if (c.value && finite_nonnegative(*c.value)) return c.value;
  return std::nullopt;
}

// A whole number that may be left out: none unless it is a nonnegative 32-bit integer.
std::optional<int64_t> lenient_whole(const Fields& f, size_t pos) {
  auto v = parse_csv_int32(csv_trimmed_cell(f, pos));
  if (v && *v >= 0) return *v;
  return std::nullopt;
}

std::string row_message(uint64_t row, const std::string& text) { return "Row " + std::to_string(row) + ": " + text; }

// A row turned into its creation record, or the message that refuses it.
template <typename Input>
struct RowInput {
  std::optional<Input> input;
  std::string refusal;
};

// The loop every kind shares: read the records after the header, build each row's creation record, create it.
template <typename Input, typename Build, typename Create>
ImportResult import_rows(SQLite::Database& db, std::string_view csv, Build build, Create create) {
  ImportResult result;
  auto refuse = [&](uint64_t row, const std::string& text) {
    result.errors.push_back(row_message(row, text));
    ++result.skipped;
  };
  CsvReader reader(csv);
  CsvRecord record;
  if (!reader.next(record)) return result;
  // The header is never read, but a quote it leaves open has taken the whole file: say so.
  if (record.unclosed_quote) {
    refuse(1, *record.error);
    return result;
  }

  SavepointGuard file(db);
  {
    // Every row runs the same statements: each is prepared once for the file.
    StatementScope statements(db);
    for (uint64_t row = 2; reader.next(record); ++row) {
      if (record.error) {
        refuse(row, *record.error);
        continue;
      }
      RowInput<Input> r = build(record.fields);
      if (!r.input) {
        refuse(row, r.refusal);
        continue;
      }
      try {
        create(*r.input);
        ++result.imported;
      } catch (const std::exception& e) {
        refuse(row, e.what());
      }
    }
  }
  file.commit();
  return result;
}

RowInput<CreateCustomer> customer_row(const Fields& f) {
  auto name = csv_text_cell(f, 0);
  if (!name) return {std::nullopt, "name is required"};
  return {CreateCustomer{*name, csv_text_cell(f, 1), csv_text_cell(f, 2), csv_text_cell(f, 3), csv_text_cell(f, 4),
                         lenient_number(f, 5), std::nullopt},
          {}};
}

RowInput<CreateVendor> vendor_row(const Fields& f) {
  auto name = csv_text_cell(f, 0);
  if (!name) return {std::nullopt, "name is required"};
  return {CreateVendor{*name, csv_text_cell(f, 1), csv_text_cell(f, 2), csv_text_cell(f, 3), csv_text_cell(f, 4),
                       lenient_whole(f, 5)},
          {}};
}

RowInput<CreatePart> part_row(const Fields& f) {
  static const char* const kNumberColumns[] = {"avg_cost", "list_price", "qoh", "reorder_point"};
  std::optional<double> numbers[4];
  for (size_t k = 0; k < 4; ++k) {
    NumberCell c = number_cell(f, 3 + k);
    if (!c.ok || (c.value && !finite_nonnegative(*c.value)))
      return {std::nullopt, std::string(kNumberColumns[k]) + " must be a finite nonnegative number"};
    numbers[k] = c.value;
  }
  CreatePart p;
  p.description = csv_text_cell(f, 0);
  p.category = csv_text_cell(f, 1);
  p.uom = csv_text_cell(f, 2);
  p.avg_cost = numbers[0];
  p.list_price = numbers[1];
  p.qoh = numbers[2];
  p.reorder_point = numbers[3];
  return {p, {}};
}

}  // namespace

ImportResult import_customers_csv(SQLite::Database& db, std::string_view csv,
                                  const std::optional<std::string>& user_id) {
  return import_rows<CreateCustomer>(db, csv, customer_row,
                                     [&](const CreateCustomer& c) { create_customer(db, c, user_id); });
}

ImportResult import_vendors_csv(SQLite::Database& db, std::string_view csv, const std::optional<std::string>& user_id) {
  return import_rows<CreateVendor>(db, csv, vendor_row, [&](const CreateVendor& v) { create_vendor(db, v, user_id); });
}

ImportResult import_parts_csv(SQLite::Database& db, std::string_view csv, const std::optional<std::string>& user_id) {
  return import_rows<CreatePart>(db, csv, part_row, [&](const CreatePart& p) { create_part(db, p, user_id); });
}

std::string join_import_errors(const ImportResult& result) {
  std::string out;
  for (const std::string& e : result.errors) {
    if (!out.empty()) out += "; ";
    out += e;
  }
  return out;
}

Json import_result_json(const ImportResult& result) {
  return Json{{"imported", result.imported}, {"skipped", result.skipped}, {"errors", result.errors}};
}

}  // namespace plixa
