/*
 * Runs a business operation chosen by name, with its arguments taken from a JSON object. A lookup
 * goes through steps(), whose map pairs each name with a lambda that reads its arguments, calls
 * the operation on the caller's connection and cuts the result down to a small JSON value or null.
 * The map is built at the first lookup and compared with the command records in both directions
 * before it is used. Failures leave as exceptions, and writes made before one stay on the
 * connection until the caller rolls back.
 */
#include "app/ipc/chains/link_executor.h"

#include <fmt/format.h>

#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>

#include "app/ipc/command_records.h"
#include "app/ipc/handler_kit.h"
#include "app/ipc/inventory/inventory_inputs.h"
#include "app/ipc/master_data/master_data_inputs.h"
#include "app/ipc/production/production_inputs.h"
#include "app/ipc/purchasing/purchasing_inputs.h"
#include "app/ipc/sales/sales_inputs.h"
#include "core/exchange/csv_imports.h"
#include "core/inventory/adjustments.h"
#include "core/ledger/sync_gl.h"
#include "core/production/production_reports.h"
#include "core/purchasing/po_receiving.h"
#include "core/receivables/payments.h"
#include "core/sales/invoices.h"
#include "core/util/error.h"

namespace plixa {

namespace {

using Step = std::function<Json(SQLite::Database&, const Json& args, const std::optional<std::string>& user)>;

// The pointer leads into `args` and is good only while that value lives unchanged. Null means no
// object or no such key. A key holding JSON null still gives a pointer, so {"id": null} ends in a
// type error and not in "Missing argument".
const Json* member(const Json& args, const char* key) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(key);
  return it == args.end() ? nullptr : &*it;
}

// [[noreturn]] lets the callers dereference their pointer right after the null check, with no else
// branch.
[[noreturn]] void missing(const char* key) { throw Error(fmt::format("Missing argument: {}", key)); }

// The `input` member read as one record; the decoder's text unframed.
template <typename T>
T link_record(const Json& args, const char* struct_name, T (*read)(const RecordReader&)) {
  const Json* v = member(args, "input");
  if (!v) missing("input");
  // T follows from the reader passed in, while `struct_name` is plain text that the compiler
  // cannot check against it, so the two must be kept matching by hand at each step.
  return read(RecordReader(*v, struct_name));
}

// The second key varies with the kind of record: pair("part_number", "p1", "A-100") gives {"id":
// "p1", "part_number": "A-100"}.
Json pair(const char* number_key, const std::string& id, const std::string& number) {
  return Json{{"id", id}, {number_key, number}};
}

// A CSV import as a step runs all rows or none: any refused row fails the step with every message, and the
// caller's savepoint rollback takes back the rows the import did create.
Step importing(CsvImport import) {
  // `import` is captured by copy because the returned step outlives this call: it stays in the
  // static map.
  return [import](SQLite::Database& db, const Json& a, const std::optional<std::string>& user) {
    ImportResult r = import(db, get_link_string_arg(a, "csvData"), user, {});
    // The throw is what makes the caller roll back. Returning a result that still holds errors
    // would pass for a finished step and leave the accepted rows in place.
    if (!r.errors.empty()) throw Error("Import rolled back: " + join_import_errors(r));
    return import_result_json(r);
  };
}

// The steps are exactly the commands whose records let a chain call them; std::logic_error otherwise.
std::map<std::string, Step> matching_the_records(std::map<std::string, Step> steps) {
  // First direction: a record that allows a chain step but has no entry in the map, as when a
  // command is newly allowed and its lambda forgotten.
  for (const CommandRecord& r : command_records())
    if (r.chain.allowed && !steps.count(std::string(r.name)))
      throw std::logic_error(fmt::format("`{}` may be a chain step by its record, but has no step", r.name));
  // Second direction: an entry whose name has no record at all, such as a misspelt one, or whose
  // record does not allow chains.
  for (const auto& [name, step] : steps) {
    const CommandRecord* r = find_command_record(name);
    if (!r || !r->chain.allowed)
      throw std::logic_error(fmt::format("a chain step for `{}`, whose record allows none", name));
  }
  return steps;
}

const std::map<std::string, Step>& steps() {
  // Built once, and C++ makes concurrent first calls wait for it. If the check throws, the static
  // stays uninitialised and the next call builds and checks again, so one mismatch stops every
  // lookup and not just the step concerned.
  static const std::map<std::string, Step> all = matching_the_records({
      {"create_customer",
       [](SQLite::Database& db, const Json& a, const auto& user) {
         // The customer, vendor, part and import steps pass `user` on. The others leave that
         // parameter unnamed, so a user id given to them has no effect.
         auto c = create_customer(db, link_record(a, "struct CreateCustomer", read_create_customer), user);
         return pair("customer_number", c.id, c.customer_number);
       }},
      {"delete_customer",
       [](SQLite::Database& db, const Json& a, const auto& user) {
         delete_customer(db, get_link_string_arg(a, "id"), user);
         // Null is the reply of a step with nothing to report; a failure shows only as an
         // exception.
         return Json(nullptr);
       }},
      {"create_vendor",
       [](SQLite::Database& db, const Json& a, const auto& user) {
         auto v = create_vendor(db, link_record(a, "struct CreateVendor", read_create_vendor), user);
         return pair("vendor_code", v.id, v.vendor_code);
       }},
      {"delete_vendor",
       [](SQLite::Database& db, const Json& a, const auto& user) {
         delete_vendor(db, get_link_string_arg(a, "id"), user);
         return Json(nullptr);
       }},
      {"create_part",
       [](SQLite::Database& db, const Json& a, const auto& user) {
         auto p = create_part(db, link_record(a, "struct CreatePart", read_create_part), user);
         return pair("part_number", p.id, p.part_number);
       }},
      {"create_quote",
       [](SQLite::Database& db, const Json& a, const auto&) {
         auto q = create_quote(db, link_record(a, "struct CreateQuote", read_create_quote));
         return pair("quote_number", q.id, q.quote_number);
       }},
      {"convert_quote_to_order",
       [](SQLite::Database& db, const Json& a, const auto&) {
         auto o = convert_quote_to_order(db, get_link_string_arg(a, "quoteId"));
         return pair("order_number", o.id, o.order_number);
       }},
      {"create_sales_order",
       [](SQLite::Database& db, const Json& a, const auto&) {
         auto o = create_sales_order(db, link_record(a, "struct CreateSalesOrder", read_create_sales_order));
         return pair("order_number", o.id, o.order_number);
       }},
      {"update_sales_order_status",
       [](SQLite::Database& db, const Json& a, const auto&) {
         // Read in a statement of its own because C++ fixes no order for evaluating call
         // arguments: with both members absent, the message names `id` every time.
         std::string id = get_link_string_arg(a, "id");
         update_sales_order_status(db, id, get_link_string_arg(a, "status"));
         return Json(nullptr);
       }},
      {"generate_invoice",
       [](SQLite::Database& db, const Json& a, const auto&) {
         std::string order_id = get_link_string_arg(a, "salesOrderId");
         // A due date counts only as a string; anything else lets the customer's terms decide.
         const Json* due = member(a, "dueDate");
         std::optional<std::string> due_date;
         // {"dueDate": null} and {"dueDate": 20250131} both leave the optional empty without an
         // error, while an empty string is still a string and is passed on.
         if (due && due->is_string()) due_date = due->get<std::string>();
         auto inv = generate_invoice(db, order_id, due_date);
         return pair("invoice_number", inv.id, inv.invoice_number);
       }},
      {"record_payment",
       [](SQLite::Database& db, const Json& a, const auto&) {
         // Taken before the amount for the same reason as the id of the status step: empty
         // arguments report `invoiceId` first.
         std::string invoice_id = get_link_string_arg(a, "invoiceId");
         return number_or_null(record_payment(db, invoice_id, get_link_amount_arg(a)));
       }},
      {"create_native_po",
       [](SQLite::Database& db, const Json& a, const auto&) {
         auto po = purchasing::create_native_po(db, link_record(a, "struct CreateNativePo", read_create_native_po));
         return pair("po_number", po.id, po.po_number);
       }},
      {"send_native_po",
       [](SQLite::Database& db, const Json& a, const auto&) {
         purchasing::send_native_po(db, get_link_string_arg(a, "poId"));
         return Json(nullptr);
       }},
      {"receive_native_po",
       [](SQLite::Database& db, const Json& a, const auto&) {
         purchasing::receive_native_po(db, get_link_string_arg(a, "poId"));
         return Json(nullptr);
       }},
      {"create_work_order",
       [](SQLite::Database& db, const Json& a, const auto&) {
         auto wo = create_work_order_from_bom(db, link_record(a, "struct CreateWorkOrder", read_create_work_order));
         return pair("wo_number", wo.id, wo.wo_number);
       }},
      {"start_work_order",
       [](SQLite::Database& db, const Json& a, const auto&) {
         mark_work_order_started(db, get_link_string_arg(a, "id"));
         return Json(nullptr);
       }},
      {"complete_work_order",
       [](SQLite::Database& db, const Json& a, const auto&) {
         complete_work_order(db, get_link_string_arg(a, "id"));
         return Json(nullptr);
       }},
      {"create_adjustment",
       [](SQLite::Database& db, const Json& a, const auto&) {
         // No counted quantity and no expected stock: a physical count is refused by the operation.
         auto movement = link_record(a, "struct CreateAdjustment", read_create_adjustment);
         return number_or_null(apply_stock_adjustment(db, movement, std::nullopt, std::nullopt));
       }},
      {"sync_gl",
       [](SQLite::Database& db, const Json&, const auto&) { return gl_sync_result_to_json(post_unposted_to_gl(db)); }},
      {"import_parts_csv", importing(import_parts_csv)},
      {"import_vendors_csv", importing(import_vendors_csv)},
      {"import_customers_csv", importing(import_customers_csv)},
  });
  return all;
}

}  // namespace

