/*
 * Creates work orders, moves them through their statuses and edits their planning fields, all as
 * SQL on the connection the caller passes in. Creation finds the BOM's output part, then writes
 * the order and its own copy of the routing inside one savepoint; an update runs one statement per
 * field inside another. Starting and cancelling name the allowed statuses in the UPDATE itself and
 * judge success by the number of rows changed. Reported and held quantities are summed from the
 * report tables at each call, and cancelling depends on the held figure.
 */
#include "core/production/work_orders.h"

#include <SQLiteCpp/Statement.h>

#include "core/inventory/bom_operations.h"
#include "core/platform/numbers.h"
#include "core/platform/row_reading.h"
#include "core/platform/savepoint.h"
#include "core/util/error.h"
#include "core/util/ids.h"
#include "core/util/money.h"

namespace plixa {

namespace {

// Also serves as the check that the BOM exists: an unknown id ends here, before a savepoint is
// open or a number drawn.
std::string bom_output_part(SQLite::Database& db, const std::string& bom_id) {
  std::string part_id;
  read_one_or(db, "SELECT output_part_id FROM boms WHERE id = ?1", bom_id, "BOM not found",
              [&](SQLite::Statement& st) { return read_text(st.getColumn(0), part_id); });
  return part_id;
}

// The copy gets an id of its own, and columns not named here, such as status and actual hours,
// start at their table defaults.
void insert_routing_operation(SQLite::Database& db, const std::string& wo_id, const BomOperation& op) {
  SQLite::Statement st(db,
                       "INSERT INTO work_order_operations (id, wo_id, operation_name, work_center, estimated_hours, "
                       "labor_rate, sort_order) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  st.bind(1, new_uuid_v4());
  st.bind(2, wo_id);
  st.bind(3, op.operation_name);
  st.bind(4, op.work_center);
  st.bind(5, op.estimated_hours);
  st.bind(6, op.labor_rate);
  st.bind(7, static_cast<int64_t>(op.sort_order));
  st.exec();
}

// Whether the work order row can be read at all; its status is not judged here.
void require_work_order(SQLite::Database& db, const std::string& id) {
  read_one_or(db, "SELECT status FROM work_orders WHERE id = ?1", id, "Work order not found",
              [](SQLite::Statement&) { return true; });
}

// The SQL passed in must use ?1 for the id and ?2 for the value. With no value nothing runs, so
// updated_at keeps its old time too. An empty text is stored as it is, unlike in the date variant
// below.
template <typename T>
void set_column(SQLite::Database& db, const char* sql, const std::string& id, const std::optional<T>& value) {
  if (!value) return;
  SQLite::Statement st(db, sql);
  st.bind(1, id);
  st.bind(2, *value);
  st.exec();
}

// A date sent as "" clears the column: no date, rather than a text every date comparison would misread.
void set_date_column(SQLite::Database& db, const char* sql, const std::string& id,
                     const std::optional<std::string>& value) {
  if (!value) return;
  SQLite::Statement st(db, sql);
  st.bind(1, id);
  if (value->empty())
    st.bind(2);
  else
    st.bind(2, *value);
  st.exec();
}

}  // namespace

CreatedWorkOrder create_work_order_from_bom(SQLite::Database& db, const CreateWorkOrder& input) {
  // Written as a negated comparison so that NaN, which is never greater than 0, is refused along
  // with zero and negative quantities.
  if (!(input.qty_to_produce > 0.0)) throw Error("qty_to_produce must be positive");
  std::string output_part_id = bom_output_part(db, input.bom_id);

  // The row and its routing go in together: a failure part-way gives the number back and leaves nothing.
  SavepointGuard sp(db);
  CreatedWorkOrder made{new_uuid_v4(), next_document_number(db, "work_order")};
  {
    SQLite::Statement st(
        db,
        "INSERT INTO work_orders (id, wo_number, bom_id, output_part_id, qty_to_produce, status, notes) "
        "VALUES (?1, ?2, ?3, ?4, ?5, 'draft', ?6)");
    st.bind(1, made.id);
    st.bind(2, made.wo_number);
    st.bind(3, input.bom_id);
    st.bind(4, output_part_id);
    st.bind(5, input.qty_to_produce);
    // Binding an index without a value stores NULL, so absent notes stay distinct from empty ones.
    if (input.notes)
      st.bind(6, *input.notes);
    else
      st.bind(6);
    st.exec();
  }
  // Rows are inserted in the order the list returns them; an empty routing simply adds none.
  for (const BomOperation& op : list_bom_operations(db, input.bom_id)) insert_routing_operation(db, made.id, op);
  sp.commit();
  return made;
}

void mark_work_order_started(SQLite::Database& db, const std::string& id) {
  SQLite::Statement st(db,
                       "UPDATE work_orders SET status = 'in_progress', started_at = datetime('now'), "
                       "updated_at = datetime('now') WHERE id = ?1 AND status = 'draft'");
  st.bind(1, id);
  // No changed row means either an unknown id or a status other than draft, hence the joint
  // message. Check and write are one statement, so the status cannot change between them.
  if (st.exec() == 0) throw Error("Work order not found or not in draft status");
}

// SUM over no rows is NULL, which COALESCE turns into 0. An aggregate without GROUP BY gives
// exactly one row, so the step's result needs no check.
double reported_quantity(SQLite::Database& db, const std::string& wo_id) {
  SQLite::Statement st(db,
                       "SELECT COALESCE(SUM(good_qty + scrap_qty + rework_qty), 0) FROM production_reports "
                       "WHERE wo_id = ?1");
  st.bind(1, wo_id);
  st.executeStep();
  return st.getColumn(0).getDouble();
}

// The two sums are separate subqueries because joining reports to dispositions would count a
// report's rework once per disposition. With 2 and 0.5 reported and 1.5 good plus 0.5 scrap
// resolved, the result is 2.5 - 2 = 0.5.
double held_rework(SQLite::Database& db, const std::string& wo_id) {
  SQLite::Statement st(db,
                       "SELECT COALESCE((SELECT SUM(rework_qty) FROM production_reports WHERE wo_id = ?1), 0) - "
                       "COALESCE((SELECT SUM(d.good_qty + d.scrap_qty) FROM rework_dispositions d "
                       "JOIN production_reports r ON d.report_id = r.id WHERE r.wo_id = ?1), 0)");
  st.bind(1, wo_id);
  st.executeStep();
  return st.getColumn(0).getDouble();
}

void cancel_work_order(SQLite::Database& db, const std::string& id) {
  // The tolerance keeps a rounding remainder in the sums from blocking the cancel. An unknown id
  // holds 0 and goes on to the message below.
  if (held_rework(db, id) > kStoredQtyTolerance) throw Error("Resolve held rework before cancelling this work order");
  SQLite::Statement st(db,
                       "UPDATE work_orders SET status = 'cancelled', updated_at = datetime('now') "
                       "WHERE id = ?1 AND status IN ('draft', 'in_progress')");
  st.bind(1, id);
  if (st.exec() == 0) throw Error("Work order not found or cannot be cancelled");
}

void update_work_order(SQLite::Database& db, const std::string& id, const UpdateWorkOrder& input) {
  // The statements below ignore how many rows they change, so without this check an unknown id
  // would look like a success, also when no field is sent.
  require_work_order(db, id);
  // One field per statement, as callers may send any subset; together they stand or fall.
  SavepointGuard sp(db);
  set_column(db, "UPDATE work_orders SET notes = ?2, updated_at = datetime('now') WHERE id = ?1", id, input.notes);
  set_date_column(db, "UPDATE work_orders SET scheduled_start = ?2, updated_at = datetime('now') WHERE id = ?1", id,
                  input.scheduled_start);
  set_date_column(db, "UPDATE work_orders SET scheduled_end = ?2, updated_at = datetime('now') WHERE id = ?1", id,
                  input.scheduled_end);
  set_date_column(db, "UPDATE work_orders SET due_date = ?2, updated_at = datetime('now') WHERE id = ?1", id,
                  input.due_date);
  set_column(db, "UPDATE work_orders SET priority = ?2, updated_at = datetime('now') WHERE id = ?1", id,
             input.priority);
  set_column(db, "UPDATE work_orders SET work_center = ?2, updated_at = datetime('now') WHERE id = ?1", id,
             input.work_center);
  sp.commit();
}

}  // namespace plixa
