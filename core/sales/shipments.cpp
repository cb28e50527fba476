/*
 * Records goods leaving against sales order lines, and takes stock out for the lines that name a
 * part. Both shipping paths read the line, reduce the request to what is still open, then write
 * the stock issue and the raised shipped quantity inside a savepoint that takes effect only at its
 * commit. The single-line path writes no shipment document, so the listing, which reads the
 * shipments table, shows only the numbered ones.
 */
#include "core/sales/shipments.h"

#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <cmath>

#include "core/inventory/stock_movements.h"
#include "core/inventory/stock_value.h"
#include "core/platform/bind.h"
#include "core/platform/numbers.h"
#include "core/platform/row_reading.h"
#include "core/platform/savepoint.h"
#include "core/util/clock.h"
#include "core/util/error.h"
#include "core/util/ids.h"
#include "core/util/money.h"

namespace plixa {

namespace {

struct OrderLine {
  std::optional<std::string> part_id;
  double qty = 0.0;
  double qty_shipped = 0.0;
};

// The line, or none when it cannot be read; `order_id` narrows the read to that order.
std::optional<OrderLine> read_order_line(SQLite::Database& db, const std::string& line_id,
                                         const std::string* order_id) {
  try {
    // Only the first query has a ?2, so the second bind below must depend on the same test.
    SQLite::Statement st(db, order_id ? "SELECT part_id, qty, qty_shipped FROM sales_order_lines "
                                        "WHERE id = ?1 AND sales_order_id = ?2"
                                      : "SELECT part_id, qty, qty_shipped FROM sales_order_lines WHERE id = ?1");
    st.bind(1, line_id);
    if (order_id) st.bind(2, *order_id);
    if (!st.executeStep()) return std::nullopt;
    OrderLine line;
    if (!read_opt_text(st.getColumn(0), line.part_id) || !read_number(st.getColumn(1), line.qty) ||
        !read_number(st.getColumn(2), line.qty_shipped))
      return std::nullopt;
    return line;
  } catch (const SQLite::Exception&) {
    // A failed query looks the same as a missing row, so both callers report it as a line not
    // found.
    return std::nullopt;
  }
}

// Nothing left once the shipped quantity reaches the ordered one (within the quantity tolerance).
bool fully_shipped(const OrderLine& line) { return qty_at_least(line.qty_shipped, line.qty); }

// Adds to the stored value instead of overwriting it, and checks no limit: callers must clamp
// `shipped` first.
void add_shipped(SQLite::Database& db, const std::string& line_id, double shipped) {
  SQLite::Statement st(db, "UPDATE sales_order_lines SET qty_shipped = qty_shipped + ?1 WHERE id = ?2");
  st.bind(1, shipped);
  st.bind(2, line_id);
  st.exec();
}

}  // namespace

void ship_so_line(SQLite::Database& db, const ShipSoLine& input) {
  std::optional<OrderLine> line = read_order_line(db, input.line_id, nullptr);
  if (!line) throw Error("Line not found");
  // Written as a negation so that NaN also returns here. It comes before the next check, so a zero
  // quantity on a fully shipped line is no error.
  if (!(input.qty > 0)) return;
  if (fully_shipped(*line)) throw Error("Line already fully shipped");
  // With 10 ordered, 4 shipped and 10 requested, this gives min(6, 10) = 6.
  const double shipped = std::min(line->qty - line->qty_shipped, input.qty);

  // The issue and the shipped quantity stand or fall together, so a retry never issues the stock twice.
  SavepointGuard sp(db);
  if (line->part_id)
    issue_for_back_posting(db, {*line->part_id, movement_type::kIssue, -shipped,
                                std::string(movement_reason::kSoShipment), input.line_id});
  add_shipped(db, input.line_id, shipped);
  sp.commit();
}

ShipmentCreated create_shipment(SQLite::Database& db, const CreateShipment& input) {
  // Opened before the number is drawn, so a refused shipment gives its number back as well.
  SavepointGuard sp(db);
  if (input.lines.empty()) throw Error("Shipment must have at least one line");
  {
    // The inner block ends this query before the writes start.
    SQLite::Statement order(db, "SELECT 1 FROM sales_orders WHERE id = ?1");
    order.bind(1, input.sales_order_id);
    if (!order.executeStep()) throw Error("Sales order not found");
  }

  ShipmentCreated created{new_uuid_v4(), next_document_number(db, "shipment")};
  SQLite::Statement ins(db,
                        "INSERT INTO shipments (id, shipment_number, sales_order_id, carrier, tracking_number, "
                        "ship_date, notes) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  ins.bind(1, created.id);
  ins.bind(2, created.shipment_number);
  ins.bind(3, input.sales_order_id);
  ins.bind(4, input.carrier.value_or(""));
  ins.bind(5, input.tracking_number.value_or(""));
  ins.bind(6, input.ship_date.value_or(today_local()));
  bind_opt(ins, 7, input.notes);
  ins.exec();

  const std::string reason = std::string(movement_reason::kShipmentPrefix) + created.shipment_number;
  for (const ShipmentLine& element : input.lines) {
    // Runs before the line is read, so a bad quantity refuses the whole shipment even when its
    // line would be skipped.
    if (!std::isfinite(element.qty) || element.qty <= 0) throw Error("Shipment quantity must be positive");
    // Read afresh for each element, so a repeated line sees the earlier addition: with 10 ordered,
    // requests of 3 and 9 ship 3 and 7. Passing the order makes another order's line count as not
    // found.
    std::optional<OrderLine> line = read_order_line(db, element.so_line_id, &input.sales_order_id);
    if (!line) throw Error("SO line " + element.so_line_id + " not found");
    // If every element is skipped, the shipment still exists, with a number and no lines.
    if (fully_shipped(*line)) continue;
    const double shipped = std::min(line->qty - line->qty_shipped, element.qty);

    SQLite::Statement row(db,
                          "INSERT INTO shipment_lines (id, shipment_id, so_line_id, qty_shipped) "
                          "VALUES (?1, ?2, ?3, ?4)");
    row.bind(1, new_uuid_v4());
    row.bind(2, created.id);
    row.bind(3, element.so_line_id);
    row.bind(4, shipped);
    row.exec();
    add_shipped(db, element.so_line_id, shipped);

    if (line->part_id) {
      // Stock is also read per element, after earlier issues: with 5 on hand, two lines of 3 leave
      // 2 for the second, which is refused. The throw skips the commit, dropping the rows already
      // written.
      if (!qty_at_least(part_stock(db, *line->part_id).qoh, shipped)) throw Error("Insufficient stock for shipment");
      issue_for_back_posting(db, {*line->part_id, movement_type::kIssue, -shipped, reason, created.id});
    }
  }
  sp.commit();
  return created;
}

std::vector<ShipmentSummary> list_shipments(SQLite::Database& db, const std::string& sales_order_id) {
  // The rowid breaks ties between shipments created at the same time, keeping the later insert
  // first.
  SQLite::Statement st(db,
                       "SELECT s.id, s.shipment_number, s.carrier, s.tracking_number, s.ship_date, s.notes, "
                       "(SELECT COUNT(*) FROM shipment_lines l WHERE l.shipment_id = s.id), s.created_at "
                       "FROM shipments s WHERE s.sales_order_id = ?1 ORDER BY s.created_at DESC, s.rowid DESC");
  st.bind(1, sales_order_id);
  std::vector<ShipmentSummary> out;
  while (st.executeStep()) {
    ShipmentSummary s;
    if (read_text(st.getColumn(0), s.id) && read_text(st.getColumn(1), s.shipment_number) &&
        read_text(st.getColumn(2), s.carrier) && read_text(st.getColumn(3), s.tracking_number) &&
        read_text(st.getColumn(4), s.ship_date) && read_opt_text(st.getColumn(5), s.notes) &&
        read_text(st.getColumn(7), s.created_at)) {
      s.line_count = st.getColumn(6).getInt64();
      out.push_back(std::move(s));
    }
  }
  return out;
}

}  // namespace plixa
