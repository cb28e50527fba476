#include "core/exchange/csv_imports.h"

#include <cmath>

#include "core/master_data/customers.h"
#include "core/master_data/parts.h"
#include "core/master_data/vendors.h"
#include "core/platform/numbers.h"
#include "core/platform/savepoint.h"
#include "core/platform/statement_cache.h"
#include "core/util/csv_cells.h"
#include "core/util/csv_reader.h"
#include "core/util/error.h"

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

// A cell that the row may be created without: its value, or the message that tells why it was left out (none
// when the cell was empty, which is no loss).
template <typename T>
struct Lenient {
  std::optional<T> value;
  std::optional<std::string> left_out;
};

std::string left_out_message(const Fields& f, size_t pos, const char* column, const char* reason) {
  return std::string(column) + " \"" + csv_text_cell(f, pos).value_or("") + "\" " + reason + "; left empty";
}

// A number that may be left out: none unless it is a finite nonnegative number.
Lenient<double> lenient_number(const Fields& f, size_t pos, const char* column) {
  NumberCell c = number_cell(f, pos);
  const std::optional<double>& v = c.value;
  if (c.ok && !v) return {};
  const char* why = !v                   ? "is not a number"
                    : !std::isfinite(*v) ? "is not a finite number"
                    : *v < 0.0           ? "is negative"
                                         : nullptr;
  if (why) return {std::nullopt, left_out_message(f, pos, column, why)};
  return {v, std::nullopt};
}

bool signed_digits(const std::string& s) {
  size_t k = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
  return k < s.size() && s.find_first_not_of("0123456789", k) == std::string::npos;
}

// A whole number that may be left out: none unless it is a nonnegative 32-bit integer.
Lenient<int64_t> lenient_whole(const Fields& f, size_t pos, const char* column) {
  std::string s = csv_trimmed_cell(f, pos);
  if (s.empty()) return {};
  auto v = parse_csv_int32(s);
  if (v && *v >= 0) return {*v, std::nullopt};
  const char* why = v ? "is negative" : signed_digits(s) ? "is out of range" : "is not a whole number";
  return {std::nullopt, left_out_message(f, pos, column, why)};
}

// A row turned into its creation record, or the message that refuses it.
template <typename Input>
struct RowInput {
  std::optional<Input> input;
  std::string refusal;
  std::vector<std::string> left_out;  // the values the row is created without, and why
};

// The row's creation record, refused when the creation's own checks refuse it: nothing is written.
template <typename Input, typename Build, typename Check>
RowInput<Input> checked_row(const Fields& f, Build build, Check check) {
  RowInput<Input> r = build(f);
  if (!r.input) return r;
  try {
    check(*r.input);
  } catch (const std::exception& e) {
    return {std::nullopt, e.what(), {}};
  }
  return r;
}

// Rows checked and waiting for their numbers: a block of them takes its numbers in one step.
constexpr size_t kRowsPerBlock = 1000;

// The rows of the file after its header, each checked and then written; nullopt when `own_savepoints` is off and
// a row failed part-way through its writes. Without savepoints of their own the checked rows are written in
// blocks, each block's numbers taken at once; the refused rows take none, so every written row has the number
// it would have had alone. With savepoints each row takes its own number inside its savepoint.
template <typename Input, typename Build, typename Check, typename Write>
std::optional<ImportResult> write_rows(SQLite::Database& db, std::string_view csv, const std::string& kind, Build build,
                                       Check check, Write write, bool own_savepoints, const ImportProgress& progress) {
  ImportResult result;
  auto refuse = [&](uint64_t row, const std::string& text) {
    result.errors.push_back(import_row_message(row, text));
    ++result.skipped;
  };
  std::vector<Input> block;
  auto write_block = [&] {
    if (block.empty()) return true;
    try {
      const DocumentNumbers numbers = take_document_numbers(db, kind, block.size());
      for (size_t i = 0; i < block.size(); ++i) write(block[i], numbers.at(i));
    } catch (const std::exception&) {
      return false;
    }
    result.imported += block.size();
    block.clear();
    return true;
  };
  CsvReader reader(csv);
  CsvRecord record;
  reader.next(record);
  // Every row runs the same statements: each is prepared once for the file.
  StatementScope statements(db);
  for (uint64_t row = 2; reader.next(record); ++row) {
    if (progress && row > 2 && (row - 2) % kImportProgressRows == 0) progress(row - 2);
    if (record.error) {
      refuse(row, *record.error);
      continue;
    }
    RowInput<Input> r = checked_row<Input>(record.fields, build, check);
    if (!r.input) {
      refuse(row, r.refusal);
      continue;
    }
    if (!own_savepoints) {
      block.push_back(std::move(*r.input));
      if (block.size() == kRowsPerBlock && !write_block()) return std::nullopt;
      continue;
    }
    try {
      SavepointGuard sp(db);
      write(*r.input, next_document_number(db, kind));
      sp.commit();
      ++result.imported;
    } catch (const std::exception& e) {
      refuse(row, e.what());
    }
  }
  if (!write_block()) return std::nullopt;
  return result;
}

// A file's rows are written through a page cache of its own size, half the connection's usual one: large
// enough to hold the indexes that each row updates at a random place (the customers' and the audit rows' keys),
// not the whole file, whose table pages go to the log once they leave the cache. A cache that held every page of
// a large file would take all that memory fresh from the system, which costs more than writing the pages early;
// a page the log holds is read back from it if a later row needs it. The usual cache is put back after.
class ImportWriteCache {
 public:
  explicit ImportWriteCache(SQLite::Database& db) : db_(db), kept_(db.execAndGet("PRAGMA cache_size").getInt64()) {
    db_.exec("PRAGMA cache_size=-32768");  // 32 MiB
  }
  ~ImportWriteCache() {
    try {
      db_.exec("PRAGMA cache_size=" + std::to_string(kept_));
    } catch (...) {
    }
  }
  ImportWriteCache(const ImportWriteCache&) = delete;
  ImportWriteCache& operator=(const ImportWriteCache&) = delete;

