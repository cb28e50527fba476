/*
 * Keeps recurring invoice templates as rows of recurring_invoices and turns the due ones into
 * draft invoices. Creation checks the input, builds the invoice a run would make, throws it away,
 * and then takes a number and inserts the row. A run loads the due rows into memory, parses and
 * checks their stored lines again, inserts one draft per template and moves its date on, all
 * inside one savepoint. Both paths share valid_line and invoice_of, so a change to either affects
 * what can be created and what can still be invoiced.
 */
#include "core/receivables/recurring_invoices.h"

#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <cmath>
#include <limits>

#include "core/platform/bind.h"
#include "core/platform/mutation_receipts.h"
#include "core/platform/numbers.h"
#include "core/platform/row_reading.h"
#include "core/platform/savepoint.h"
#include "core/sales/invoices.h"
#include "core/sales/sales_documents.h"
#include "core/util/error.h"
#include "core/util/ids.h"
#include "core/util/input_checks.h"
#include "core/util/json.h"

namespace plixa {

namespace {

// Shared by three refusals during a run: an interval below 1, an empty line list and a line that
// fails valid_line.
constexpr const char kInvalidTemplate[] = "Recurring template contains invalid quantities or interval";

// What a line must hold, at creation and again when it is invoiced: a quantity above 0 and a price of at least 0
// (negative zero included), both finite.
bool valid_line(const RecurringLineItem& line) {
  // NaN already fails the comparisons; the finite tests are there for infinity, which is above 0
  // and would pass.
  return std::isfinite(line.qty) && line.qty > 0 && std::isfinite(line.unit_price) && line.unit_price >= 0;
}

// An absent description is written as null, not left out. Numbers are written from doubles, so a
// quantity sent as 2 is stored as 2.0.
std::string lines_json(const std::vector<RecurringLineItem>& lines) {
  Json out = Json::array();
  for (const RecurringLineItem& l : lines)
    out.push_back(Json{{"description", opt_json(l.description)}, {"qty", l.qty}, {"unit_price", l.unit_price}});
  return dump_json(out);
}

// The caller passes null for an absent key, so an absent number and a stored null give the same
// "missing field" error. Integers such as 1 are accepted and converted.
double json_number(const Json& v, const char* field) {
  if (v.is_null()) throw Error(missing_field(field));
  if (!v.is_number()) throw Error(invalid_type(v, "f64"));
  return v.get<double>();
}

// The stored lines of template `id` read back; text that is not an array of lines is an error with the reader's
// message.
std::vector<RecurringLineItem> read_lines_json(const std::string& text, const std::string& id) {
  const Json parsed = parse_stored_json(text, "recurring invoice '" + id + "' lines");
  if (!parsed.is_array()) throw Error("invalid type: expected a sequence of RecurringLineItem");
  std::vector<RecurringLineItem> out;
  for (const Json& item : parsed) {
    if (!item.is_object()) throw Error(invalid_type(item, "struct RecurringLineItem"));
    RecurringLineItem line;
    auto description = item.find("description");
    // Absent and null both leave the description empty; another type is an error. Keys other than
    // the three read here are ignored.
    if (description != item.end() && !description->is_null()) {
      if (!description->is_string()) throw Error(invalid_type(*description, "a string"));
      line.description = description->get<std::string>();
    }
    line.qty = json_number(item.value("qty", Json()), "qty");
    line.unit_price = json_number(item.value("unit_price", Json()), "unit_price");
    out.push_back(std::move(line));
  }
  return out;
}

// Carries the lines still unparsed, so that bad JSON fails the run in generate_due_invoices
// instead of being passed over while rows are read.
struct DueTemplate {
  std::string id;
  std::string customer_id;
  int32_t interval_days = 0;
  std::string lines_json;
};

// Collects every due row before the caller starts writing, so moving next_due_date cannot disturb
// the query. Dates are compared as text, which matches calendar order for YYYY-MM-DD.
std::vector<DueTemplate> read_due_templates(SQLite::Database& db, const std::string& today) {
  // Number order: RI-999 before RI-1000.
  SQLite::Statement st(db,
                       "SELECT id, customer_id, interval_days, lines_json FROM recurring_invoices "
                       "WHERE enabled = 1 AND next_due_date <= ?1 ORDER BY length(ri_number), ri_number");
  st.bind(1, today);
  std::vector<DueTemplate> out;
  while (st.executeStep()) {
    DueTemplate t;
    // A row with a column that does not read as its type is passed over, so it neither gets an
    // invoice nor stops the others.
    if (read_text(st.getColumn(0), t.id) && read_text(st.getColumn(1), t.customer_id) &&
        read_int32(st.getColumn(2), t.interval_days) && read_text(st.getColumn(3), t.lines_json))
      out.push_back(std::move(t));
  }
  return out;
}

// The draft invoice of one template: its lines at positions 0, 1, ..., no order, no tax, no due date, no terms.
NewInvoice invoice_of(const std::string& customer_id, const std::vector<RecurringLineItem>& lines) {
  // Finite factors can still overflow: a line of 1e200 at 1e200 passes valid_line and is refused
  // while its amount is worked out here.
  NewInvoice inv;
  inv.customer_id = customer_id;
  double subtotal = 0.0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const RecurringLineItem& l = lines[i];
    const double amount = line_amount(l.qty, l.unit_price);
    subtotal += amount;
    inv.lines.push_back({std::nullopt, l.description, l.qty, l.unit_price, amount, static_cast<int64_t>(i)});
  }
  inv.totals = document_totals(subtotal, 0.0);
  return inv;
}

}  // namespace

