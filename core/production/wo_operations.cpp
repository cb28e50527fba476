/*
 * Edits and reads the operation rows of work orders. Adding and removing look up the work order's
 * status and refuse finished orders before they write. Starting and completing instead put the
 * required operation status into the UPDATE and treat zero changed rows as the refusal. Completing
 * and booking labor share one range check on the resulting hours and cost, which runs ahead of the
 * write.
 */
#include "core/production/wo_operations.h"

#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>

#include <limits>

#include "core/platform/row_reading.h"
#include "core/util/bounds.h"
#include "core/util/error.h"
#include "core/util/ids.h"
#include "core/util/money.h"

namespace plixa {

namespace {

constexpr int64_t kSortStep = 10;

// The status of one row of a table, or `missing` as the error when the row cannot be read.
std::string read_status(SQLite::Database& db, const char* sql, const std::string& id, const char* missing) {
  try {
    SQLite::Statement st(db, sql);
    st.bind(1, id);
    if (st.executeStep() && st.getColumn(0).isText()) return st.getColumn(0).getString();
  } catch (const SQLite::Exception&) {
  }
  // Reached for no row, a status that is not text, and an SQLite error alike, so callers see one
  // message for all three.
  throw Error(missing);
}

std::string work_order_status(SQLite::Database& db, const std::string& wo_id) {
  return read_status(db, "SELECT status FROM work_orders WHERE id = ?1", wo_id, "Work order not found");
}

// 10 above the highest sort order of the work order's operations (10 when it has none, or when the highest
// cannot be read); saturates at the top of the 64-bit range instead of wrapping.
int64_t next_sort_order(SQLite::Database& db, const std::string& wo_id) {
  try {
    SQLite::Statement st(db, "SELECT MAX(sort_order) FROM work_order_operations WHERE wo_id = ?1");
    st.bind(1, wo_id);
    // MAX over no rows still returns a row, holding NULL, so an order without operations is caught
    // by the integer test.
    if (!st.executeStep() || !st.getColumn(0).isInteger()) return kSortStep;
    int64_t top = st.getColumn(0).getInt64();
    // Compared before adding, because signed overflow is undefined behavior.
    if (top > std::numeric_limits<int64_t>::max() - kSortStep) return std::numeric_limits<int64_t>::max();
    return top + kSortStep;
  } catch (const SQLite::Exception&) {
    return kSortStep;
  }
}

}  // namespace

std::string add_wo_operation(SQLite::Database& db, const AddOperation& input) {
  // Read first so an unknown work order is refused before anything is inserted. Only the two
  // finished statuses are turned away; any other text passes.
  std::string status = work_order_status(db, input.wo_id);
  if (status == "complete" || status == "cancelled")
    throw Error(fmt::format("Cannot add operation to work order with status '{}'", status));
  std::string id = new_uuid_v4();
  int64_t sort_order = input.sort_order ? *input.sort_order : next_sort_order(db, input.wo_id);
  // Status, actual hours and both timestamps are not listed, so a new row takes them from the
  // table's defaults.
  SQLite::Statement st(db,
                       "INSERT INTO work_order_operations (id, wo_id, operation_name, work_center, estimated_hours, "
                       "labor_rate, sort_order) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  st.bind(1, id);
  st.bind(2, input.wo_id);
  st.bind(3, input.operation_name);
  st.bind(4, input.work_center.value_or(""));
  st.bind(5, input.estimated_hours.value_or(0.0));
  // The rate is rounded before it is stored, so later labor costs multiply the rounded figure; the
  // hours are stored as given.
  st.bind(6, round_cents(input.labor_rate.value_or(0.0)));
  st.bind(7, static_cast<int64_t>(sort_order));
  st.exec();
  return id;
}

void remove_wo_operation(SQLite::Database& db, const std::string& operation_id) {
  // Both stay empty unless a row with two text columns is read, which makes an empty status the
  // sign of a missing operation below.
  std::string wo_id, status;
  try {
    SQLite::Statement st(db, "SELECT wo_id, status FROM work_order_operations WHERE id = ?1");
    st.bind(1, operation_id);
    if (st.executeStep() && st.getColumn(0).isText() && st.getColumn(1).isText()) {
      wo_id = st.getColumn(0).getString();
      status = st.getColumn(1).getString();
    }
  } catch (const SQLite::Exception&) {
  }
  if (status.empty()) throw Error("Operation not found");
  // The operation's own status is tested before the work order's, so a running step of a finished
  // order gets this message.
  if (status == "complete" || status == "in_progress")
    throw Error(fmt::format("Cannot remove operation with status '{}'", status));
  std::string wo_status = work_order_status(db, wo_id);
  if (wo_status == "cancelled" || wo_status == "complete")
    throw Error(fmt::format("Cannot remove operation from work order with status '{}'", wo_status));
  SQLite::Statement del(db, "DELETE FROM work_order_operations WHERE id = ?1");
  del.bind(1, operation_id);
  del.exec();
}

void start_wo_operation(SQLite::Database& db, const std::string& operation_id) {
  // Testing the status in the WHERE clause makes check and change one step: a second start matches
  // no row, and the first started_at is kept.
  SQLite::Statement st(db,
                       "UPDATE work_order_operations SET status = 'in_progress', started_at = datetime('now') "
                       "WHERE id = ?1 AND status = 'pending'");
  st.bind(1, operation_id);
  if (st.exec() == 0) throw Error("Operation not found or not in pending status");
}

namespace {

// The hours an operation would hold, refused when they or their labor cost leave the range money can hold.
void check_operation_hours(SQLite::Database& db, const std::string& operation_id, double hours, bool added) {
  SQLite::Statement st(db, "SELECT actual_hours, labor_rate FROM work_order_operations WHERE id = ?1");
  st.bind(1, operation_id);
  if (!st.executeStep()) return;  // the update reports the missing operation
  // Booking adds to the stored hours while completing replaces them. With 2 hours stored, booking
  // 1.5 checks 3.5, but completing with 1.5 checks 1.5.
  const double before = added ? st.getColumn(0).getDouble() : 0.0;
  const double total = check_sum("Actual hours are out of range", before + hours);
  check_sum("Labor cost is out of range", total * st.getColumn(1).getDouble());
}

}  // namespace

void complete_wo_operation(SQLite::Database& db, const std::string& operation_id, double actual_hours) {
  if (actual_hours < 0.0) throw Error("actual_hours cannot be negative");
  // Runs before the UPDATE tests the status, so out-of-range hours are reported even for an
  // operation that is not in progress.
  check_operation_hours(db, operation_id, actual_hours, false);
  SQLite::Statement st(db,
                       "UPDATE work_order_operations SET status = 'complete', completed_at = datetime('now'), "
                       "actual_hours = ?2 WHERE id = ?1 AND status = 'in_progress'");
  st.bind(1, operation_id);
  st.bind(2, actual_hours);
  if (st.exec() == 0) throw Error("Operation not found or not in_progress");
}

void record_wo_labor(SQLite::Database& db, const std::string& operation_id, double hours) {
  // Written as a negation so that NaN, which fails every comparison, is refused along with zero
  // and negatives.
  if (!(hours > 0.0)) throw Error("hours must be positive");
  // The status itself is dropped; the call is there to refuse a missing operation, which the range
  // check would pass over silently.
  read_status(db, "SELECT status FROM work_order_operations WHERE id = ?1", operation_id, "Operation not found");
  check_operation_hours(db, operation_id, hours, true);
  SQLite::Statement st(db, "UPDATE work_order_operations SET actual_hours = actual_hours + ?2 WHERE id = ?1");
  st.bind(1, operation_id);
  st.bind(2, hours);
  if (st.exec() == 0) throw Error("Operation not found");
}

std::vector<WorkOrderOperation> load_wo_operations(SQLite::Database& db, const std::string& wo_id) {
  // rowid settles ties between rows with equal sort order and creation time, keeping the order
  // stable. The column positions here are the indexes used in the loop below, so the two must
  // change together.
  SQLite::Statement st(db,
                       "SELECT id, operation_name, work_center, estimated_hours, actual_hours, labor_rate, status, "
                       "sort_order, started_at, completed_at FROM work_order_operations WHERE wo_id = ?1 "
                       "ORDER BY sort_order ASC, created_at ASC, rowid ASC");
  st.bind(1, wo_id);
  std::vector<WorkOrderOperation> out;
  while (st.executeStep()) {
    WorkOrderOperation op;
    op.id = required_text(st, 0);
    op.operation_name = required_text(st, 1);
    op.work_center = required_text(st, 2);
    op.estimated_hours = required_number(st, 3);
    op.actual_hours = required_number(st, 4);
    op.labor_rate = required_number(st, 5);
    op.status = required_text(st, 6);
    require_readable(st.getColumn(7).isInteger(), st, 7);
    op.sort_order = st.getColumn(7).getInt64();
    op.started_at = optional_text(st, 8);
    op.completed_at = optional_text(st, 9);
    out.push_back(std::move(op));
  }
  return out;
}

}  // namespace plixa
