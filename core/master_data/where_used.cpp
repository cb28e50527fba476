/*
 * Collects the document lines that name a part, with one query per document kind and one shared
 * loop that turns rows into structs. Each query joins the line to its document and filters by
 * part, and its lambda copies the columns by position. The document is an inner join and the
 * customer or vendor a left join, so a missing party gives an empty name while a missing document
 * drops the line. Nothing is written.
 */
#include "core/master_data/where_used.h"

#include <SQLiteCpp/Statement.h>

#include "core/master_data/master_rows.h"

namespace plixa {

namespace {

// Runs `sql` with the part id as ?1 and appends every row that `read` accepts.
template <typename Row, typename Read>
std::vector<Row> lines_of(SQLite::Database& db, const char* sql, const std::string& part_id, Read read) {
  // The SQL must use ?1 for the part id and no other parameter, as nothing else is bound.
  SQLite::Statement st(db, sql);
  st.bind(1, part_id);
  std::vector<Row> out;
  while (st.executeStep()) {
    // A new struct for each row keeps values from a row that failed halfway out of the next one.
    Row row;
    // LIMIT has already been applied by the query, so a rejected row still uses one of the 50
    // places: 50 rows with 2 unreadable give 48.
    if (read(st, row)) out.push_back(std::move(row));
  }
  return out;
}

}  // namespace

PartWhereUsed get_part_where_used(SQLite::Database& db, const std::string& part_id) {
  PartWhereUsed out;
  // The sort is by the order's creation time alone, so lines of the same order have no fixed order
  // among themselves.
  out.sales_orders = lines_of<SalesOrderUse>(
      db,
      "SELECT so.id, so.order_number, COALESCE(c.name, ''), sol.qty, sol.unit_price, sol.line_total, so.status "
      "FROM sales_order_lines sol JOIN sales_orders so ON sol.sales_order_id = so.id "
      "LEFT JOIN customers c ON so.customer_id = c.id WHERE sol.part_id = ?1 ORDER BY so.created_at DESC LIMIT 50",
      part_id, [](SQLite::Statement& st, SalesOrderUse& r) {
        // Column numbers follow the SELECT list, so a change there must be made here too. The
        // chain stops at the first value that cannot be read and the row is rejected.
        return read_text(st.getColumn(0), r.order_id) && read_text(st.getColumn(1), r.order_number) &&
               read_text(st.getColumn(2), r.customer_name) && read_number(st.getColumn(3), r.qty) &&
               read_number(st.getColumn(4), r.unit_price) && read_number(st.getColumn(5), r.line_total) &&
               read_text(st.getColumn(6), r.status);
      });
  out.purchase_orders = lines_of<PurchaseOrderUse>(
      db,
      "SELECT po.id, po.po_number, COALESCE(v.name, ''), pol.qty_ordered, pol.qty_received, pol.unit_cost, "
      "po.status, pol.purchase_uom FROM native_po_lines pol JOIN native_purchase_orders po ON pol.po_id = po.id "
      "LEFT JOIN vendors v ON po.vendor_id = v.id WHERE pol.part_id = ?1 ORDER BY po.created_at DESC LIMIT 50",
      part_id, [](SQLite::Statement& st, PurchaseOrderUse& r) {
        // The unit is selected last but is the first member of the struct, so go by the column
        // numbers here and not by the member order.
        return read_text(st.getColumn(0), r.po_id) && read_text(st.getColumn(1), r.po_number) &&
               read_text(st.getColumn(2), r.vendor_name) && read_number(st.getColumn(3), r.qty_ordered) &&
               read_number(st.getColumn(4), r.qty_received) && read_number(st.getColumn(5), r.unit_cost) &&
               read_text(st.getColumn(6), r.status) && read_text(st.getColumn(7), r.purchase_uom);
      });
  out.invoices = lines_of<InvoiceUse>(
      db,
      "SELECT invoices.id, invoices.invoice_number, COALESCE(customers.name, ''), invoice_lines.qty, "
      "invoice_lines.unit_price, invoice_lines.line_total FROM invoice_lines "
      "JOIN invoices ON invoice_lines.invoice_id = invoices.id "
      "LEFT JOIN customers ON invoices.customer_id = customers.id WHERE invoice_lines.part_id = ?1 "
      "ORDER BY invoices.created_at DESC LIMIT 50",
      part_id, [](SQLite::Statement& st, InvoiceUse& r) {
        return read_text(st.getColumn(0), r.invoice_id) && read_text(st.getColumn(1), r.invoice_number) &&
               read_text(st.getColumn(2), r.customer_name) && read_number(st.getColumn(3), r.qty) &&
               read_number(st.getColumn(4), r.unit_price) && read_number(st.getColumn(5), r.line_total);
      });
  return out;
}

}  // namespace plixa