std::string create_recurring_invoice(SQLite::Database& db, const CreateRecurringInvoice& input) {
  if (input.interval_days < 1) throw Error("Recurring interval must be positive");
  if (input.interval_days > kMaxRecurringIntervalDays)
    throw Error("Recurring interval must be at most " + std::to_string(kMaxRecurringIntervalDays) + " days");
  if (!is_date_in_range(input.next_due_date)) throw Error("Invalid recurring due date");
  for (const RecurringLineItem& line : input.lines)
    if (!valid_line(line)) throw Error("Invalid recurring line quantity or price");
  // An empty list passes the loop above untouched, so it needs a check of its own.
  if (input.lines.empty()) throw Error("Recurring invoice must have at least one line");
  check_optional_text("Description", input.description);
  for (const RecurringLineItem& line : input.lines) check_optional_text("Line description", line.description);
  // Whatever each run will invoice must be a sum of money, or every later run would fail on it.
  (void)invoice_of(input.customer_id, input.lines);

  // Every check on the input comes before this point, so refused input uses up no number.
  const std::string id = new_uuid_v4();
  const std::string number = next_document_number(db, "recurring_invoice");
  // enabled is not listed, so a new template gets the column's default.
  SQLite::Statement st(db,
                       "INSERT INTO recurring_invoices (id, ri_number, customer_id, description, interval_days, "
                       "next_due_date, lines_json) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  st.bind(1, id);
  st.bind(2, number);
  st.bind(3, input.customer_id);
  bind_opt(st, 4, input.description);
  st.bind(5, static_cast<int64_t>(input.interval_days));
  st.bind(6, input.next_due_date);
  st.bind(7, lines_json(input.lines));
  st.exec();
  return id;
}

std::vector<RecurringInvoiceRow> list_recurring_invoices(SQLite::Database& db) {
  // The inner join supplies the customer's name; templates with the same due date come in no fixed
  // order.
  SQLite::Statement st(db,
                       "SELECT r.id, r.ri_number, r.customer_id, c.name, r.description, r.interval_days, "
                       "r.next_due_date, r.enabled FROM recurring_invoices r JOIN customers c ON c.id = r.customer_id "
                       "ORDER BY r.next_due_date ASC");
  std::vector<RecurringInvoiceRow> out;
  while (st.executeStep()) {
    RecurringInvoiceRow r;
    if (read_text(st.getColumn(0), r.id) && read_text(st.getColumn(1), r.ri_number) &&
        read_text(st.getColumn(2), r.customer_id) && read_text(st.getColumn(3), r.customer_name) &&
        read_opt_text(st.getColumn(4), r.description) && read_int32(st.getColumn(5), r.interval_days) &&
        read_text(st.getColumn(6), r.next_due_date) && read_flag(st.getColumn(7), r.enabled))
      out.push_back(std::move(r));
  }
  return out;
}

// A value of enabled that is not an integer, or a database error during the read, is reported as
// not found too.
bool toggle_recurring_invoice(SQLite::Database& db, const std::string& id) {
  int64_t stored = 0;
  try {
    SQLite::Statement read(db, "SELECT enabled FROM recurring_invoices WHERE id = ?1");
    read.bind(1, id);
    if (!read.executeStep() || read.getColumn(0).getType() != SQLITE_INTEGER)
      throw Error("Recurring invoice not found");
    stored = read.getColumn(0).getInt64();
  } catch (const SQLite::Exception&) {
    throw Error("Recurring invoice not found");
  }
  // Any stored value other than 0 counts as enabled: 5 becomes 0, and the next call stores 1.
  const int64_t next = stored == 0 ? 1 : 0;
  SQLite::Statement upd(db, "UPDATE recurring_invoices SET enabled = ?1 WHERE id = ?2");
  upd.bind(1, next);
  upd.bind(2, id);
  upd.exec();
  return next == 1;
}

void delete_recurring_invoice(SQLite::Database& db, const std::string& id) {
  SQLite::Statement st(db, "DELETE FROM recurring_invoices WHERE id = ?1");
  st.bind(1, id);
  st.exec();
}

int64_t generate_due_invoices(SQLite::Database& db, const std::string& today) {
  // An exception leaves before commit is reached, which undoes the drafts, the moved dates and the
  // invoice numbers taken so far.
  SavepointGuard sp(db);
  const std::vector<DueTemplate> due = read_due_templates(db, today);
  for (const DueTemplate& t : due) {
    const std::vector<RecurringLineItem> lines = read_lines_json(t.lines_json, t.id);
    // Stored rows are checked again because they may have changed since creation. An interval of 0
    // would leave the date in place, and the template would be invoiced on every run.
    if (t.interval_days < 1 || lines.empty()) throw Error(kInvalidTemplate);
    for (const RecurringLineItem& line : lines)
      if (!valid_line(line)) throw Error(kInvalidTemplate);
    insert_draft_invoice(db, invoice_of(t.customer_id, lines));

    // From the stored date, not from today: a template several intervals behind stays due.
    SQLite::Statement move(db, "UPDATE recurring_invoices SET next_due_date = date(next_due_date, ?1) WHERE id = ?2");
    // With an interval of 30 the modifier is "+30 days", which takes 2030-04-15 to 2030-05-15. For
    // a stored date SQLite cannot parse, date() gives NULL.
    move.bind(1, "+" + std::to_string(t.interval_days) + " days");
    move.bind(2, t.id);
    move.exec();
  }
  sp.commit();
  // Each template in the list got exactly one draft, or the loop would have thrown.
  return static_cast<int64_t>(due.size());
}

// The payload is the constant "{}" and leaves out today, so repeating a key on a later date still
// counts as the same request.
int64_t generate_due_invoices_once(SQLite::Database& db, const RequestKey& request_key, const std::string& today) {
  return with_request_key(db, request_key, "{}", [&]() -> Json { return generate_due_invoices(db, today); })
      .get<int64_t>();
}

}  // namespace plixa
