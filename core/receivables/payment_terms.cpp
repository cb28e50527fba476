/*
 * Reads the payment terms table into a list, dropping rows it cannot read instead of failing. A
 * row enters the list only if all six columns convert.
 */
#include "core/receivables/payment_terms.h"

#include <SQLiteCpp/Statement.h>

#include <cstdint>
#include <limits>

#include "core/platform/row_reading.h"

namespace plixa {

std::vector<PaymentTerm> list_payment_terms(SQLite::Database& db) {
  // Prepared outside the try, so a failure to prepare the query still reaches the caller.
  SQLite::Statement st(db,
                       "SELECT id, name, net_days, discount_percent, discount_days, is_default FROM payment_terms "
                       "ORDER BY net_days, rowid");
  std::vector<PaymentTerm> out;
  try {
    while (st.executeStep()) {
      PaymentTerm t;
      // The chain stops at the first column that fails, and the half-filled term is discarded.
      if (read_text(st.getColumn(0), t.id) && read_text(st.getColumn(1), t.name) &&
          read_int32(st.getColumn(2), t.net_days) && read_number(st.getColumn(3), t.discount_percent) &&
          read_int32(st.getColumn(4), t.discount_days) && read_flag(st.getColumn(5), t.is_default))
        out.push_back(std::move(t));
    }
  } catch (const SQLite::Exception&) {
    // A failure while stepping ends the list where it stands.
  }
  return out;
}

}  // namespace plixa
