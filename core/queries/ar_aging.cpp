/*
 * Sums open invoice balances by how late they are in a single aggregate query, then copies its
 * seven columns into the summary. The database does all the sorting into buckets, so no invoice
 * rows are held here.
 */
#include "core/queries/ar_aging.h"

#include <SQLiteCpp/Statement.h>

namespace plixa {

ArAgingSummary ar_aging_summary(SQLite::Database& db, const std::string& as_of) {
  // An undated invoice counts as current. As of 2030-06-14 the first cut is 2030-05-15: due that
  // day is still 1-30, due 2030-05-14 is 31-60.
  SQLite::Statement st(db,
                       "SELECT "
                       "COALESCE(SUM(CASE WHEN due_date < ?1 THEN balance_due END), 0), "
                       "COUNT(CASE WHEN due_date < ?1 THEN 1 END), "
                       "COALESCE(SUM(CASE WHEN due_date >= ?1 OR due_date IS NULL THEN balance_due END), 0), "
                       "COALESCE(SUM(CASE WHEN due_date < ?1 AND due_date >= date(?1, '-30 days') "
                       "THEN balance_due END), 0), "
                       "COALESCE(SUM(CASE WHEN due_date < date(?1, '-30 days') AND due_date >= date(?1, '-60 days') "
                       "THEN balance_due END), 0), "
                       "COALESCE(SUM(CASE WHEN due_date < date(?1, '-60 days') AND due_date >= date(?1, '-90 days') "
                       "THEN balance_due END), 0), "
                       "COALESCE(SUM(CASE WHEN due_date < date(?1, '-90 days') THEN balance_due END), 0) "
                       "FROM invoices WHERE balance_due > 0 AND status NOT IN ('void', 'credit')");
  st.bind(1, as_of);
  st.executeStep();
  // Filled by position, so the SELECT's column order must stay the order of the struct's fields.
  return ArAgingSummary{st.getColumn(0).getDouble(), st.getColumn(1).getInt64(), st.getColumn(2).getDouble(),
                        st.getColumn(3).getDouble(), st.getColumn(4).getDouble(), st.getColumn(5).getDouble(),
                        st.getColumn(6).getDouble()};
}

}  // namespace plixa
