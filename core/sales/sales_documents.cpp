/*
 * Holds the pricing, line storage and list filtering that sales documents share. Amounts build up
 * in one direction, from line to subtotal to tax to total, and each passes through finite_money. A
 * new document is priced from its input lines, while a stored order is priced again from its saved
 * line totals. Tax takes two steps, choosing a rate id and then looking up its rate, and a failed
 * lookup means no tax instead of an error. The two filter functions are a pair: one writes
 * placeholders, the other binds them in the same order.
 */
#include "core/sales/sales_documents.h"

#include <cmath>

#include "core/platform/bind.h"
#include "core/platform/row_reading.h"
#include "core/util/bounds.h"
#include "core/util/error.h"
#include "core/util/ids.h"
#include "core/util/money.h"

namespace plixa {

namespace {

// An empty string means the same as no filter, so blank search fields do not narrow a list.
bool counts(const std::optional<std::string>& filter) { return filter && !filter->empty(); }

// The line's own description, else its part's (none when the part cannot be read or has none).
std::optional<std::string> line_description(SQLite::Database& db, const LineItemInput& line) {
  // Only an absent description falls back to the part; an empty one is kept as given.
  if (line.description) return line.description;
  if (!line.part_id) return std::nullopt;
  try {
    SQLite::Statement st(db, "SELECT description FROM parts WHERE id = ?1");
    st.bind(1, *line.part_id);
    if (!st.executeStep()) return std::nullopt;
    return opt_column(st.getColumn(0));
  } catch (const SQLite::Exception&) {
    return std::nullopt;
  }
}

// The range check runs before the rounding and gives the same message for a line, a subtotal, a
// tax or a total.
double finite_money(double amount) { return round_cents(check_sum("Line amount is out of range", amount)); }

}  // namespace

// The rate is a fraction: 0.0625 on 100 gives 6.25. No id, an unknown or inactive rate and an
// unreadable value all come out as 0.
double lookup_tax_rate(SQLite::Database& db, const std::optional<std::string>& tax_rate_id) {
  if (!tax_rate_id) return 0.0;
  try {
    SQLite::Statement st(db, "SELECT rate FROM tax_rates WHERE id = ?1 AND is_active = 1");
    st.bind(1, *tax_rate_id);
    if (!st.executeStep()) return 0.0;
    double rate = 0.0;
    // An infinite rate times a subtotal of 0 would give NaN, so such values are dropped here.
    if (!read_number(st.getColumn(0), rate) || !std::isfinite(rate)) return 0.0;
    return rate;
  } catch (const SQLite::Exception&) {
    return 0.0;
  }
}

std::optional<std::string> resolve_document_tax_rate(SQLite::Database& db, const std::string& customer_id,
                                                     const DocumentTaxRate& choice) {
  // A choice without an id is a deliberate "no tax" and is returned as it is; the customer's
  // default is asked only when nothing was chosen. The chosen id is not checked here.
  if (choice.chosen) return choice.id;
  try {
    SQLite::Statement st(db, "SELECT default_tax_rate_id FROM customers WHERE id = ?1");
    st.bind(1, customer_id);
    if (!st.executeStep()) return std::nullopt;
    std::optional<std::string> id;
    if (!read_opt_text(st.getColumn(0), id)) return std::nullopt;
    return id;
  } catch (const SQLite::Exception&) {
    return std::nullopt;
  }
}

PricedDocument price_new_document(SQLite::Database& db, const std::string& customer_id, const DocumentTaxRate& choice,
                                  const std::vector<LineItemInput>& lines) {
  // Summing first means an amount out of range is refused before any query runs.
  const double subtotal = lines_subtotal(lines);
  PricedDocument priced;
  priced.tax_rate_id = resolve_document_tax_rate(db, customer_id, choice);
  // The id is returned even if its rate came out as 0, so a document can name a rate and still
  // carry no tax.
  priced.totals = document_totals(subtotal, lookup_tax_rate(db, priced.tax_rate_id));
  return priced;
}

// Rounding happens per line: 0.7 x 0.49 is 0.343 and becomes 0.34, so three such lines make 1.02,
// not the 1.03 that rounding their raw sum would give.
double line_amount(double qty, double unit_price) { return finite_money(qty * unit_price); }

// Tax is taken on the rounded subtotal, and the total adds the two rounded parts, so the stored
// figures add up. With 99.99 at 0.0825 the tax is 8.249175, stored as 8.25, and the total is
// 108.24.
DocumentTotals document_totals(double subtotal, double rate) {
  DocumentTotals t;
  t.subtotal = finite_money(subtotal);
  t.tax = finite_money(rate * t.subtotal);
  t.total = finite_money(t.subtotal + t.tax);
  return t;
}

double lines_subtotal(const std::vector<LineItemInput>& lines) {
  double sum = 0.0;
  for (const LineItemInput& line : lines) sum += line_amount(line.qty, line.unit_price);
  // The amounts are already in cents; this last rounding removes the drift of adding binary
  // fractions.
  return finite_money(sum);
}

std::vector<std::string> insert_document_lines(SQLite::Database& db, LineTable table, const std::string& document_id,
                                               const std::vector<LineItemInput>& lines, int64_t first_position) {
  // Both statements take the same eight values in the same order, so one set of binds serves
  // either table.
  const char* sql =
      table == LineTable::Quote
          ? "INSERT INTO quote_lines (id, quote_id, part_id, description, qty, unit_price, line_total, sort_order) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"
          : "INSERT INTO sales_order_lines (id, sales_order_id, part_id, description, qty, unit_price, line_total, "
            "sort_order) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)";
  std::vector<std::string> ids;
  int64_t position = first_position;
  for (const LineItemInput& line : lines) {
    std::string id = new_uuid_v4();
    SQLite::Statement st(db, sql);
    st.bind(1, id);
    st.bind(2, document_id);
    bind_opt(st, 3, line.part_id);
    // The part's description is copied into the line, so later changes to the part leave existing
    // documents as they were.
    bind_opt(st, 4, line_description(db, line));
    st.bind(5, line.qty);
    st.bind(6, line.unit_price);
    // This is the same function that lines_subtotal uses, so the stored line totals agree with the
    // subtotal in the head.
    st.bind(7, line_amount(line.qty, line.unit_price));
    // A caller can append by passing the next free position; starting from 0, three lines get 0, 1
    // and 2.
    st.bind(8, static_cast<int64_t>(position++));
    st.exec();
    ids.push_back(std::move(id));
  }
  return ids;
}

void recompute_sales_order_totals(SQLite::Database& db, const std::string& order_id) {
  // SUM over no rows is NULL, which COALESCE turns into 0.0. An aggregate always yields one row,
  // so the step's result needs no check.
  SQLite::Statement sum(db, "SELECT COALESCE(SUM(line_total), 0.0) FROM sales_order_lines WHERE sales_order_id = ?1");
  sum.bind(1, order_id);
  sum.executeStep();
  const double subtotal = sum.getColumn(0).getDouble();

  SQLite::Statement head(db, "SELECT tax_rate_id FROM sales_orders WHERE id = ?1");
  head.bind(1, order_id);
  if (!head.executeStep()) throw Error(kNoRows);
  // The rate is looked up anew, so recomputing an order whose rate has since been switched off
  // sets its tax to 0.
  const DocumentTotals t = document_totals(subtotal, lookup_tax_rate(db, opt_column(head.getColumn(0))));

  SQLite::Statement update(db,
                           "UPDATE sales_orders SET subtotal = ?1, tax = ?2, total = ?3, updated_at = datetime('now') "
                           "WHERE id = ?4");
  update.bind(1, t.subtotal);
  update.bind(2, t.tax);
  update.bind(3, t.total);
  update.bind(4, order_id);
  update.exec();
}

// The query must deliver its columns in exactly this order. Column 7 is touched only when
// with_qty_shipped is set, since the select lacks it otherwise. A row with an unreadable value is
// left out.
std::vector<DocumentLine> collect_document_lines(SQLite::Statement& rows, bool with_qty_shipped) {
  std::vector<DocumentLine> out;
  while (rows.executeStep()) {
    DocumentLine l;
    bool ok = read_text(rows.getColumn(0), l.id) && read_opt_text(rows.getColumn(1), l.part_id) &&
              read_opt_text(rows.getColumn(2), l.part_number) && read_opt_text(rows.getColumn(3), l.description) &&
              read_number(rows.getColumn(4), l.qty) && read_number(rows.getColumn(5), l.unit_price) &&
              read_number(rows.getColumn(6), l.line_total) &&
              (!with_qty_shipped || read_number(rows.getColumn(7), l.qty_shipped));
    if (ok) out.push_back(std::move(l));
  }
  return out;
}

std::vector<DocumentLine> read_document_lines(SQLite::Database& db, const char* table, const char* owner_column,
                                              const std::string& document_id, bool with_qty_shipped) {
  std::string sql = "SELECT l.id, l.part_id, p.part_number, l.description, l.qty, l.unit_price, l.line_total";
  if (with_qty_shipped) sql += ", l.qty_shipped";
  // Placeholders cannot stand for table or column names, so these two are joined into the text and
  // must be fixed names from the code. The LEFT JOIN keeps lines that have no part.
  sql += std::string(" FROM ") + table + " l LEFT JOIN parts p ON p.id = l.part_id WHERE l." + owner_column +
         " = ?1 ORDER BY l.sort_order";
  SQLite::Statement st(db, sql);
  st.bind(1, document_id);
  return collect_document_lines(st, with_qty_shipped);
}

bool searches(const DocumentFilter& filter) { return counts(filter.search); }

// The query must already have a WHERE and use the alias d. Status takes the first number and
// search the next: with both set they are ?1 and ?2, with search alone it is ?1. The count
// returned tells the caller how many are taken.
int append_document_filter(std::string& sql, const DocumentFilter& filter, const char* number_column) {
  int n = 0;
  if (counts(filter.status)) sql += " AND d.status = ?" + std::to_string(++n);
  if (searches(filter)) {
    const std::string p = "?" + std::to_string(++n);
    sql += std::string(" AND (d.") + number_column + " LIKE '%' || " + p +
           " || '%' OR d.customer_id IN (SELECT id FROM customers WHERE name LIKE '%' || " + p + " || '%'))";
  }
  return n;
}

// Must get the same filter as append_document_filter, because the numbers match only if both make
// the same tests in the same order.
void bind_document_filter(SQLite::Statement& st, const DocumentFilter& filter) {
  int n = 0;
  if (counts(filter.status)) st.bind(++n, *filter.status);
  if (searches(filter)) st.bind(++n, *filter.search);
}

// For callers that must not skip bad data: an unreadable value raises an error naming the column,
// while NULL is simply an empty result.
std::optional<std::string> strict_opt_text(SQLite::Statement& st, int index) {
  const SQLite::Column c = st.getColumn(index);
  std::optional<std::string> out;
  require_readable(read_opt_text(c, out), st, index);
  return out;
}

}  // namespace plixa