 private:
  SQLite::Database& db_;
  int64_t kept_;
};

// The loop every kind shares: read the records after the header, build each row's creation record, check it and
// write it. A row is checked before anything of it is written, so a refused row leaves nothing and needs no
// savepoint of its own: the rows go straight into the file's savepoint. Only the database can still refuse a
// checked row part-way through its writes (a number already taken, an unknown vendor); then the file is rolled
// back and read again with each row in a savepoint of its own, which keeps the other rows, as it always has.
template <typename Input, typename Build, typename Check, typename Write>
ImportResult import_rows(SQLite::Database& db, std::string_view csv, const std::string& kind, Build build, Check check,
                         Write write, const ImportProgress& progress) {
  {
    CsvReader reader(csv);
    CsvRecord record;
    if (!reader.next(record)) return {};
    // The header is never read, but a quote it leaves open has taken the whole file: say so.
    if (record.unclosed_quote) return ImportResult{0, 1, {import_row_message(1, *record.error)}};
  }
  ImportWriteCache cache(db);
  {
    SavepointGuard file(db);
    if (std::optional<ImportResult> done = write_rows<Input>(db, csv, kind, build, check, write, false, progress)) {
      file.commit();
      return *done;
    }
  }
  SavepointGuard file(db);
  ImportResult done = *write_rows<Input>(db, csv, kind, build, check, write, true, progress);
  file.commit();
  return done;
}

template <typename T>
std::vector<std::string> left_out_list(const Lenient<T>& cell) {
  if (cell.left_out) return {*cell.left_out};
  return {};
}

RowInput<CreateCustomer> customer_row(const Fields& f) {
  auto name = csv_text_cell(f, 0);
  if (!name) return {std::nullopt, "name is required", {}};
  Lenient<double> credit_limit = lenient_number(f, 5, "credit_limit");
  return {CreateCustomer{*name, csv_text_cell(f, 1), csv_text_cell(f, 2), csv_text_cell(f, 3), csv_text_cell(f, 4),
                         credit_limit.value, std::nullopt},
          {},
          left_out_list(credit_limit)};
}

RowInput<CreateVendor> vendor_row(const Fields& f) {
  auto name = csv_text_cell(f, 0);
  if (!name) return {std::nullopt, "name is required", {}};
  Lenient<int64_t> lead_time = lenient_whole(f, 5, "lead_time_days");
  return {CreateVendor{*name, csv_text_cell(f, 1), csv_text_cell(f, 2), csv_text_cell(f, 3), csv_text_cell(f, 4),
                       lead_time.value},
          {},
          left_out_list(lead_time)};
}

RowInput<CreatePart> part_row(const Fields& f) {
  static const char* const kNumberColumns[] = {"avg_cost", "list_price", "qoh", "reorder_point"};
  std::optional<double> numbers[4];
  for (size_t k = 0; k < 4; ++k) {
    NumberCell c = number_cell(f, 3 + k);
    if (!c.ok || (c.value && !finite_nonnegative(*c.value)))
      return {std::nullopt, std::string(kNumberColumns[k]) + " must be a finite nonnegative number", {}};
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
  return {p, {}, {}};
}

template <typename Input, typename Build, typename Check>
ImportRowReading reading(const Fields& f, Build build, Check check) {
  RowInput<Input> r = checked_row<Input>(f, build, check);
  if (!r.input) return {r.refusal, {}};
  return {std::nullopt, std::move(r.left_out)};
}

}  // namespace

ImportKind import_kind_named(const std::string& name) {
  if (name == "customers") return ImportKind::customers;
  if (name == "vendors") return ImportKind::vendors;
  if (name == "parts") return ImportKind::parts;
  throw Error("Unknown import kind: " + name);
}

ImportRowReading read_import_row(ImportKind kind, const std::vector<std::string>& fields) {
  switch (kind) {
    case ImportKind::customers:
      return reading<CreateCustomer>(fields, customer_row, check_new_customer);
    case ImportKind::vendors:
      return reading<CreateVendor>(fields, vendor_row, check_new_vendor);
    case ImportKind::parts:
      break;
  }
  return reading<CreatePart>(fields, part_row, check_new_part);
}

ImportResult import_customers_csv(SQLite::Database& db, std::string_view csv, const std::optional<std::string>& user_id,
                                  const ImportProgress& progress) {
  return import_rows<CreateCustomer>(
      db, csv, "customer", customer_row, check_new_customer,
      [&](const CreateCustomer& c, const std::string& number) { write_new_customer(db, c, number, user_id); },
      progress);
}

ImportResult import_vendors_csv(SQLite::Database& db, std::string_view csv, const std::optional<std::string>& user_id,
                                const ImportProgress& progress) {
  return import_rows<CreateVendor>(
      db, csv, "vendor", vendor_row, check_new_vendor,
      [&](const CreateVendor& v, const std::string& number) { write_new_vendor(db, v, number, user_id); }, progress);
}

ImportResult import_parts_csv(SQLite::Database& db, std::string_view csv, const std::optional<std::string>& user_id,
                              const ImportProgress& progress) {
  return import_rows<CreatePart>(
      db, csv, "part", part_row, check_new_part,
      [&](const CreatePart& p, const std::string& number) { write_new_part(db, p, number, user_id); }, progress);
}

std::string import_row_message(uint64_t row, const std::string& text) {
  return "Row " + std::to_string(row) + ": " + text;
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
