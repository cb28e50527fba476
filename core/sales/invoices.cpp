/*
 * Creates, edits, voids and reads invoices in SQLite. Generating one goes from the order's
 * existing invoices, through its stored totals and the customer's terms, to a due date and copied
 * lines, and then hands all of it to insert_draft_invoice. The savepoint opened at the start is
 * committed after the last line is stored, so an error on the way leaves neither an invoice nor a
 * used number. An update asking for "void" branches off to void_invoice, where the ledger is
 * reversed before the invoice row changes. Reading is strict for order lines, which throw on a bad
 * value, and lenient for the list, which drops the row.
 */
#include "core/sales/invoices.h"

#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <optional>

#include "core/ledger/operational_postings.h"
#include "core/platform/bind.h"
#include "core/platform/database.h"
#include "core/platform/numbers.h"
#include "core/platform/row_reading.h"
#include "core/platform/savepoint.h"
#include "core/util/clock.h"
#include "core/util/error.h"
#include "core/util/ids.h"
#include "core/util/money.h"
#include "core/util/utf8.h"

namespace plixa {

namespace {

// Also stored on the invoice as its payment terms, so the text has to parse to the same count as
// kDefaultTermsDays; terms_days reads 30 from it.
constexpr const char* kDefaultTerms = "Net 30";
constexpr int64_t kDefaultTermsDays = 30;
// Due dates stay inside the calendar the program handles everywhere else.
constexpr int kFirstDueYear = 1900;
// Both bounds are inclusive: a date in 2199 passes, one in 2200 does not.
constexpr int kLastDueYear = 2199;

// The customer's terms text as stored; "Net 30" when the customer or its terms cannot be read.
std::string customer_terms(SQLite::Database& db, const std::string& customer_id) {
  // A failed query is swallowed here because the terms have a fallback; a missing customer row and
  // an unreadable value end in the same default. An empty text is readable and comes back as it
  // is, and terms_days then counts it as 30 days.
  try {
    SQLite::Statement st(db, "SELECT terms FROM customers WHERE id = ?1");
    st.bind(1, customer_id);
    std::string terms;
    if (st.executeStep() && read_text(st.getColumn(0), terms)) return terms;
  } catch (const SQLite::Exception&) {
  }
  return kDefaultTerms;
}

// Today in UTC plus the days, or none when that leaves the supported years.
std::optional<std::string> utc_date_after(int64_t days) {
  int y = 0, m = 0, d = 0;
  if (!parse_date(today_utc(), y, m, d)) return std::nullopt;
  // A bound on the count first, so the date arithmetic below can never overflow.
  if (days > 400 * 366 || days < -400 * 366) return std::nullopt;
  using namespace std::chrono;
  // The type is written std::chrono::day because the variable named day is already in scope inside
  // its own initializer and would hide it.
  sys_days day = year{y} / month{static_cast<unsigned>(m)} / std::chrono::day{static_cast<unsigned>(d)};
  // Adding to a day count and converting back lets months and leap years roll over by themselves:
  // 2030-06-15 plus 45 days gives 2030-07-30.
  year_month_day due{day + std::chrono::days{days}};
  const int due_year = static_cast<int>(due.year());
  // The bound on the count still lets 146,400 days through, which from 2030 lands around 2430, so
  // the year has to be checked as well.
  if (due_year < kFirstDueYear || due_year > kLastDueYear) return std::nullopt;
  return fmt::format("{:04}-{:02}-{:02}", due_year, static_cast<unsigned>(due.month()),
                     static_cast<unsigned>(due.day()));
}

// The order's lines as they are copied: every value must read as its type.
std::vector<NewInvoiceLine> read_order_lines(SQLite::Database& db, const std::string& order_id) {
  // Lines with the same sort_order fall back to rowid, so the copy and the line number in an error
  // come out the same on each run.
  SQLite::Statement st(db,
                       "SELECT part_id, description, qty, unit_price, line_total, sort_order FROM sales_order_lines "
                       "WHERE sales_order_id = ?1 ORDER BY sort_order, rowid");
  st.bind(1, order_id);
  std::vector<NewInvoiceLine> out;
  while (st.executeStep()) {
    try {
      // Braces evaluate left to right, so with several bad columns the first one selected is the
      // one reported. The trailing 0 is replaced below, once the position's type has been checked.
      NewInvoiceLine l{strict_opt_text(st, 0), strict_opt_text(st, 1), required_number(st, 2),
                       required_number(st, 3), required_number(st, 4), 0};
      // getInt64 would quietly turn 1.5 into 1 and NULL into 0, so the storage type is checked
      // before the value is taken.
      if (st.getColumn(5).getType() != SQLITE_INTEGER) throw_unreadable_column(st, 5);
      l.sort_order = st.getColumn(5).getInt64();
      out.push_back(std::move(l));
    } catch (const Error& e) {
      throw Error(fmt::format("Order line {} cannot be read; nothing was invoiced: {}", out.size() + 1, e.what()));
    }
  }
  return out;
}

// The ledger reversal comes before the row update and both share one savepoint, so when the
// posting engine refuses, for a locked month for instance, the invoice keeps its status and
// balance.
void void_invoice(SQLite::Database& db, const std::string& invoice_id) {
  SavepointGuard sp(db);
  SQLite::Statement read(db, "SELECT status, amount_paid FROM invoices WHERE id = ?1");
  read.bind(1, invoice_id);
  if (!read.executeStep()) throw Error(kNoRows);
  if (read.getColumn(0).getString() == "void") return;  // already void: nothing to mirror twice
  // The size counts, not the sign, so an overdrawn amount blocks the void like a paid one. The
  // tolerance lets a rounding remainder such as 0.0005 pass, while 0.002 is refused.
  if (std::fabs(read.getColumn(1).getDouble()) > kPaymentTraceTolerance)
    throw Error("Reverse applied payments or credits before voiding this invoice");
  // Works from the entries posted for this invoice, not from its status: one that was posted while
  // "sent" and then set back to "draft" is still mirrored.
  reverse_source_entries(db, source_type::kInvoice, invoice_id, source_type::kInvoiceVoid, "Void invoice");
  SQLite::Statement st(db,
                       "UPDATE invoices SET status = 'void', balance_due = 0.0, updated_at = datetime('now') "
                       "WHERE id = ?1");
  st.bind(1, invoice_id);
  st.exec();
  sp.commit();
}

bool is_invoice_status(const std::string& s) { return s == "draft" || s == "sent" || s == "paid" || s == "void"; }

}  // namespace

int64_t terms_days(const std::string& terms) {
  if (terms == "COD" || terms == "Due on Receipt") return 0;
  // The space belongs to the prefix, so "Net" alone and "Net45" both take the default.
  if (!terms.starts_with("Net ")) return kDefaultTermsDays;
  const std::string rest = trim_unicode_space(std::string_view(terms).substr(4));
  std::string_view digits = rest;
  bool negative = false;
  // std::from_chars accepts a leading minus but no plus, so the sign is taken off here and only a
  // minus is put back.
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return kDefaultTermsDays;
  // One other character rejects the whole count: "Net 45 days" gives 30, not 45.
  for (char c : digits)
    if (c < '0' || c > '9') return kDefaultTermsDays;
  // Read with the sign, so the most negative 64-bit value still reads.
  const std::string signed_text = (negative ? "-" : "") + std::string(digits);
  int64_t days = 0;
  // A number beyond 64 bits fails here and gives 30 days. The largest one that fits is returned as
  // it is, and utc_date_after then refuses it.
  auto [end, ec] = std::from_chars(signed_text.data(), signed_text.data() + signed_text.size(), days);
  if (ec != std::errc() || end != signed_text.data() + signed_text.size()) return kDefaultTermsDays;
  return days;
}

// Opens no savepoint itself: if the third line fails, the invoice row and two lines stay until the
// caller rolls back.
InvoiceGenerated insert_draft_invoice(SQLite::Database& db, const NewInvoice& invoice) {
  InvoiceGenerated created{new_uuid_v4(), next_document_number(db, "invoice")};
  // Rounded once and bound to ?8, which fills both total and balance_due, so the two start out
  // equal to the cent.
  const double total = round_cents(invoice.totals.total);
  SQLite::Statement head(db,
                         "INSERT INTO invoices (id, invoice_number, customer_id, sales_order_id, status, due_date, "
                         "subtotal, tax, total, amount_paid, balance_due, tax_rate_id, payment_terms) "
                         "VALUES (?1, ?2, ?3, ?4, 'draft', ?5, ?6, ?7, ?8, 0.0, ?8, ?9, ?10)");
  head.bind(1, created.id);
  head.bind(2, created.invoice_number);
  head.bind(3, invoice.customer_id);
  bind_opt(head, 4, invoice.sales_order_id);
  bind_opt(head, 5, invoice.due_date);
  // Each total is rounded on its own and the sum is not redone: 10.004 plus 0.004 tax with a total
  // of 10.008 is stored as 10.00, 0.00 and 10.01.
  head.bind(6, round_cents(invoice.totals.subtotal));
  head.bind(7, round_cents(invoice.totals.tax));
  head.bind(8, total);
  bind_opt(head, 9, invoice.tax_rate_id);
  bind_opt(head, 10, invoice.payment_terms);
  head.exec();

  for (const NewInvoiceLine& l : invoice.lines) {
    SQLite::Statement st(db,
                         "INSERT INTO invoice_lines (id, invoice_id, part_id, description, qty, unit_price, "
                         "line_total, sort_order) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    st.bind(1, new_uuid_v4());
    st.bind(2, created.id);
    bind_opt(st, 3, l.part_id);
    bind_opt(st, 4, l.description);
    // Quantity and unit price keep their full precision; of a line's numbers, just the amount is
    // rounded, so 3 at 0.333 with an amount of 0.999 stores 1.00.
    st.bind(5, l.qty);
    st.bind(6, l.unit_price);
    st.bind(7, round_cents(l.line_total));
    st.bind(8, static_cast<int64_t>(l.sort_order));
    st.exec();
  }
  return created;
}

std::vector<InvoiceGenerated> order_invoices(SQLite::Database& db, const std::string& sales_order_id) {
  SQLite::Statement st(db,
                       "SELECT id, invoice_number FROM invoices WHERE sales_order_id = ?1 AND status <> 'void' "
                       "ORDER BY created_at, rowid");
  st.bind(1, sales_order_id);
  std::vector<InvoiceGenerated> found;
  while (st.executeStep()) found.push_back({required_text(st, 0), required_text(st, 1)});
  return found;
}

InvoiceGenerated generate_invoice(SQLite::Database& db, const std::string& sales_order_id,
                                  const std::optional<std::string>& due_date) {
  SavepointGuard sp(db);
  {
    std::vector<InvoiceGenerated> found = order_invoices(db, sales_order_id);
    if (found.size() > 1)
      throw Error("Multiple invoices already exist for this order; reconcile them before generating another");
    // The existing invoice is returned untouched, so a different due date sent with a repeated
    // call has no effect.
    if (found.size() == 1) return found.front();
  }

  std::string customer_id;
  std::optional<std::string> tax_rate_id;
  DocumentTotals totals;
  // A missing order, an unreadable column and a failed query all end in the same message. The
  // conditions short-circuit, so no column is touched unless a row was found.
  try {
    SQLite::Statement order(db,
                            "SELECT customer_id, subtotal, tax, total, tax_rate_id FROM sales_orders WHERE id = ?1");
    order.bind(1, sales_order_id);
    if (!order.executeStep() || !read_text(order.getColumn(0), customer_id) ||
        !read_number(order.getColumn(1), totals.subtotal) || !read_number(order.getColumn(2), totals.tax) ||
        !read_number(order.getColumn(3), totals.total) || !read_opt_text(order.getColumn(4), tax_rate_id))
      throw Error("Sales order not found");
  } catch (const SQLite::Exception&) {
    throw Error("Sales order not found");
  }

  // Read even when the caller gives a due date, because the invoice records the terms in either
  // case.
  const std::string terms = customer_terms(db, customer_id);
  std::optional<std::string> due = due_date;
  // A given due date skips the terms arithmetic, so terms far out of range do not stop the
  // invoice.
  if (!due) {
    due = utc_date_after(terms_days(terms));
    if (!due) throw Error("Payment terms \"" + terms + "\" give a due date out of range");
  }
  // The lines are read while the argument is built, before the call starts, so an unreadable line
  // throws before an invoice number is drawn.
  InvoiceGenerated created = insert_draft_invoice(
      db, {customer_id, sales_order_id, due, totals, tax_rate_id, terms, read_order_lines(db, sales_order_id)});
  sp.commit();
  return created;
}

void update_invoice(SQLite::Database& db, const UpdateInvoice& input) {
  // Handled before anything else, so a due date or notes sent along with "void" are dropped.
  if (input.status && *input.status == "void") return void_invoice(db, input.id);

  SQLite::Statement read(db, "SELECT status, balance_due FROM invoices WHERE id = ?1");
  read.bind(1, input.id);
  if (!read.executeStep()) throw Error(kNoRows);
  // Checked ahead of the requested status, so a void invoice gives this message even for a status
  // that does not exist.
  if (read.getColumn(0).getString() == "void") throw Error("Voided invoices cannot be edited or reopened");
  if (input.status && *input.status == "paid" && !is_settled(read.getColumn(1).getDouble()))
    throw Error("Record a payment or credit before marking an invoice paid");
  if (input.status && !is_invoice_status(*input.status)) throw Error("Invalid status: " + *input.status);

  // COALESCE makes a null parameter keep the stored value. An empty text is not null, so notes can
  // be emptied but not set back to NULL. updated_at moves even when no field is given.
  SQLite::Statement st(db,
                       "UPDATE invoices SET due_date = COALESCE(?1, due_date), notes = COALESCE(?2, notes), "
                       "status = COALESCE(?3, status), updated_at = datetime('now') WHERE id = ?4");
  bind_opt(st, 1, input.due_date);
  bind_opt(st, 2, input.notes);
  bind_opt(st, 3, input.status);
  st.bind(4, input.id);
  if (st.exec() == 0) throw Error("Invoice not found");
}

std::vector<InvoiceSummary> list_invoices(SQLite::Database& db, const InvoiceListQuery& query) {
  // A search may match few invoices or none: walking the creation-date index for a page of them would read the
  // whole table one row at a time, so a search reads it through in one pass and sorts what it matched. The index
  // (created_at DESC) keeps invoices created in the same second in the order they were stored; the sort does too.
  const bool searching = searches(query.filter);
  // SQLite accepts NOT INDEXED only directly after the table and its alias, hence the text
  // assembled around it. The inner join leaves out an invoice whose customer row is gone.
  std::string sql = std::string(
                        "SELECT d.id, d.invoice_number, c.name, d.status, d.total, d.balance_due, d.due_date, "
                        "d.created_at FROM invoices d") +
                    (searching ? " NOT INDEXED" : "") + " JOIN customers c ON c.id = d.customer_id WHERE 1=1";
  const int used = append_document_filter(sql, query.filter, "invoice_number");
  // The filter takes the first parameter numbers and reports how many it used: after two, the
  // limit is ?3 and the offset ?4.
  sql += fmt::format(" ORDER BY d.created_at DESC{} LIMIT ?{} OFFSET ?{}", searching ? ", d.rowid" : "", used + 1,
                     used + 2);
  // Declared before the statement, so it is destroyed after it and lasts for the whole read.
  std::optional<MappedRead> mapped;
  if (searching) mapped.emplace(db);
  SQLite::Statement st(db, sql);
  bind_document_filter(st, query.filter);
  st.bind(used + 1, static_cast<int64_t>(query.limit));
  st.bind(used + 2, static_cast<int64_t>(query.offset));
  std::vector<InvoiceSummary> out;
  while (st.executeStep()) {
    InvoiceSummary s;
    // A row that fails here has already counted toward the limit, so a page can come back shorter
    // than asked even when more rows follow.
    if (read_text(st.getColumn(0), s.id) && read_text(st.getColumn(1), s.invoice_number) &&
        read_text(st.getColumn(2), s.customer_name) && read_text(st.getColumn(3), s.status) &&
        read_number(st.getColumn(4), s.total) && read_number(st.getColumn(5), s.balance_due) &&
        read_opt_text(st.getColumn(6), s.due_date) && read_text(st.getColumn(7), s.created_at))
      out.push_back(std::move(s));
  }
  return out;
}

InvoiceWithLines get_invoice_detail(SQLite::Database& db, const std::string& invoice_id) {
  // The column indexes below follow this SELECT, so a new column belongs at the end or all later
  // indexes shift. Unlike the list, the plain getters convert a value of the wrong type instead of
  // leaving the invoice out.
  SQLite::Statement st(
      db,
      "SELECT d.id, d.invoice_number, d.customer_id, c.name, d.sales_order_id, d.status, d.due_date, "
      "d.subtotal, d.tax, d.total, d.amount_paid, d.balance_due, d.notes, d.created_at, d.payment_terms "
      "FROM invoices d JOIN customers c ON c.id = d.customer_id WHERE d.id = ?1");
  st.bind(1, invoice_id);
  if (!st.executeStep()) throw Error(kNoRows);
  InvoiceWithLines inv;
  inv.id = st.getColumn(0).getString();
  inv.invoice_number = st.getColumn(1).getString();
  inv.customer_id = st.getColumn(2).getString();
  inv.customer_name = st.getColumn(3).getString();
  inv.sales_order_id = opt_column(st.getColumn(4));
  inv.status = st.getColumn(5).getString();
  inv.due_date = opt_column(st.getColumn(6));
  inv.subtotal = st.getColumn(7).getDouble();
  inv.tax = st.getColumn(8).getDouble();
  inv.total = st.getColumn(9).getDouble();
  inv.amount_paid = st.getColumn(10).getDouble();
  inv.balance_due = st.getColumn(11).getDouble();
  inv.notes = opt_column(st.getColumn(12));
  inv.created_at = st.getColumn(13).getString();
  inv.payment_terms = opt_column(st.getColumn(14));
  inv.lines = read_document_lines(db, "invoice_lines", "invoice_id", invoice_id, false);
  return inv;
}

}  // namespace plixa
