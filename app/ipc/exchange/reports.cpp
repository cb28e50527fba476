// The dashboard figures, the five reports and the global search: read-only commands that hold the database lock
// from their first statement to their last, so each answer describes one state of the database. "Today" is the
// local date for what is overdue and how old a receivable is.
#include <cstdint>
#include <limits>

#include "app/ipc/dispatcher.h"
#include "app/ipc/ledger/aging_json.h"
#include "core/exchange/dashboard_figures.h"
#include "core/exchange/global_search.h"
#include "core/exchange/monthly_trends.h"
#include "core/exchange/sales_summary.h"
#include "core/inventory/stock_reports.h"
#include "core/receivables/ar_aging.h"
#include "core/util/clock.h"
#include "core/util/json_writer.h"

namespace plixa {
namespace {

// The trends cover at most ten years; the page offers up to two.
constexpr int64_t kMaxTrendMonths = 120;

// The figures are passed on as computed, without rounding or formatting. The keys are what the
// page reads, so renaming one changes the command's answer.
Json to_json(const DashboardKpis& k) {
  return Json{{"total_customers", k.total_customers},
              {"total_vendors", k.total_vendors},
              {"total_parts", k.total_parts},
              {"inventory_value", k.inventory_value},
              {"open_so_count", k.open_so_count},
              {"open_so_value", k.open_so_value},
              {"open_quote_count", k.open_quote_count},
              {"open_quote_value", k.open_quote_value},
              {"overdue_invoice_count", k.overdue_invoice_count},
              {"overdue_invoice_value", k.overdue_invoice_value},
              {"low_stock_alert_count", k.low_stock_alert_count},
              {"open_po_count", k.open_po_count},
              {"open_po_value", k.open_po_value},
              {"active_wo_count", k.active_wo_count}};
}

Json to_json(const PipelineFigures& f) {
  return Json{{"vendors_total", f.vendors_total},
              {"vendors_active", f.vendors_active},
              {"po_total", f.po_total},
              {"po_open", f.po_open},
              {"po_open_value", f.po_open_value},
              {"po_received_value", f.po_received_value},
              {"parts_active", f.parts_active},
              {"inventory_value", f.inventory_value},
              {"units_on_hand", f.units_on_hand},
              {"low_stock", f.low_stock},
              {"bom_count", f.bom_count},
              {"bom_avg_cost", f.bom_avg_cost},
              {"wo_total", f.wo_total},
              {"wo_open", f.wo_open},
              {"wo_open_units", f.wo_open_units},
              {"wo_complete", f.wo_complete},
              {"customers_total", f.customers_total},
              {"customers_active", f.customers_active},
              {"quotes_total", f.quotes_total},
              {"quotes_open", f.quotes_open},
              {"quotes_open_value", f.quotes_open_value},
              {"quote_conversion", f.quote_conversion},
              {"so_total", f.so_total},
              {"so_open", f.so_open},
              {"so_value", f.so_value},
              {"invoice_total", f.invoice_total},
              {"billed", f.billed},
              {"ar_outstanding", f.ar_outstanding},
              {"collected", f.collected},
              {"overdue", f.overdue},
              {"margin", f.margin},
              {"collected_percent", f.collected_percent}};
}

// The customers keep the order in which the summary lists them, and an empty list is still sent as
// an array because `top` starts as one.
Json to_json(const SalesSummary& s) {
  Json top = Json::array();
  for (const TopCustomer& c : s.top_customers)
    top.push_back(
        Json{{"customer_name", c.customer_name}, {"order_count", c.order_count}, {"total_revenue", c.total_revenue}});
  return Json{{"total_orders", s.total_orders}, {"total_revenue", s.total_revenue}, {"top_customers", top}};
}

// The stock lists can hold every active part: each row's text is written as it is read, in table order, with the
// fields, texts and numbers dump_json would give the same rows, and the texts are then put in the list's order.
void append_valuation_row(std::string& out, const InventoryValuationRow& r) {
  JsonRow(out)
      .text("part_number", r.part_number)
      .opt_text("description", r.description)
      .opt_text("category", r.category)
      .number("qoh", r.qoh)
      .number("avg_cost", r.avg_cost)
      .number("extended_value", r.extended_value)
      .end();
}

// Writes the object alone, without a comma: the row writers put the separators in, and one added
// here would break the array. The same holds for append_valuation_row.
void append_low_stock_row(std::string& out, const LowStockPart& p) {
  JsonRow(out)
      .text("id", p.id)
      .text("part_number", p.part_number)
      .opt_text("description", p.description)
      .opt_text("category", p.category)
      .number("qoh", p.qoh)
      .number("reorder_point", p.reorder_point)
      .number("units_below", p.units_below)
      .end();
}

// Handlers with arguments read them before taking the lock, so a wrong argument is reported
// without waiting for the database. The lists that can grow long are attached with on_text and
// write JSON directly; the others build a Json value.
void register_reports(CommandTable& t) {
  t.on("get_dashboard_kpis", [](AppState* state, const Args&) -> Json {
    DbLock db(*state);
    return to_json(dashboard_kpis(db.conn(), today_local()));
  });

  t.on("get_pipeline_figures", [](AppState* state, const Args&) -> Json {
    DbLock db(*state);
    // Passes the current time in UTC, while get_dashboard_kpis passes the local date, so the two
    // can fall on different days. At 20:00 on 1 March in a zone five hours behind UTC, this one
    // already gets 2 March.
    return to_json(pipeline_figures(db.conn(), now_sqlite_utc()));
  });

  t.on_text("get_inventory_valuation", [](AppState* state, const Args&, ReplyText& out) {
    DbLock db(*state);
    // Rows arrive in table order and are sorted only after the last is read: ranks 5, 9, 5 go out
    // as the second row, the first, then the third. No piece reaches a reader before the scan is
    // finished, but the pieces are still handed over under the lock.
    write_text_rows_largest_first(out, append_valuation_row, valuation_rank,
                                  [&](const auto& add) { inventory_valuation(db.conn(), add); });
  });

  t.on("get_ar_aging", [](AppState* state, const Args&) -> Json {
    DbLock db(*state);
    Json out = Json::array();
    // Each bucket is sent in the order the function returns it; nothing is sorted or added here,
    // so the order of the answer is decided there.
    for (const AgingBucket& b : ar_aging_buckets(db.conn(), today_local()))
      out.push_back(Json{{"bucket", b.bucket}, {"count", b.count}, {"total", b.total}});
    return out;
  });

  // The invoices of one bucket of get_ar_aging, aged by the same day.
  t.on_text("list_ar_aging_invoices", [](AppState* state, const Args& a, ReplyText& out) {
    auto bucket = a.text("bucket");
    DbLock db(*state);
    // No sorting is needed, so each row goes straight into the reply as it is read. With a reader,
    // full pieces are handed over in the middle of the scan while the lock is held, so a slow
    // reader keeps other commands waiting for the database.
    write_text_rows(out, append_aged_document,
                    [&](const auto& add) { ar_aging_invoices(db.conn(), today_local(), bucket, add); });
  });

  t.on("get_sales_summary", [](AppState* state, const Args& a) -> Json {
    // Either date may be absent, and both are passed on as they came; an open-ended period is
    // therefore a matter for sales_summary, not for this handler.
    auto from = a.opt_text("fromDate");
    auto to = a.opt_text("toDate");
    DbLock db(*state);
    return to_json(sales_summary(db.conn(), from, to));
  });

  t.on("get_monthly_trends", [](AppState* state, const Args& a) -> Json {
    // The range is tested in two steps. This one holds the argument to a 32-bit integer, so
    // 3000000000 is refused here as the wrong kind of number, and an absent value becomes 12. The
    // result is kept in 64 bits.
    const int64_t months =
        a.opt_whole("months", "i32", std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max())
            .value_or(12);
    // The second step holds the count to what the report covers: 1 and 120 pass, 0 and 121 are
    // refused with a message that names the range. It comes before the lock, so a refused count
    // costs no database time.
    if (months < 1 || months > kMaxTrendMonths)
      a.fail("months", invalid_integer(months, "a month count from 1 to " + std::to_string(kMaxTrendMonths)));
    DbLock db(*state);
    Json out = Json::array();
    // The reference day is the UTC date, unlike the local date used for aging. On the last evening
    // of a month west of Greenwich it can already lie in the next month.
    for (const MonthlyTrend& m : monthly_trends(db.conn(), months, today_utc()))
      out.push_back(Json{
          {"month", m.month}, {"revenue", m.revenue}, {"costs", m.costs}, {"payments_received", m.payments_received}});
    return out;
  });

  t.on_text("get_low_stock_parts", [](AppState* state, const Args&, ReplyText& out) {
    DbLock db(*state);
    // Takes the same path as the inventory valuation, with its own rank: the texts are held until
    // the scan ends, then sent largest rank first.
    write_text_rows_largest_first(out, append_low_stock_row, low_stock_rank,
                                  [&](const auto& add) { low_stock_parts(db.conn(), add); });
  });

  t.on("global_search", [](AppState* state, const Args& a) -> Json {
    std::string query = a.text("query");
    // The cast to unsigned is lossless only because the lower bound is 0; a negative limit let
    // through would turn into an enormous one. An explicit 0 is kept, and 30 applies only when no
    // limit is sent.
    const auto limit =
        static_cast<uint64_t>(a.opt_whole("limit", "usize", 0, std::numeric_limits<int64_t>::max()).value_or(30));
    DbLock db(*state);
    Json out = Json::array();
    // Hits go out in the order the search returns them. Every hit has a `badge` key, including
    // those whose badge is not set, so the rows share one shape.
    for (const SearchHit& h : global_search(db.conn(), query, limit))
      out.push_back(Json{{"id", h.id},
                         {"entity_type", h.entity_type},
                         {"title", h.title},
                         {"subtitle", h.subtitle},
                         {"badge", opt_json(h.badge)}});
    return out;
  });
}

const CommandRegistration register_reports_registered(register_reports);

}  // namespace
}  // namespace plixa
