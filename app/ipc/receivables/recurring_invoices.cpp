// Recurring invoice commands: the templates and the run that invoices the due ones. The run's "today" is the
// business's local date, the day the aging and the reports count from.
#include <cstdint>
#include <limits>

#include "app/ipc/dispatcher.h"
#include "app/ipc/handler_kit.h"
#include "core/receivables/recurring_invoices.h"
#include "core/util/clock.h"

namespace plixa {
namespace {

// Errors are thrown as RecordError and not framed here, because this runs inside the callback of
// a.record.
std::vector<RecurringLineItem> read_recurring_lines(const RecordReader& r) {
  const Json& v = r.raw("lines");
  // Null has to be tested before the array check, or it would be reported as a wrong type instead
  // of a missing field. An empty array passes and gives an empty vector.
  if (v.is_null()) throw RecordError(missing_field("lines"));
  if (!v.is_array()) throw RecordError(invalid_type(v, "a sequence"));
  std::vector<RecurringLineItem> out;
  for (const Json& item : v) {
    RecordReader line(item, "struct RecurringLineItem");
    out.push_back(RecurringLineItem{line.opt_text("description"), line.number("qty"), line.number("unit_price")});
  }
  return out;
}

void register_recurring_invoices(CommandTable& t) {
  t.on("create_recurring_invoice", [](AppState* state, const Args& a) -> Json {
    auto input = a.record("input", "struct CreateRecurringInvoice", [](RecordReader& r) {
      CreateRecurringInvoice in;
      in.customer_id = r.text("customer_id");
      in.description = r.opt_text("description");
      // The cast loses nothing because the value is read with the bounds of int32_t: 3000000000 is
      // above 2147483647 and does not fit. These are limits of the type and not of a sensible
      // interval.
      in.interval_days = static_cast<int32_t>(
          r.whole("interval_days", "i32", std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
      in.next_due_date = r.text("next_due_date");
      in.lines = read_recurring_lines(r);
      return in;
    });
    DbLock db(*state);
    return create_recurring_invoice(db.conn(), input);
  });

  t.on("list_recurring_invoices", [](AppState* state, const Args&) -> Json {
    DbLock db(*state);
    Json out = Json::array();
    for (const RecurringInvoiceRow& r : list_recurring_invoices(db.conn()))
      out.push_back(Json{{"id", r.id},
                         {"ri_number", r.ri_number},
                         {"customer_id", r.customer_id},
                         {"customer_name", r.customer_name},
                         {"description", opt_json(r.description)},
                         {"interval_days", r.interval_days},
                         {"next_due_date", r.next_due_date},
                         {"enabled", r.enabled}});
    return out;
  });

  // Takes only the id and no wanted state, so the caller cannot ask for enabled or disabled
  // outright.
  t.on("toggle_recurring_invoice", by_id("id", toggle_recurring_invoice));

  t.on("delete_recurring_invoice", by_id("id", delete_recurring_invoice));

  t.on("generate_due_invoices", [](AppState* state, const Args& a) -> Json {
    auto request_key = a.request_key();
    DbLock db(*state);
    // The date is taken once the lock is held, so a run that waited past midnight invoices for the
    // new day.
    return generate_due_invoices_once(db.conn(), request_key, today_local());
  });
}

// Registers the commands at start-up by being constructed.
const CommandRegistration register_recurring_invoices_registered(register_recurring_invoices);

}  // namespace
}  // namespace plixa
