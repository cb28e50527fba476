/*
 * Validates lot input and reads and writes the `lot_numbers` table, whose `status` column carries
 * a lot's state from one call to the next. Creating inserts the row as 'available'; reserving and
 * quarantining are single updates that name the permitted statuses in their WHERE clause.
 * Consuming reads quantity and status first, because its refusals and the new status both depend
 * on them. A refusal is thrown as an Error before a row changes.
 */
#include "core/inventory/lots.h"

#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>

#include <cmath>

#include "core/platform/bind.h"
#include "core/platform/row_reading.h"
#include "core/util/clock.h"
#include "core/util/error.h"
#include "core/util/ids.h"
#include "core/util/input_checks.h"
#include "core/util/money.h"
#include "core/util/utf8.h"

namespace plixa {

namespace {

void require_positive(double qty) {
  // The finite test is needed beside the comparison: NaN <= 0 is false, so NaN would otherwise
  // pass, and so would infinity.
  if (!std::isfinite(qty) || qty <= 0) throw Error("qty must be positive");
}

}  // namespace

std::string create_lot(SQLite::Database& db, const CreateLot& in) {
  require_positive(in.qty);
  // The number is only tested for blankness, not trimmed, so " L-7 " is stored with its spaces.
  if (is_unicode_blank(in.lot_number)) throw Error("Lot number is required");
  constexpr const char* kBadDate = "Lot dates must be valid YYYY-MM-DD dates";
  if (in.received_date && !is_valid_date(*in.received_date)) throw Error(kBadDate);
  if (in.expiry_date && !is_valid_date(*in.expiry_date)) throw Error(kBadDate);
  check_optional_date("Received date", in.received_date);
  check_optional_date("Expiry date", in.expiry_date);
  check_text("Lot number", in.lot_number);
  check_optional_text("Serial number", in.serial_number);
  // Valid "YYYY-MM-DD" texts order as their dates do.
  if (in.received_date && in.expiry_date && *in.expiry_date < *in.received_date)
    throw Error("Expiry date cannot precede receipt date");

  // The lookup comes after the input checks, so faulty input is reported ahead of an unknown part.
  // It does not look at `is_active`, so an inactive part can have lots too.
  read_one_or(db, "SELECT 1 FROM parts WHERE id = ?1", in.part_id, "Part not found",
              [](SQLite::Statement&) { return true; });

  const std::string id = new_uuid_v4();
  SQLite::Statement ins(db,
                        "INSERT INTO lot_numbers (id, part_id, lot_number, serial_number, qty, received_date, "
                        "expiry_date, status, reference_type, reference_id) "
                        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 'available', ?8, ?9)");
  ins.bind(1, id);
  ins.bind(2, in.part_id);
  ins.bind(3, in.lot_number);
  // A lot without a serial number stores an empty text, whereas an absent date or reference stores
  // null.
  ins.bind(4, in.serial_number.value_or(""));
  ins.bind(5, in.qty);
  bind_opt(ins, 6, in.received_date);
  bind_opt(ins, 7, in.expiry_date);
  bind_opt(ins, 8, in.reference_type);
  bind_opt(ins, 9, in.reference_id);
  ins.exec();
  return id;
}

void consume_lot(SQLite::Database& db, const std::string& lot_id, double qty) {
  require_positive(qty);
  double have = 0.0;
  std::string status;
  read_one_or(db, "SELECT qty, status FROM lot_numbers WHERE id = ?1", lot_id, "Lot not found",
              [&](SQLite::Statement& read) {
                have = read.getColumn(0).getDouble();
                status = read.getColumn(1).getString();
                return true;
              });
  if (status == "quarantine") throw Error("Cannot consume a quarantined lot");
  if (status == "consumed") throw Error("Lot is already fully consumed");
  // The comparison allows the quantity tolerance, so `qty` may exceed `have` by a rounding error
  // and `remaining` may then come out slightly negative.
  if (!qty_at_least(have, qty))
    throw Error(fmt::format("Cannot consume {} — only {} available", format_number(qty), format_number(have)));

  // Taking all that is left (within the quantity tolerance) empties the lot exactly.
  double remaining = have - qty;
  // Both tests are needed: `<= 0` catches the slightly negative result, `qty_equal` a tiny
  // positive one, such as the 8e-17 or so that 0.8 - 0.7 - 0.1 leaves.
  if (remaining <= 0 || qty_equal(remaining, 0.0)) {
    remaining = 0.0;
    status = "consumed";
  }
  // After a partial consume `status` still holds the text just read, so a reserved lot stays
  // reserved.
  SQLite::Statement upd(db, "UPDATE lot_numbers SET qty = ?1, status = ?2 WHERE id = ?3");
  upd.bind(1, remaining);
  upd.bind(2, status);
  upd.bind(3, lot_id);
  upd.exec();
}

void reserve_lot(SQLite::Database& db, const std::string& lot_id) {
  SQLite::Statement upd(db, "UPDATE lot_numbers SET status = 'reserved' WHERE id = ?1 AND status = 'available'");
  upd.bind(1, lot_id);
  // The status condition sits in the UPDATE itself, so a count of 0 changed rows covers both an
  // unknown id and a wrong status; the message names both.
  if (upd.exec() == 0) throw Error("Lot not found or not in available status");
}

void quarantine_lot(SQLite::Database& db, const std::string& lot_id) {
  SQLite::Statement upd(db,
                        "UPDATE lot_numbers SET status = 'quarantine' "
                        "WHERE id = ?1 AND status IN ('available', 'reserved')");
  upd.bind(1, lot_id);
  if (upd.exec() == 0) throw Error("Lot not found or cannot be quarantined in current status");
}

std::vector<Lot> list_lots_for_part(SQLite::Database& db, const std::string& part_id) {
  // `rowid` breaks ties between lots with the same `created_at`, the later insert first. The
  // columns must stay in the field order of Lot, which is filled by position below.
  SQLite::Statement st(db,
                       "SELECT id, part_id, lot_number, serial_number, qty, received_date, expiry_date, status, "
                       "reference_type, reference_id, created_at FROM lot_numbers WHERE part_id = ?1 "
                       "ORDER BY created_at DESC, rowid DESC");
  st.bind(1, part_id);
  std::vector<Lot> lots;
  while (st.executeStep())
    lots.push_back(Lot{st.getColumn(0).getString(), st.getColumn(1).getString(), st.getColumn(2).getString(),
                       st.getColumn(3).getString(), st.getColumn(4).getDouble(), opt_column(st.getColumn(5)),
                       opt_column(st.getColumn(6)), st.getColumn(7).getString(), opt_column(st.getColumn(8)),
                       opt_column(st.getColumn(9)), st.getColumn(10).getString()});
  return lots;
}

}  // namespace plixa
