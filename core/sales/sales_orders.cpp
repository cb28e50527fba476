/*
 * Keeps sales orders in SQLite as a header row in sales_orders with its rows in sales_order_lines.
 * Creation prices the input lines first and writes the header with finished totals, then the
 * lines. Later additions and removals go the other way: they change the stored lines, recompute
 * the header's totals from them and commit both together. The readers join the customer for its
 * name; the list drops rows it cannot read, while the detail fails when its order is not found.
 */
#include "core/sales/sales_orders.h"

#include <SQLiteCpp/Statement.h>

#include <array>

#include "core/platform/bind.h"
#include "core/platform/numbers.h"
#include "core/platform/row_reading.h"
#include "core/platform/savepoint.h"
#include "core/util/error.h"
#include "core/util/ids.h"
#include "core/util/money.h"

namespace plixa {

namespace {

// Both the check and the error text below walk this array. Its declared size must match the number
// of texts, as a spare slot would hold a null pointer.
constexpr std::array<const char*, 4> kOrderStatuses{"draft", "open", "shipped", "closed"};

bool is_order_status(const std::string& status) {
  for (const char* s : kOrderStatuses)
    if (status == s) return true;
  return false;
}

std::string order_statuses_text() {
  std::string out = "[";
  for (size_t i = 0; i < kOrderStatuses.size(); ++i) out += (i ? ", \"" : "\"") + std::string(kOrderStatuses[i]) + "\"";
  return out + "]";
}

}  // namespace

SalesOrderCreated create_sales_order(SQLite::Database& db, const CreateSalesOrder& input) {
  // Opened before the number is taken, so a failure further down gives the number back along with
  // the rows.
  SavepointGuard sp(db);
  SalesOrderCreated created{new_uuid_v4(), next_document_number(db, "sales_order")};
  const auto [tax_rate_id, t] = price_new_document(db, input.customer_id, input.tax_rate, input.lines);

  SQLite::Statement head(
      db,
      "INSERT INTO sales_orders (id, order_number, customer_id, status, subtotal, tax, total, notes, "
      "tax_rate_id) VALUES (?1, ?2, ?3, 'draft', ?4, ?5, ?6, ?7, ?8)");
  head.bind(1, created.id);
  head.bind(2, created.order_number);
  head.bind(3, input.customer_id);
  head.bind(4, t.subtotal);
  head.bind(5, t.tax);
  head.bind(6, t.total);
  bind_opt(head, 7, input.notes);
  bind_opt(head, 8, tax_rate_id);
  head.exec();
  // The header must be in first, since the lines refer to it by foreign key.
  insert_document_lines(db, LineTable::SalesOrder, created.id, input.lines, 0);
  sp.commit();
  return created;
}

void update_sales_order_status(SQLite::Database& db, const std::string& order_id, const std::string& status) {
  if (!is_order_status(status)) throw Error("Invalid status: " + status + ". Must be one of: " + order_statuses_text());
  SQLite::Statement st(db, "UPDATE sales_orders SET status = ?1, updated_at = datetime('now') WHERE id = ?2");
  st.bind(1, status);
  st.bind(2, order_id);
  // SQLite counts a matched row as changed even when the status stays the same, so 0 means that no
  // order has this id.
  if (st.exec() == 0) throw Error("Sales order not found");
}

std::string add_so_line(SQLite::Database& db, const std::string& order_id, const LineItemInput& line) {
  SavepointGuard sp(db);
  // MAX over no lines is NULL, so the first position is -1 + 1 = 0; with lines at 0 and 2 the next
  // is 3. An unknown order also gets 0 here and is refused by the insert.
  SQLite::Statement next(db,
                         "SELECT COALESCE(MAX(sort_order), -1) + 1 FROM sales_order_lines WHERE sales_order_id = ?1");
  next.bind(1, order_id);
  next.executeStep();
  const int64_t position = next.getColumn(0).getInt64();
  std::string id = insert_document_lines(db, LineTable::SalesOrder, order_id, {line}, position).front();
  recompute_sales_order_totals(db, order_id);
  sp.commit();
  return id;
}

void remove_so_line(SQLite::Database& db, const std::string& line_id) {
  SavepointGuard sp(db);
  std::string order_id;
  double shipped = 0.0;
  // The order's id is read now because the row that holds it is gone by the time the totals are
  // recomputed.
  read_one_or(db, "SELECT sales_order_id, qty_shipped FROM sales_order_lines WHERE id = ?1", line_id, "Line not found",
              [&](SQLite::Statement& read) {
                return read_text(read.getColumn(0), order_id) && read_number(read.getColumn(1), shipped);
              });
  // Its goods have left the warehouse: the line stays as the record of what was shipped against it.
  if (!qty_equal(shipped, 0.0)) throw Error("Shipped lines cannot be removed");
  SQLite::Statement del(db, "DELETE FROM sales_order_lines WHERE id = ?1");
  del.bind(1, line_id);
  del.exec();
  recompute_sales_order_totals(db, order_id);
  sp.commit();
}

std::vector<SalesOrderSummary> list_sales_orders(SQLite::Database& db, const DocumentFilter& filter) {
  // 1=1 lets the filter append its conditions with AND whether or not any of them count.
  std::string sql =
      "SELECT d.id, d.order_number, c.name, d.status, d.total, d.created_at FROM sales_orders d "
      "JOIN customers c ON c.id = d.customer_id WHERE 1=1";
  append_document_filter(sql, filter, "order_number");
  // The limit applies before unreadable rows are dropped, so fewer than 500 can come back though
  // more orders match.
  sql += " ORDER BY d.created_at DESC LIMIT 500";
  SQLite::Statement st(db, sql);
  bind_document_filter(st, filter);
  std::vector<SalesOrderSummary> out;
  while (st.executeStep()) {
    SalesOrderSummary s;
    if (read_text(st.getColumn(0), s.id) && read_text(st.getColumn(1), s.order_number) &&
        read_text(st.getColumn(2), s.customer_name) && read_text(st.getColumn(3), s.status) &&
        read_number(st.getColumn(4), s.total) && read_text(st.getColumn(5), s.created_at))
      out.push_back(std::move(s));
  }
  return out;
}

SalesOrderWithLines get_sales_order_detail(SQLite::Database& db, const std::string& order_id) {
  SQLite::Statement st(db,
                       "SELECT d.id, d.order_number, d.customer_id, c.name, d.status, d.subtotal, d.tax, d.total, "
                       "d.notes, d.created_at, c.terms FROM sales_orders d JOIN customers c ON c.id = d.customer_id "
                       "WHERE d.id = ?1");
  st.bind(1, order_id);
  if (!st.executeStep()) throw Error(kNoRows);
  // Filled by position: the values must keep the order of the struct's fields up to lines, which
  // starts empty.
  SalesOrderWithLines o{st.getColumn(0).getString(),
                        st.getColumn(1).getString(),
                        st.getColumn(2).getString(),
                        st.getColumn(3).getString(),
                        st.getColumn(4).getString(),
                        st.getColumn(5).getDouble(),
                        st.getColumn(6).getDouble(),
                        st.getColumn(7).getDouble(),
                        opt_column(st.getColumn(8)),
                        st.getColumn(9).getString(),
                        {}};
  o.customer_terms = opt_column(st.getColumn(10));
  o.lines = read_document_lines(db, "sales_order_lines", "sales_order_id", order_id, true);
  std::vector<InvoiceGenerated> invoices = order_invoices(db, order_id);
  if (!invoices.empty()) o.invoice = std::move(invoices.front());
  return o;
}

}  // namespace plixa
