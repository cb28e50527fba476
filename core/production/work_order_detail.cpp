/*
 * Builds the full record of one work order in three reads: the joined row, then its operations,
 * then its job cost. A failure in the first two reaches the caller, while a cost that throws a
 * standard exception only leaves job_cost empty. No transaction is opened here, so agreement
 * between the reads rests on the lock the caller holds.
 */
#include "core/production/work_order_detail.h"

#include <SQLiteCpp/Statement.h>

#include "core/platform/row_reading.h"
#include "core/util/error.h"

namespace plixa {

WorkOrderDetail load_work_order_detail(SQLite::Database& db, const std::string& wo_id) {
  // Column positions are the indexes used below and show up in error texts, so due_date sits last
  // at 16.
  SQLite::Statement st(db,
                       "SELECT w.id, w.wo_number, w.bom_id, b.bom_number, w.output_part_id, p.part_number, "
                       "w.qty_to_produce, w.status, w.notes, w.started_at, w.completed_at, w.created_at, "
                       "w.scheduled_start, w.scheduled_end, w.priority, w.work_center, w.due_date "
                       "FROM work_orders w JOIN boms b ON w.bom_id = b.id JOIN parts p ON w.output_part_id = p.id "
                       "WHERE w.id = ?1");
  st.bind(1, wo_id);
  if (!st.executeStep()) throw Error(kNoRows);

  WorkOrderDetail d;
  d.id = required_text(st, 0);
  d.wo_number = required_text(st, 1);
  d.bom_id = required_text(st, 2);
  d.bom_name = required_text(st, 3);
  d.output_part_id = required_text(st, 4);
  d.output_part_number = required_text(st, 5);
  d.qty_to_produce = required_number(st, 6);
  d.status = required_text(st, 7);
  d.notes = optional_text(st, 8);
  d.started_at = optional_text(st, 9);
  d.completed_at = optional_text(st, 10);
  d.created_at = required_text(st, 11);
  d.scheduled_start = optional_text(st, 12);
  d.scheduled_end = optional_text(st, 13);
  require_readable(st.getColumn(14).isInteger(), st, 14);
  d.priority = st.getColumn(14).getInt64();
  d.work_center = required_text(st, 15);
  d.due_date = optional_text(st, 16);
  // Ends this read before the next queries; the statement itself lives until the return.
  st.reset();

  d.operations = load_wo_operations(db, wo_id);
  try {
    d.job_cost = compute_job_cost(db, wo_id);
  } catch (const std::exception&) {
    // The detail still shows without its cost.
  }
  return d;
}

}  // namespace plixa
