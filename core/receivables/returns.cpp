/*
 * Keeps return authorizations and their lines, from draft to closing, and answers whether a
 * return's goods came back. Status changes go through one conditional UPDATE, so a return in the
 * wrong state is left untouched and the caller turns the missing row into an error. Lists and
 * details share one column list and one row reader, whose order must agree. The receipt itself is
 * carried out elsewhere; the code here only reads its traces, the status and the receipt row.
 */
#include "core/receivables/returns.h"

#include <SQLiteCpp/Statement.h>

#include <cmath>

#include "core/platform/bind.h"
#include "core/platform/numbers.h"
#include "core/platform/row_reading.h"
#include "core/sales/sales_documents.h"
#include "core/util/clock.h"
#include "core/util/error.h"
#include "core/util/ids.h"
#include "core/util/input_checks.h"

namespace plixa {

namespace {

// read_rma reads these by position, so a change of order or number must be made in both;
// get_rma_detail also counts on eight columns, appending credit_issued as index 8.
constexpr const char kRmaColumns[] =
    "r.id, r.rma_number, r.customer_id, c.name, r.status, r.original_so_id, r.notes, r.created_at";

// Stops at the first column that does not read as its type, leaving r partly filled; callers must
// discard it on false.
bool read_rma(SQLite::Statement& st, Rma& r) {
  return read_text(st.getColumn(0), r.id) && read_text(st.getColumn(1), r.rma_number) &&
         read_text(st.getColumn(2), r.customer_id) && read_text(st.getColumn(3), r.customer_name) &&
         read_text(st.getColumn(4), r.status) && read_opt_text(st.getColumn(5), r.original_so_id) &&
         read_opt_text(st.getColumn(6), r.notes) && read_text(st.getColumn(7), r.created_at);
}

// One conditional status change; false when no row qualified.
bool set_status(SQLite::Database& db, const std::string& id, const char* status, const char* from_sql) {
  // from_sql is spliced in as SQL text, a parenthesised list of states, and callers pass literals.
  // Testing the state inside the UPDATE makes check and change one step.
  SQLite::Statement st(db, std::string("UPDATE return_authorizations SET status = ?1, updated_at = datetime('now') "
                                       "WHERE id = ?2 AND status IN ") +
                               from_sql);
  st.bind(1, status);
  st.bind(2, id);
  return st.exec() > 0;
}

}  // namespace

Rma create_rma(SQLite::Database& db, const CreateRma& input) {
  check_optional_note_text("Notes", input.notes);
  Rma rma;
  // Looked up before the number is drawn, so an unknown customer uses none up; the name found also
  // completes the reply.
  read_one_or(db, "SELECT name FROM customers WHERE id = ?1", input.customer_id, "Customer not found",
              [&](SQLite::Statement& st) { return read_text(st.getColumn(0), rma.customer_name); });
  rma.id = new_uuid_v4();
  rma.rma_number = next_document_number(db, "rma");
  rma.customer_id = input.customer_id;
  rma.status = "draft";
  rma.original_so_id = input.original_so_id;
  rma.notes = input.notes;

  // One instant serves both the stored text, cut to whole seconds, and the reply, which keeps the
  // fraction.
  const TimePoint created = now();
  SQLite::Statement ins(db,
                        "INSERT INTO return_authorizations (id, rma_number, customer_id, original_so_id, status, "
                        "notes, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, 'draft', ?5, ?6, ?6)");
  ins.bind(1, rma.id);
  ins.bind(2, rma.rma_number);
  ins.bind(3, rma.customer_id);
  bind_opt(ins, 4, rma.original_so_id);
  bind_opt(ins, 5, rma.notes);
  ins.bind(6, format_utc(created, "%Y-%m-%d %H:%M:%S"));
  ins.exec();
  rma.created_at = rfc3339_exact(created);
  return rma;
}

std::string add_rma_line(SQLite::Database& db, const AddRmaLine& input) {
  // The finite checks are needed because a NaN compares false with everything and would slip past
  // the range tests. A price of zero is allowed, a quantity of zero is not.
  if (!std::isfinite(input.quantity) || input.quantity <= 0 || !std::isfinite(input.unit_price) || input.unit_price < 0)
    throw Error("Invalid return quantity or price");
  std::string status;
  read_one_or(db, "SELECT status FROM return_authorizations WHERE id = ?1", input.rma_id, "RMA not found",
              [&](SQLite::Statement& st) { return read_text(st.getColumn(0), status); });
  if (status == "received" || status == "closed") throw Error("Cannot add lines to a received or closed RMA");
  check_optional_text("Reason", input.reason);

  const std::string id = new_uuid_v4();
  SQLite::Statement ins(db,
                        "INSERT INTO rma_lines (id, rma_id, part_id, quantity, unit_price, reason) "
                        "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  ins.bind(1, id);
  ins.bind(2, input.rma_id);
  // A line may lack a part; it stays on the return but is ignored when the goods are received.
  bind_opt(ins, 3, input.part_id);
  ins.bind(4, input.quantity);
  ins.bind(5, input.unit_price);
  bind_opt(ins, 6, input.reason);
  ins.exec();
  return id;
}

void remove_rma_line(SQLite::Database& db, const std::string& line_id) {
  // The parent's state is part of the DELETE, so a line of a received or closed return matches no
  // row.
  SQLite::Statement st(db,
                       "DELETE FROM rma_lines WHERE id = ?1 AND rma_id IN (SELECT id FROM return_authorizations "
                       "WHERE status IN ('draft', 'authorized'))");
  st.bind(1, line_id);
  if (st.exec() == 0) throw Error("RMA line not found");
}

// Lines are not required here: an empty return can be authorized and is refused only by
// receive_rma.
void authorize_rma(SQLite::Database& db, const std::string& id) {
  if (!set_status(db, id, "authorized", "('draft')")) throw Error("RMA not found or not in draft status");
}

void close_rma(SQLite::Database& db, const std::string& id) {
  if (!set_status(db, id, "closed", "('draft', 'authorized', 'received')"))
    throw Error("RMA not found or already closed");
}

std::vector<Rma> list_rmas(SQLite::Database& db) {
  // Stored times have whole seconds, so rowid settles the order of returns created within the same
  // second.
  SQLite::Statement st(db, std::string("SELECT ") + kRmaColumns +
                               " FROM return_authorizations r JOIN customers c ON c.id = r.customer_id "
                               "ORDER BY r.created_at DESC, r.rowid DESC LIMIT 500");
  std::vector<Rma> out;
  while (st.executeStep()) {
    Rma r;
    if (read_rma(st, r)) out.push_back(std::move(r));
  }
  return out;
}

RmaDetail get_rma_detail(SQLite::Database& db, const std::string& id) {
  RmaDetail detail;
  {
    SQLite::Statement st(db, std::string("SELECT ") + kRmaColumns +
                                 ", r.credit_issued FROM return_authorizations r "
                                 "JOIN customers c ON c.id = r.customer_id WHERE r.id = ?1");
    st.bind(1, id);
    if (!st.executeStep()) throw Error(kNoRows);
    // An unreadable header is an error here, whereas list_rmas skips such a row.
    if (!read_rma(st, detail.header) || !read_number(st.getColumn(8), detail.credit_issued))
      throw Error("RMA " + id + " cannot be read");
  }
  // The LEFT JOIN keeps lines without a part, whose part number and description then come back
  // empty.
  SQLite::Statement st(db,
                       "SELECT l.id, l.rma_id, l.part_id, p.part_number, p.description, l.quantity, l.unit_price, "
                       "l.reason FROM rma_lines l LEFT JOIN parts p ON p.id = l.part_id WHERE l.rma_id = ?1 "
                       "ORDER BY l.rowid");
  st.bind(1, id);
  while (st.executeStep()) {
    RmaLine l;
    if (read_text(st.getColumn(0), l.id) && read_text(st.getColumn(1), l.rma_id) &&
        read_opt_text(st.getColumn(2), l.part_id) && read_opt_text(st.getColumn(3), l.part_number) &&
        read_opt_text(st.getColumn(4), l.part_description) && read_number(st.getColumn(5), l.quantity) &&
        read_number(st.getColumn(6), l.unit_price) && read_opt_text(st.getColumn(7), l.reason))
      detail.lines.push_back(std::move(l));
  }
  detail.goods_received = rma_goods_received(db, id);
  return detail;
}

bool rma_goods_received(SQLite::Database& db, const std::string& rma_id) {
  SQLite::Statement st(db, std::string("SELECT EXISTS(SELECT 1 FROM return_authorizations r WHERE r.id = ?1 AND ") +
                               kRmaGoodsReceivedSql + ")");
  st.bind(1, rma_id);
  // SELECT EXISTS yields one row whatever it finds, so an unknown id reads as false and not as an
  // error.
  st.executeStep();
  return st.getColumn(0).getInt() != 0;
}

}  // namespace plixa
