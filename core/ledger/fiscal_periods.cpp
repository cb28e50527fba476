/*
 * Reads the recorded months and changes the lock of one. A change checks its range, notes whether
 * the month already has a row, upserts it, reads it back and writes the audit row from what was
 * read, all under one savepoint that is committed last. The list and the change share one column
 * list and one row reader, so both see a period the same way.
 */
#include "core/ledger/fiscal_periods.h"

#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>

#include "core/access/audit.h"
#include "core/platform/bind.h"
#include "core/platform/row_reading.h"
#include "core/platform/savepoint.h"
#include "core/util/clock.h"
#include "core/util/error.h"
#include "core/util/ids.h"
#include "core/util/json.h"

namespace plixa {

namespace {
constexpr const char* kSelectPeriod = "SELECT id, year, month, is_locked, closed_at FROM fiscal_periods";

// The column indexes follow the order in kSelectPeriod, so the two change together. Reading stops
// at the first column that fails and leaves p partly filled; the list then drops p, while
// set_period_lock throws.
bool read_period(SQLite::Statement& st, FiscalPeriod& p) {
  return read_text(st.getColumn(0), p.id) && read_int32(st.getColumn(1), p.year) &&
         read_int32(st.getColumn(2), p.month) && read_flag(st.getColumn(3), p.is_locked) &&
         read_opt_text(st.getColumn(4), p.closed_at);
}

}  // namespace

std::vector<FiscalPeriod> list_fiscal_periods(SQLite::Database& db) {
  std::vector<FiscalPeriod> out;
  try {
    SQLite::Statement st(db, fmt::format("{} ORDER BY year DESC, month DESC", kSelectPeriod));
    while (st.executeStep()) {
      FiscalPeriod p;
      if (read_period(st, p)) out.push_back(std::move(p));
    }
  } catch (const SQLite::Exception&) {
    // A failure while stepping ends the list with the rows read so far.
  }
  return out;
}

FiscalPeriod set_period_lock(SQLite::Database& db, int64_t year, int64_t month, bool lock,
                             const std::optional<std::string>& user_id) {
  if (year < 1 || year > 9999 || month < 1 || month > 12) throw Error("Invalid fiscal year or month");

  std::optional<std::string> closed_at;
  // Stays empty when the month is opened, so the upsert overwrites an earlier closing time with
  // NULL.
  if (lock) closed_at = rfc3339_exact(now());

  // The change and its audit row stand or fall together.
  SavepointGuard sp(db);
  SQLite::Statement existing(db, "SELECT 1 FROM fiscal_periods WHERE year=?1 AND month=?2");
  existing.bind(1, year);
  existing.bind(2, month);
  // Has to be asked before the upsert, since afterwards the row exists either way and "create"
  // could not be told from "lock" or "unlock".
  const bool is_new = !existing.executeStep();
  existing.reset();
  SQLite::Statement upsert(db,
                           "INSERT INTO fiscal_periods (id, year, month, is_locked, closed_at) "
                           "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (year, month) "
                           "DO UPDATE SET is_locked = excluded.is_locked, closed_at = excluded.closed_at");
  // The fresh id is used only when a row is inserted. On a conflict the update leaves the id
  // alone, so the month keeps the one it first got.
  upsert.bind(1, new_uuid_v4());
  upsert.bind(2, year);
  upsert.bind(3, month);
  upsert.bind(4, lock ? 1 : 0);
  bind_opt(upsert, 5, closed_at);
  upsert.exec();

  // Read back rather than built from the arguments, because the id in the table may be the older
  // one.
  SQLite::Statement read(db, fmt::format("{} WHERE year=?1 AND month=?2", kSelectPeriod));
  read.bind(1, year);
  read.bind(2, month);
  if (!read.executeStep()) throw Error(kNoRows);
  FiscalPeriod p;
  if (!read_period(read, p)) throw Error("Invalid column type in fiscal_periods");

  Json data{{"year", p.year}, {"month", p.month}, {"is_locked", p.is_locked}, {"closed_at", opt_json(p.closed_at)}};
  // A period met for the first time is a new record, whether it starts locked or open.
  record_audit(db, is_new ? "create" : lock ? "lock" : "unlock", "fiscal_period", p.id, dump_json(data), user_id);
  sp.commit();
  return p;
}

}  // namespace plixa
