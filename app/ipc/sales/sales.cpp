// Sales commands: sales orders, quotes and invoices. Commands that announce an event hand it to the webhooks
// after the database lock is released, since the webhook dispatcher takes that lock itself.
#include <cstdint>
#include <limits>

#include "app/ipc/dispatcher.h"
#include "app/ipc/handler_kit.h"
#include "app/ipc/sales/sales_inputs.h"
#include "app/webhooks.h"
#include "core/sales/invoices.h"
#include "core/sales/quotes.h"
#include "core/sales/sales_orders.h"

namespace plixa {
namespace {

// Shared by the order, quote and invoice lists, so the page sends the same two optional keys,
// "search" and "statusFilter", to all three.
DocumentFilter read_filter(const Args& a) { return DocumentFilter{a.opt_text("search"), a.opt_text("statusFilter")}; }

// One line shape serves orders, quotes and invoices, so "qty_shipped" is also part of the lines of
// a quote or an invoice.
Json to_json(const DocumentLine& l) {
  return Json{{"id", l.id},
              {"part_id", opt_json(l.part_id)},
              {"part_number", opt_json(l.part_number)},
              {"description", opt_json(l.description)},
              {"qty", l.qty},
              {"unit_price", l.unit_price},
              {"line_total", l.line_total},
              {"qty_shipped", l.qty_shipped}};
}

Json lines_json(const std::vector<DocumentLine>& lines) { return json_array(lines, to_json); }

Json order_created_json(const SalesOrderCreated& c) { return Json{{"id", c.id}, {"order_number", c.order_number}}; }

// Runs `work` under the database lock and returns its result with the lock released again.
template <typename F>
auto locked(AppState* state, F&& work) {
  // The guard lives until the result has been built. The plain auto return type hands back a
  // value, not a reference, but that value must not point into the connection or an open
  // statement, because callers use it after the lock is gone.
  DbLock db(*state);
  return work(db.conn());
}

// Creating an order and changing its status announce an event; adding or removing a line does not.
void register_sales_orders(CommandTable& t) {
  t.on("create_sales_order", [](AppState* state, const Args& a) -> Json {
    auto input = a.record("input", "struct CreateSalesOrder", read_create_sales_order);
    // The new id and number are carried out of the lock in `created`, since both the event and the
    // answer need them. If create_sales_order throws, the dispatch below is not reached and no
    // event goes out.
    SalesOrderCreated created = locked(state, [&](SQLite::Database& db) { return create_sales_order(db, input); });
    // Takes state->db and not a connection, because the connection was lent to the lambda for the
    // length of the lock.
    dispatch_webhook_event(state->db, "so.created", "sales_order", created.id,
                           Json{{"order_number", created.order_number}});
    return order_created_json(created);
  });

  t.on("update_sales_order_status", [](AppState* state, const Args& a) -> Json {
    auto id = a.text("id");
    auto status = a.text("status");
    // The 0 merely gives the lambda a result to pass through locked; the handler ignores it and
    // answers null.
    locked(state, [&](SQLite::Database& db) {
      update_sales_order_status(db, id, status);
      return 0;
    });
    // The event repeats the status text as the caller sent it; it is not read back from the
    // database. It is sent after each update that returns, as no comparison with the previous
    // status is made here.
    dispatch_webhook_event(state->db, "so.status_changed", "sales_order", id, Json{{"id", id}, {"new_status", status}});
    return nullptr;
  });

  t.on("add_so_line", [](AppState* state, const Args& a) -> Json {
    auto order_id = a.text("orderId");
    // The line is a record of its own beside "orderId", read by the same read_line_item that reads
    // the lines of a new order, so both paths accept the same fields.
    auto line = a.record("line", "struct LineItemInput", read_line_item);
    // locked returns the plain result of add_so_line; its conversion to Json happens after the
    // lock is released.
    return locked(state, [&](SQLite::Database& db) { return add_so_line(db, order_id, line); });
  });

  t.on("remove_so_line", [](AppState* state, const Args& a) -> Json {
    auto line_id = a.text("lineId");
    locked(state, [&](SQLite::Database& db) {
      remove_so_line(db, line_id);
      return 0;
    });
    return nullptr;
  });

  t.on("list_sales_orders", [](AppState* state, const Args& a) -> Json {
    auto filter = read_filter(a);
    // The rows are fetched under the lock and turned into JSON after it, so a long list does not
    // keep other commands waiting while it is formatted.
    auto rows = locked(state, [&](SQLite::Database& db) { return list_sales_orders(db, filter); });
    Json out = Json::array();
    for (const SalesOrderSummary& s : rows)
      out.push_back(Json{{"id", s.id},
                         {"order_number", s.order_number},
                         {"customer_name", s.customer_name},
                         {"status", s.status},
                         {"total", s.total},
                         {"created_at", s.created_at}});
    return out;
  });

  t.on("get_sales_order_detail", [](AppState* state, const Args& a) -> Json {
    auto id = a.text("id");
    SalesOrderWithLines o = locked(state, [&](SQLite::Database& db) { return get_sales_order_detail(db, id); });
    // Both invoice keys are present in the answer whether or not the order has an invoice. Without
    // one, "invoice_id" and "invoice_number" are null together, so the page can test either.
    return Json{{"id", o.id},
                {"order_number", o.order_number},
                {"customer_id", o.customer_id},
                {"customer_name", o.customer_name},
                {"status", o.status},
                {"subtotal", o.subtotal},
                {"tax", o.tax},
                {"total", o.total},
                {"notes", opt_json(o.notes)},
                {"created_at", o.created_at},
                {"lines", lines_json(o.lines)},
                {"customer_terms", opt_json(o.customer_terms)},
                {"invoice_id", o.invoice ? Json(o.invoice->id) : Json(nullptr)},
                {"invoice_number", o.invoice ? Json(o.invoice->invoice_number) : Json(nullptr)}};
  });
}

// Of the quote commands, the conversion alone announces an event; creating or updating a quote
// does not.
void register_quotes(CommandTable& t) {
  t.on("create_quote", [](AppState* state, const Args& a) -> Json {
    auto input = a.record("input", "struct CreateQuote", read_create_quote);
    QuoteCreated created = locked(state, [&](SQLite::Database& db) { return create_quote(db, input); });
    return Json{{"id", created.id}, {"quote_number", created.quote_number}};
  });

  t.on("update_quote", [](AppState* state, const Args& a) -> Json {
    auto input = a.record("input", "struct UpdateQuote", [](RecordReader& r) {
      // "id" is required and the other three are optional. They reach update_quote as optionals,
      // so that function decides what a field without a value means.
      return UpdateQuote{r.text("id"), r.opt_text("expiration_date"), r.opt_text("notes"), r.opt_text("status")};
    });
    locked(state, [&](SQLite::Database& db) {
      update_quote(db, input);
      return 0;
    });
    return nullptr;
  });

  t.on("convert_quote_to_order", [](AppState* state, const Args& a) -> Json {
    auto quote_id = a.text("quoteId");
    SalesOrderCreated created =
        locked(state, [&](SQLite::Database& db) { return convert_quote_to_order(db, quote_id); });
    // The event is about the new order, so its type is "sales_order" and its id is the order's.
    // The quote appears as "quote_id" in the payload, which lets a receiver link the two.
    dispatch_webhook_event(state->db, "quote.converted", "sales_order", created.id,
                           Json{{"order_number", created.order_number}, {"quote_id", quote_id}});
    // Answers with the same shape as create_sales_order, so the page can open the resulting order
    // the same way in both cases.
    return order_created_json(created);
  });

  t.on("list_quotes", [](AppState* state, const Args& a) -> Json {
    auto filter = read_filter(a);
    auto rows = locked(state, [&](SQLite::Database& db) { return list_quotes(db, filter); });
    Json out = Json::array();
    for (const QuoteSummary& q : rows)
      out.push_back(Json{{"id", q.id},
                         {"quote_number", q.quote_number},
                         {"customer_name", q.customer_name},
                         {"status", q.status},
                         {"total", q.total},
                         {"expiration_date", opt_json(q.expiration_date)},
                         {"created_at", q.created_at}});
    return out;
  });

  t.on("get_quote_detail", [](AppState* state, const Args& a) -> Json {
    auto id = a.text("id");
    QuoteDetail q = locked(state, [&](SQLite::Database& db) { return get_quote_detail(db, id); });
    // "converted_to_order_id" is optional and comes from the stored quote, while
    // convert_quote_to_order answers with the new order's id directly.
    return Json{{"id", q.id},
                {"quote_number", q.quote_number},
                {"customer_id", q.customer_id},
                {"customer_name", q.customer_name},
                {"status", q.status},
                {"expiration_date", opt_json(q.expiration_date)},
                {"subtotal", q.subtotal},
                {"tax", q.tax},
                {"total", q.total},
                {"notes", opt_json(q.notes)},
                {"converted_to_order_id", opt_json(q.converted_to_order_id)},
                {"created_at", q.created_at},
                {"lines", lines_json(q.lines)},
                {"customer_terms", opt_json(q.customer_terms)}};
  });
}

// Generating an invoice announces an event; updating, listing and reading one do not.
void register_invoices(CommandTable& t) {
  t.on("generate_invoice", [](AppState* state, const Args& a) -> Json {
    auto order_id = a.text("salesOrderId");
    // The due date may be left out; it is then passed on as an empty optional, and no default is
    // filled in here.
    auto due_date = a.opt_text("dueDate");
    InvoiceGenerated inv =
        locked(state, [&](SQLite::Database& db) { return generate_invoice(db, order_id, due_date); });
    dispatch_webhook_event(state->db, "invoice.generated", "invoice", inv.id,
                           Json{{"invoice_number", inv.invoice_number}, {"sales_order_id", order_id}});
    return Json{{"id", inv.id}, {"invoice_number", inv.invoice_number}};
  });

  t.on("update_invoice", [](AppState* state, const Args& a) -> Json {
    auto input = a.record("input", "struct UpdateInvoice", [](RecordReader& r) {
      return UpdateInvoice{r.text("id"), r.opt_text("due_date"), r.opt_text("notes"), r.opt_text("status")};
    });
    locked(state, [&](SQLite::Database& db) {
      update_invoice(db, input);
      return 0;
    });
    return nullptr;
  });

  t.on("list_invoices", [](AppState* state, const Args& a) -> Json {
    // The bounds span the whole 64-bit range, so the reader accepts negative numbers too, and this
    // handler passes them on to list_invoices unchanged.
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    // With neither number sent, the query has offset 0 and limit 200. Sending just an offset of
    // 200 keeps the limit at 200, which asks for the next stretch of the same length.
    InvoiceListQuery query{read_filter(a), a.opt_whole("offset", "i64", kMin, kMax).value_or(0),
                           a.opt_whole("limit", "i64", kMin, kMax).value_or(200)};
    auto rows = locked(state, [&](SQLite::Database& db) { return list_invoices(db, query); });
    Json out = Json::array();
    for (const InvoiceSummary& s : rows)
      out.push_back(Json{{"id", s.id},
                         {"invoice_number", s.invoice_number},
                         {"customer_name", s.customer_name},
                         {"status", s.status},
                         {"total", s.total},
                         {"balance_due", s.balance_due},
                         {"due_date", opt_json(s.due_date)},
                         {"created_at", s.created_at}});
    return out;
  });

  t.on("get_invoice_detail", [](AppState* state, const Args& a) -> Json {
    auto id = a.text("id");
    InvoiceWithLines i = locked(state, [&](SQLite::Database& db) { return get_invoice_detail(db, id); });
    // The link to the order is optional here, whereas generate_invoice requires an order id.
    return Json{{"id", i.id},
                {"invoice_number", i.invoice_number},
                {"customer_id", i.customer_id},
                {"customer_name", i.customer_name},
                {"sales_order_id", opt_json(i.sales_order_id)},
                {"status", i.status},
                {"due_date", opt_json(i.due_date)},
                {"subtotal", i.subtotal},
                {"tax", i.tax},
                {"total", i.total},
                {"amount_paid", i.amount_paid},
                {"balance_due", i.balance_due},
                {"notes", opt_json(i.notes)},
                {"created_at", i.created_at},
                {"lines", lines_json(i.lines)},
                {"payment_terms", opt_json(i.payment_terms)}};
  });
}

// The single registration below covers all three groups, so a further group of sales commands has
// to be called from here to be registered.
void register_sales(CommandTable& t) {
  register_sales_orders(t);
  register_quotes(t);
  register_invoices(t);
}

const CommandRegistration register_sales_registered(register_sales);

}  // namespace
}  // namespace plixa