// Returns a copy that does not depend on `args`. Only presence and type are checked, so {"id": ""}
// yields an empty string and leaves the verdict to the operation.
std::string get_link_string_arg(const Json& args, const char* key) {
  const Json* v = member(args, key);
  if (!v) missing(key);
  if (!v->is_string()) throw Error(invalid_type(*v, "a string"));
  return v->get<std::string>();
}

// Whole and fractional JSON numbers both pass, so 5 becomes 5.0, but the string "5" is refused.
// Sign and size are not looked at here.
double get_link_amount_arg(const Json& args) {
  const Json* v = member(args, "amount");
  if (!v) missing("amount");
  if (!v->is_number()) throw Error(invalid_type(*v, "f64"));
  return v->get<double>();
}

// May be the call that builds the table, and can then throw std::logic_error instead of answering.
bool is_link_command(const std::string& command) { return steps().count(command) > 0; }

Json execute_link_command(SQLite::Database& db, const std::string& command, const Json& args,
                          const std::optional<std::string>& user_id) {
  // The name is settled before any argument is read, so an unknown command with bad arguments is
  // reported as unknown.
  auto it = steps().find(command);
  if (it == steps().end()) throw Error(fmt::format("Unsupported Corvanti Link command: {}", command));
  return it->second(db, args, user_id);
}

}  // namespace plixa
