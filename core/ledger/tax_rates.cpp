/*
 * Runs list, create, update and deactivate on the tax_rates table, with one prepared statement per
 * call on the caller's connection and no state kept in between. Create and update test the range
 * of a rate before they prepare anything, so a refused value touches no row. Update and
 * deactivation take zero changed rows to mean an unknown id. Listing passes each row through one
 * strict reader and drops those that fail.
 */
#include "core/ledger/tax_rates.h"

#include <SQLiteCpp/Statement.h>

#include "core/platform/bind.h"
#include "core/platform/row_reading.h"
#include "core/util/error.h"
#include "core/util/ids.h"

namespace plixa {

namespace {

// NaN compares false both ways, so test the range the positive way round.
bool is_fraction(double rate) { return rate >= 0.0 && rate <= 1.0; }

// Columns are read by position, so both SELECT texts in list_tax_rates must keep this order. On
// false, r may be half filled and has to be thrown away.
bool read_rate(SQLite::Statement& st, TaxRate& r) {
  // The type is tested first because SQLite would turn NULL or non-numeric text into 0.0, which
  // looks like a real zero rate.
  const SQLite::Column rate = st.getColumn(2);
  if (!rate.isFloat() && !rate.isInteger()) return false;
  r.rate = rate.getDouble();
  return read_text(st.getColumn(0), r.id) && read_text(st.getColumn(1), r.name) &&
         read_opt_text(st.getColumn(3), r.description) && read_flag(st.getColumn(4), r.is_active) &&
         read_text(st.getColumn(5), r.created_at);
}

}  // namespace

std::vector<TaxRate> list_tax_rates(SQLite::Database& db, bool include_inactive) {
  SQLite::Statement st(db, include_inactive
                               ? "SELECT id, name, rate, description, is_active, created_at FROM tax_rates "
                                 "ORDER BY rate, name"
                               : "SELECT id, name, rate, description, is_active, created_at FROM tax_rates "
                                 "WHERE is_active = 1 ORDER BY rate, name");
  std::vector<TaxRate> out;
  try {
    while (st.executeStep()) {
      TaxRate r;
      if (read_rate(st, r)) out.push_back(std::move(r));
    }
  } catch (const SQLite::Exception&) {
    // A failure while stepping ends the list with what was read.
  }
  return out;
}

std::string create_tax_rate(SQLite::Database& db, const CreateTaxRate& input) {
  if (!is_fraction(input.rate)) throw Error("Tax rate must be between 0 and 1 (e.g. 0.0875 for 8.75%)");
  std::string id = new_uuid_v4();
  // is_active and created_at are not named here, so the table's defaults fill them.
  SQLite::Statement st(db, "INSERT INTO tax_rates (id, name, rate, description) VALUES (?1, ?2, ?3, ?4)");
  st.bind(1, id);
  st.bind(2, input.name);
  st.bind(3, input.rate);
  bind_opt(st, 4, input.description);
  st.exec();
  return id;
}

void update_tax_rate(SQLite::Database& db, const UpdateTaxRate& input) {
  if (input.rate && !is_fraction(*input.rate)) throw Error("Tax rate must be between 0 and 1");
  // An absent field binds as NULL and COALESCE then picks the stored value. A description can
  // therefore be emptied with "" but not set back to NULL.
  SQLite::Statement st(db,
                       "UPDATE tax_rates SET name = COALESCE(?2, name), rate = COALESCE(?3, rate), "
                       "description = COALESCE(?4, description), is_active = COALESCE(?5, is_active) WHERE id = ?1");
  st.bind(1, input.id);
  bind_opt(st, 2, input.name);
  bind_opt(st, 3, input.rate);
  bind_opt(st, 4, input.description);
  bind_opt(st, 5, input.is_active);
  // SQLite counts matched rows even when the values stay the same, so 0 means that no row has this
  // id.
  if (st.exec() == 0) throw Error("Tax rate not found");
}

void delete_tax_rate(SQLite::Database& db, const std::string& id) {
  SQLite::Statement st(db, "UPDATE tax_rates SET is_active = 0 WHERE id = ?1");
  st.bind(1, id);
  if (st.exec() == 0) throw Error("Tax rate not found");
}

}  // namespace plixa
