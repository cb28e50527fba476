/*
 * Reads one vendor in two independent ways: the stored row with its contacts, and purchasing
 * figures computed in SQL. Stored values go through typed readers, and one that does not fit its
 * field fails the call instead of being converted. The first function refuses an unknown id, while
 * the second does not look the vendor up and just sums over no orders. Neither writes anything.
 */
#include "core/master_data/vendor_activity.h"

#include <SQLiteCpp/Statement.h>

#include "core/master_data/master_rows.h"
#include "core/platform/row_reading.h"
#include "core/util/clock.h"
#include "core/util/error.h"

namespace plixa {

VendorDetail get_vendor_detail(SQLite::Database& db, const std::string& id) {
  SQLite::Statement st(db,
                       "SELECT id, vendor_code, name, email, phone, address, terms, lead_time_days, is_active, "
                       "created_at FROM vendors WHERE id = ?1");
  st.bind(1, id);
  if (!st.executeStep()) throw Error(kNoRows);
  VendorDetail v;
  require_readable(read_text(st.getColumn(0), v.id), st, 0);
  require_readable(read_text(st.getColumn(1), v.vendor_code), st, 1);
  require_readable(read_text(st.getColumn(2), v.name), st, 2);
  require_readable(read_opt_text(st.getColumn(3), v.email), st, 3);
  require_readable(read_opt_text(st.getColumn(4), v.phone), st, 4);
  require_readable(read_opt_text(st.getColumn(5), v.address), st, 5);
  require_readable(read_opt_text(st.getColumn(6), v.terms), st, 6);
  // isInteger looks at how the value is stored, so a lead time held as text or as a real fails
  // here, where getInt64 alone would convert it. NULL leaves the field empty.
  const SQLite::Column lead = st.getColumn(7);
  require_readable(lead.isNull() || lead.isInteger(), st, 7);
  if (!lead.isNull()) v.lead_time_days = lead.getInt64();
  require_readable(read_flag(st.getColumn(8), v.is_active), st, 8);
  require_readable(read_text(st.getColumn(9), v.created_at), st, 9);
  st.reset();
  v.contacts = load_contacts(db, std::nullopt, id);
  return v;
}

VendorActivity get_vendor_activity(SQLite::Database& db, const std::string& vendor_id) {
  // One pass over the vendor's purchase orders. Drafts and cancelled orders were never spent.
  SQLite::Statement st(
      db,
      "SELECT COALESCE(SUM(CASE WHEN status NOT IN ('draft', 'cancelled') AND created_at >= ?2 THEN total END), 0), "
      "COALESCE(SUM(CASE WHEN status NOT IN ('draft', 'cancelled') AND created_at >= ?3 AND created_at < ?2 "
      "THEN total END), 0), COUNT(*), "
      "AVG(CASE WHEN status = 'received' THEN JULIANDAY(updated_at) - JULIANDAY(created_at) END), MAX(created_at) "
      "FROM native_purchase_orders WHERE vendor_id = ?1");
  st.bind(1, vendor_id);
  st.bind(2, start_of_year_utc(0));
  st.bind(3, start_of_year_utc(1));
  // An aggregate without GROUP BY gives exactly one row even when no order matches, so the result
  // of the step needs no check.
  st.executeStep();
  VendorActivity a;
  require_readable(read_number(st.getColumn(0), a.ytd_spend), st, 0);
  require_readable(read_number(st.getColumn(1), a.last_year_spend), st, 1);
  a.total_po_count = st.getColumn(2).getInt64();
  // AVG skips the NULL its CASE gives for orders not received, so with none received the field
  // stays empty. An order created on January 1 and last updated at the same hour on January 11
  // counts as 10 days.
  require_readable(read_opt_number(st.getColumn(3), a.avg_lead_days), st, 3);
  require_readable(read_opt_text(st.getColumn(4), a.last_po_date), st, 4);
  return a;
}

}  // namespace plixa
