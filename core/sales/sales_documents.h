// What quotes, sales orders and invoices share: the line input and the line output, the tax rate of a new
// document, the totals rule and the writing and reading of their lines.
//
//   double rate = lookup_tax_rate(db, tax_rate_id);          // 0 for none, an unknown or a deactivated rate
//   DocumentTotals t = document_totals(subtotal, rate);      // tax, then total, each to cents
//   insert_document_lines(db, LineTable::SalesOrder, order_id, lines, 0);
//
// Everything here runs on the caller's connection inside the caller's savepoint and opens none of its own.
#pragma once
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plixa {

// One line as the page sends it for a quote or a sales order.
struct LineItemInput {
  std::optional<std::string> part_id;
  std::optional<std::string> description;  // none: the part's description
  double qty = 0.0;
  double unit_price = 0.0;
};

// One line of a document's detail. Quote and invoice lines ship nothing: their qty_shipped is 0.
struct DocumentLine {
  std::string id;
  std::optional<std::string> part_id;
  std::optional<std::string> part_number;
  std::optional<std::string> description;
  double qty = 0.0;
  double unit_price = 0.0;
  double line_total = 0.0;
  double qty_shipped = 0.0;
};

// The tax rate a new quote or order asks for. Not chosen: the customer's default rate. Chosen without an id:
// no tax, even for a customer with a default rate ("No tax" on the page).
struct DocumentTaxRate {
  bool chosen = false;
  std::optional<std::string> id;

  static DocumentTaxRate customer_default() { return {}; }
  static DocumentTaxRate none() { return {true, std::nullopt}; }
  static DocumentTaxRate rate(std::string id) { return {true, std::move(id)}; }
};

struct DocumentTotals {
  double subtotal = 0.0;
  double tax = 0.0;
  double total = 0.0;
};

// The active rate's fraction (0.0875 for 8.75 %); 0 without an id and for any failure (unknown, deactivated,
// unreadable). Never falls back to the customer's default.
double lookup_tax_rate(SQLite::Database& db, const std::optional<std::string>& tax_rate_id);

// The id a new document stores: the chosen one (or none), else the customer's default_tax_rate_id (none when the
// customer cannot be read). An id that names no rate is refused later by the header's foreign key.
std::optional<std::string> resolve_document_tax_rate(SQLite::Database& db, const std::string& customer_id,
                                                     const DocumentTaxRate& choice);

// The tax rate id a new quote or order stores, and its totals from the input lines.
struct PricedDocument {
  std::optional<std::string> tax_rate_id;
  DocumentTotals totals;
};
PricedDocument price_new_document(SQLite::Database& db, const std::string& customer_id, const DocumentTaxRate& choice,
                                  const std::vector<LineItemInput>& lines);

// qty × unit_price to cents. Error("Line amount is out of range") when it is not a finite number.
double line_amount(double qty, double unit_price);

// Tax = rate × subtotal and total = subtotal + tax, each to cents; the subtotal is taken to cents first.
DocumentTotals document_totals(double subtotal, double rate);

// The sum of the lines' amounts, to cents.
double lines_subtotal(const std::vector<LineItemInput>& lines);

enum class LineTable { Quote, SalesOrder };

// Inserts the lines in input order at positions first_position, first_position + 1, ...; each gets a new id, the
// part's description when it brings none, and its amount. Returns the ids in input order.
std::vector<std::string> insert_document_lines(SQLite::Database& db, LineTable table, const std::string& document_id,
                                               const std::vector<LineItemInput>& lines, int64_t first_position);

// Rewrites the order's subtotal, tax, total and updated_at from its stored lines and its stored tax rate id.
// Error("Query returned no rows") for an unknown order; database errors pass through; writes only at the end.
void recompute_sales_order_totals(SQLite::Database& db, const std::string& order_id);

// Reads the rows of a line query whose columns are: id, part id, part number, description, qty, unit price, line
// total and, when `with_qty_shipped`, qty shipped. A row of other types is left out.
std::vector<DocumentLine> collect_document_lines(SQLite::Statement& rows, bool with_qty_shipped);

// The line query of a document: `table` and `owner_column` are fixed names chosen by the caller, never input.
std::vector<DocumentLine> read_document_lines(SQLite::Database& db, const char* table, const char* owner_column,
                                              const std::string& document_id, bool with_qty_shipped);

// The list filters of the sales documents: empty texts filter nothing.
struct DocumentFilter {
  std::optional<std::string> search;
  std::optional<std::string> status;
};

// Whether the search text counts (is there and not empty).
bool searches(const DocumentFilter& filter);

// Appends " AND d.status = ?n" and a search for ?m in the document's number or its customer's name (`c` joined
// on d.customer_id) for the filters that count, and returns how many parameters they took. The customers are
// searched once, before the documents, so a document is not joined to its customer only to be left out.
// `bind_document_filter` binds them from parameter 1 on.
int append_document_filter(std::string& sql, const DocumentFilter& filter, const char* number_column);
void bind_document_filter(SQLite::Statement& st, const DocumentFilter& filter);

// Reading a source row strictly: a value of another type fails with the column named, so nothing is copied
// short of a line.
std::optional<std::string> strict_opt_text(SQLite::Statement& st, int index);

}  // namespace plixa
