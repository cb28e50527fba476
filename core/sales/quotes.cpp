/*
 * Prices, stores, updates and reads quotes, and turns one into a sales order. A new quote is
 * priced first, then its head row goes in, then its lines; conversion runs the other way, reading
 * head and lines back into an order request, passing that to create_sales_order and marking the
 * quote last. Reads differ in strictness: the list skips rows it cannot read, while conversion
 * throws. List and detail both join customers, so a quote without its customer row appears in
 * neither.
 */
#include "core/sales/quotes.h"

#include <SQLiteCpp/Statement.h>

#include "core/platform/bind.h"
#include "core/platform/numbers.h"
#include "core/platform/row_reading.h"
#include "core/platform/savepoint.h"
#include "core/util/error.h"
#include "core/util/ids.h"

namespace plixa {

namespace {

// The match is exact and case-sensitive, so "Sent" is refused.
bool is_quote_status(const std::string& s) { return s == "draft" || s == "sent" || s == "expired" || s == "converted"; }

}  // namespace

QuoteCreated create_quote(SQLite::Database& db, const CreateQuote& input) {
  SavepointGuard sp(db);
  // Numbered after the savepoint opens, so whatever the numbering writes is undone along with the
  // quote if a later step throws.
  QuoteCreated created{new_uuid_v4(), next_document_number(db, "quote")};
  // Pricing precedes the insert because the head row stores the totals and the tax rate id that
  // was settled on.
  const auto [tax_rate_id, t] = price_new_document(db, input.customer_id, input.tax_rate, input.lines);

  SQLite::Statement head(db,
                         "INSERT INTO quotes (id, quote_number, customer_id, status, expiration_date, subtotal, tax, "
                         "total, notes, tax_rate_id) VALUES (?1, ?2, ?3, 'draft', ?4, ?5, ?6, ?7, ?8, ?9)");
  head.bind(1, created.id);
  head.bind(2, created.quote_number);
  head.bind(3, input.customer_id);
  bind_opt(head, 4, input.expiration_date);
  head.bind(5, t.subtotal);
  head.bind(6, t.tax);
  head.bind(7, t.total);
  bind_opt(head, 8, input.notes);
  bind_opt(head, 9, tax_rate_id);
  head.exec();
  // The lines carry created.id as their quote_id, so the head goes in first. Positions start at 0,
  // and conversion later reads the lines back in that order.
  insert_document_lines(db, LineTable::Quote, created.id, input.lines, 0);
  sp.commit();
  return created;
}

void update_quote(SQLite::Database& db, const UpdateQuote& input) {
  if (input.status && !is_quote_status(*input.status)) throw Error("Invalid status: " + *input.status);
  SQLite::Statement st(
      db,
      "UPDATE quotes SET expiration_date = COALESCE(?1, expiration_date), notes = COALESCE(?2, notes), "
      "status = COALESCE(?3, status), updated_at = datetime('now') WHERE id = ?4");
  // An absent field binds as NULL, which COALESCE replaces with the stored value. An empty string
  // is not NULL, so it does overwrite.
  bind_opt(st, 1, input.expiration_date);
  bind_opt(st, 2, input.notes);
  bind_opt(st, 3, input.status);
  st.bind(4, input.id);
  // exec returns the number of rows matched, even when their values stay the same, so 0 means that
  // no quote has this id.
  if (st.exec() == 0) throw Error("Quote not found");
}

SalesOrderCreated convert_quote_to_order(SQLite::Database& db, const std::string& quote_id) {
  SavepointGuard sp(db);
  CreateSalesOrder order;
  std::string status;
  // A missing row, an unreadable column and a database error all end in the same message. The
  // statement lives only inside this block, so it is finished before the order is written.
  try {
    SQLite::Statement q(db, "SELECT customer_id, status, notes, tax_rate_id FROM quotes WHERE id = ?1");
    q.bind(1, quote_id);
    std::optional<std::string> tax_rate_id;
    if (!q.executeStep() || !read_text(q.getColumn(0), order.customer_id) || !read_text(q.getColumn(1), status) ||
        !read_opt_text(q.getColumn(2), order.notes) || !read_opt_text(q.getColumn(3), tax_rate_id))
      throw Error("Quote not found");
    // The quote settled its rate when it was made: none stays none, the customer's default is not asked again.
    order.tax_rate = tax_rate_id ? DocumentTaxRate::rate(*tax_rate_id) : DocumentTaxRate::none();
  } catch (const SQLite::Exception&) {
    throw Error("Quote not found");
  }
  // This is the only status that blocks; draft, sent and expired quotes go on.
  if (status == "converted") throw Error("Quote has already been converted");

  SQLite::Statement lines(db,
                          "SELECT part_id, description, qty, unit_price FROM quote_lines WHERE quote_id = ?1 "
                          "ORDER BY sort_order");
  lines.bind(1, quote_id);
  while (lines.executeStep()) {
    // The strict readers throw on a bad value, so an order cannot silently lose a line. Braces
    // evaluate left to right, so the first bad column is the one reported.
    LineItemInput line{strict_opt_text(lines, 0), strict_opt_text(lines, 1), required_number(lines, 2),
                       required_number(lines, 3)};
    order.lines.push_back(std::move(line));
  }

  // The request carries lines and a rate id but no totals, so the quote's stored tax is not copied
  // over.
  SalesOrderCreated created = create_sales_order(db, order);
  SQLite::Statement mark(db,
                         "UPDATE quotes SET status = 'converted', converted_to_order_id = ?1, "
                         "updated_at = datetime('now') WHERE id = ?2");
  mark.bind(1, created.id);
  mark.bind(2, quote_id);
  mark.exec();
  sp.commit();
  return created;
}

std::vector<QuoteSummary> list_quotes(SQLite::Database& db, const DocumentFilter& filter) {
  // WHERE 1=1 lets the filter start each condition with AND; the filter also relies on the alias
  // d.
  std::string sql =
      "SELECT d.id, d.quote_number, c.name, d.status, d.total, d.expiration_date, d.created_at FROM quotes d "
      "JOIN customers c ON c.id = d.customer_id WHERE 1=1";
  append_document_filter(sql, filter, "quote_number");
  sql += " ORDER BY d.created_at DESC LIMIT 500";
  SQLite::Statement st(db, sql);
  bind_document_filter(st, filter);
  std::vector<QuoteSummary> out;
  while (st.executeStep()) {
    QuoteSummary s;
    // A skipped row has already used up one of the 500, so the result can be shorter than the
    // limit.
    if (read_text(st.getColumn(0), s.id) && read_text(st.getColumn(1), s.quote_number) &&
        read_text(st.getColumn(2), s.customer_name) && read_text(st.getColumn(3), s.status) &&
        read_number(st.getColumn(4), s.total) && read_opt_text(st.getColumn(5), s.expiration_date) &&
        read_text(st.getColumn(6), s.created_at))
      out.push_back(std::move(s));
  }
  return out;
}

QuoteDetail get_quote_detail(SQLite::Database& db, const std::string& quote_id) {
  SQLite::Statement st(db,
                       "SELECT d.id, d.quote_number, d.customer_id, c.name, d.status, d.expiration_date, d.subtotal, "
                       "d.tax, d.total, d.notes, d.converted_to_order_id, d.created_at, c.terms FROM quotes d "
                       "JOIN customers c ON c.id = d.customer_id WHERE d.id = ?1");
  st.bind(1, quote_id);
  if (!st.executeStep()) throw Error(kNoRows);
  // The values are positional and must follow the member order of QuoteDetail. The closing {}
  // stands for lines; customer_terms comes after it and is set separately.
  QuoteDetail q{st.getColumn(0).getString(),
                st.getColumn(1).getString(),
                st.getColumn(2).getString(),
                st.getColumn(3).getString(),
                st.getColumn(4).getString(),
                opt_column(st.getColumn(5)),
                st.getColumn(6).getDouble(),
                st.getColumn(7).getDouble(),
                st.getColumn(8).getDouble(),
                opt_column(st.getColumn(9)),
                opt_column(st.getColumn(10)),
                st.getColumn(11).getString(),
                {}};
  q.customer_terms = opt_column(st.getColumn(12));
  q.lines = read_document_lines(db, "quote_lines", "quote_id", quote_id, false);
  return q;
}

}  // namespace plixa
