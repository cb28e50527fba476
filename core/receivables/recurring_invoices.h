// Recurring invoice templates ("RI-1001"): a customer, an interval in days, the date the next invoice falls due and
// a fixed list of lines. Templates are created, listed, paused or resumed and deleted, never edited; the
// generation run turns every due template into a draft invoice and moves its date on by one interval.
//
// The lines are stored in `lines_json` as compact JSON, one object per line with the keys description, qty and
// unit_price in that order: [{"description":"Support","qty":2.0,"unit_price":12.5}].
#pragma once
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/mutation_receipts.h"

namespace plixa {

// The longest interval a template may have: a decade, so that moving a date on always stays in the calendar.
inline constexpr int32_t kMaxRecurringIntervalDays = 3650;

struct RecurringLineItem {
  std::optional<std::string> description;
  double qty = 0.0;
  double unit_price = 0.0;
};

struct CreateRecurringInvoice {
  std::string customer_id;
  std::optional<std::string> description;
  int32_t interval_days = 0;
  std::string next_due_date;
  std::vector<RecurringLineItem> lines;
};

struct RecurringInvoiceRow {
  std::string id;
  std::string ri_number;
  std::string customer_id;
  std::string customer_name;
  std::optional<std::string> description;
  int32_t interval_days = 0;
  std::string next_due_date;
  bool enabled = true;
};

// Checks in this order, each ending the call: "Recurring interval must be positive", "Recurring interval must be
// at most 3650 days", "Invalid recurring due date" (a real date from 1900-01-01 to 2199-12-31), "Invalid
// recurring line quantity or price" (the first line whose quantity is not a finite number above 0 or whose price
// is not a finite number of at least 0), "Recurring invoice must have at least one line", then the texts and the
// amounts the lines would invoice ("Line amount is out of range"). Takes the number outside any savepoint, so a
// refused insert (an unknown customer: the foreign key) leaves that number unused. Returns the new id.
std::string create_recurring_invoice(SQLite::Database& db, const CreateRecurringInvoice& input);

// Every template, paused ones too, by next due date; rows that do not read as their types are left out.
std::vector<RecurringInvoiceRow> list_recurring_invoices(SQLite::Database& db);

// Pauses an enabled template or resumes a paused one; returns the new state. Error("Recurring invoice not found").
bool toggle_recurring_invoice(SQLite::Database& db, const std::string& id);

// Removes the template; an unknown id is no error. Invoices already made stay.
void delete_recurring_invoice(SQLite::Database& db, const std::string& id);

// One all-or-nothing run: every enabled template whose next due date is on or before `today` ("YYYY-MM-DD", the
// business's local date) becomes a draft invoice, in template number order, and its date moves on by its
// interval. Returns how many invoices were made. A template that cannot be invoiced fails the whole run with
// "Recurring template contains invalid quantities or interval" or the JSON reader's message for its lines.
int64_t generate_due_invoices(SQLite::Database& db, const std::string& today);

// The command's form: with a request key, a repeated call answers the first run's count and generates nothing.
int64_t generate_due_invoices_once(SQLite::Database& db, const RequestKey& request_key, const std::string& today);

}  // namespace plixa
