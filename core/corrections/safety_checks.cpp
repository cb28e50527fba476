/*
 * Counts the records that still depend on a customer, vendor or part and turns each count above
 * zero into a sentence. The public functions only supply pairs of statement and sentence; one
 * shared helper runs them on the caller's connection in list order, which is therefore the order
 * of the warnings. Nothing is kept between calls, so a check reads the tables as they stand.
 */
#include "core/corrections/safety_checks.h"

#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>

#include <initializer_list>

namespace plixa {
namespace {

// One count of dependants: the statement (?1 is the record's id) and the sentence when it is above zero,
// "{}" standing for the count.
struct DependantCount {
  const char* sql;
  const char* warning;
};

// COUNT(*) gives a row even when nothing matches, so the single step needs no test and an unknown
// id simply yields no warnings. An exception from a statement ends the whole check and drops the
// sentences gathered before it.
SafetyCheckResult check(SQLite::Database& db, const std::string& id, std::initializer_list<DependantCount> counts) {
  SafetyCheckResult result;
  for (const auto& c : counts) {
    SQLite::Statement st(db, c.sql);
    st.bind(1, id);
    st.executeStep();
    const int64_t n = st.getColumn(0).getInt64();
    // The sentence is known only at run time, hence fmt::runtime: a malformed "{}" would surface
    // only once its count is above zero.
    if (n > 0) result.warnings.push_back(fmt::format(fmt::runtime(c.warning), n));
  }
  return result;
}

}  // namespace

SafetyCheckResult check_customer_safety(SQLite::Database& db, const std::string& customer_id) {
  return check(db, customer_id,
               {{"SELECT COUNT(*) FROM sales_orders WHERE customer_id = ?1 "
                 "AND status NOT IN ('cancelled', 'closed', 'shipped')",
                 "{} open sales order(s) exist for this customer."},
                {"SELECT COUNT(*) FROM invoices WHERE customer_id = ?1 "
                 "AND status NOT IN ('paid', 'void') AND balance_due > 0",
                 "{} unpaid invoice(s) exist for this customer."}});
}

SafetyCheckResult check_vendor_safety(SQLite::Database& db, const std::string& vendor_id) {
  return check(db, vendor_id,
               {{"SELECT COUNT(*) FROM native_purchase_orders WHERE vendor_id = ?1 "
                 "AND status NOT IN ('cancelled', 'received')",
                 "{} open purchase order(s) exist for this vendor."},
                {"SELECT COUNT(*) FROM vendor_bills WHERE vendor_id = ?1 "
                 "AND status NOT IN ('paid', 'void') AND balance_due > 0",
                 "{} unpaid vendor bill(s) exist for this vendor."}});
}

// Order lines are counted, not orders: a part on two lines of one open order adds 2.
SafetyCheckResult check_part_safety(SQLite::Database& db, const std::string& part_id) {
  return check(
      db, part_id,
      {{"SELECT COUNT(*) FROM work_orders WHERE output_part_id = ?1 "
        "AND status NOT IN ('cancelled', 'complete')",
        "{} active work order(s) use this part."},
       {"SELECT COUNT(*) FROM bom_lines WHERE component_part_id = ?1", "This part is referenced in {} BOM(s)."},
       {"SELECT COUNT(*) FROM native_po_lines l JOIN native_purchase_orders o ON l.po_id = o.id "
        "WHERE l.part_id = ?1 AND o.status NOT IN ('cancelled', 'received')",
        "This part appears in {} open PO line(s)."}});
}

}  // namespace plixa
