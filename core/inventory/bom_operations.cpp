/*
 * Stores, deletes and lists the operation rows of a BOM. Adding looks the BOM up, settles the
 * position (the caller's, or one step past the greatest stored) and inserts the row with defaults
 * for absent fields. These are separate statements with no transaction opened here, so a caller
 * that needs them as one unit supplies it. Listing reads the rows back in position order and
 * passes over those with unusable numbers.
 */
#include "core/inventory/bom_operations.h"

#include <SQLiteCpp/Statement.h>

#include <limits>

#include "core/inventory/boms.h"
#include "core/util/error.h"
#include "core/util/ids.h"
#include "core/util/money.h"

namespace plixa {

namespace {

constexpr int64_t kSortStep = 10;

// The greatest sort_order of the BOM's operations (0 when none) plus one step; 10 when it cannot be read.
// Saturates rather than wrapping at the top of the 64-bit range.
int64_t next_sort_order(SQLite::Database& db, const std::string& bom_id) {
  try {
    SQLite::Statement st(db, "SELECT MAX(sort_order) FROM bom_operations WHERE bom_id = ?1");
    st.bind(1, bom_id);
    if (!st.executeStep()) return kSortStep;
    const SQLite::Column c = st.getColumn(0);
    // MAX over no rows still yields one row, holding NULL, so a BOM's first operation gets 10
    // here.
    if (c.isNull()) return kSortStep;
    // SQLite ranks text above numbers in MAX, so a single text sort_order would surface here.
    if (!c.isInteger()) return kSortStep;
    int64_t top = c.getInt64();
    // Compared before adding, because signed overflow is undefined.
    if (top > std::numeric_limits<int64_t>::max() - kSortStep) return std::numeric_limits<int64_t>::max();
    return top + kSortStep;
  } catch (const SQLite::Exception&) {
    return kSortStep;
  }
}

}  // namespace

std::string add_bom_operation(SQLite::Database& db, const AddBomOperation& input) {
  {
    SQLite::Statement st(db, "SELECT 1 FROM boms WHERE id = ?1");
    st.bind(1, input.bom_id);
    if (!st.executeStep()) throw Error("BOM not found");
  }
  std::string id = new_uuid_v4();
  int64_t sort_order = input.sort_order ? *input.sort_order : next_sort_order(db, input.bom_id);
  SQLite::Statement st(
      db,
      "INSERT INTO bom_operations (id, bom_id, operation_name, work_center, estimated_hours, labor_rate, "
      "sort_order) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  st.bind(1, id);
  st.bind(2, input.bom_id);
  st.bind(3, input.operation_name);
  st.bind(4, input.work_center.value_or(""));
  st.bind(5, input.estimated_hours.value_or(0.0));
  // The rate goes through round_cents; the hours are stored as given.
  st.bind(6, round_cents(input.labor_rate.value_or(0.0)));
  st.bind(7, static_cast<int64_t>(sort_order));
  st.exec();
  return id;
}

void remove_bom_operation(SQLite::Database& db, const std::string& id) {
  SQLite::Statement st(db, "DELETE FROM bom_operations WHERE id = ?1");
  st.bind(1, id);
  // exec returns the number of rows deleted, so 0 means the id is unknown.
  if (st.exec() == 0) throw Error("BOM operation not found");
}

std::vector<BomOperation> list_bom_operations(SQLite::Database& db, const std::string& bom_id) {
  SQLite::Statement st(
      db,
      "SELECT id, bom_id, operation_name, work_center, estimated_hours, labor_rate, sort_order, created_at "
      "FROM bom_operations WHERE bom_id = ?1 ORDER BY sort_order ASC, rowid ASC");
  st.bind(1, bom_id);
  std::vector<BomOperation> out;
  while (st.executeStep()) {
    // Types are checked first because SQLite's getters would silently turn text into 0.
    if (!stored_number(st.getColumn(4)) || !stored_number(st.getColumn(5)) || !st.getColumn(6).isInteger()) continue;
    BomOperation op;
    op.id = st.getColumn(0).getString();
    op.bom_id = st.getColumn(1).getString();
    op.operation_name = st.getColumn(2).getString();
    op.work_center = st.getColumn(3).getString();
    op.estimated_hours = st.getColumn(4).getDouble();
    op.labor_rate = st.getColumn(5).getDouble();
    op.sort_order = st.getColumn(6).getInt64();
    op.created_at = st.getColumn(7).getString();
    out.push_back(std::move(op));
  }
  return out;
}

}  // namespace plixa
