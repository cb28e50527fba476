/*
 * Writes part rows together with their audit rows and inventory postings. The create and update
 * paths check the input, then change the row, post the stock value and record the audit inside one
 * savepoint, so an exception at any step undoes the steps before it. The request-key forms turn
 * the input into a JSON payload and run the plain operation under the key. Stock on hand is set at
 * creation only; an update just compares it.
 */
#include "core/master_data/parts.h"

#include <SQLiteCpp/Statement.h>

#include <cctype>
#include <cmath>

#include "core/access/audit.h"
#include "core/inventory/stock_value.h"
#include "core/ledger/operational_postings.h"
#include "core/ledger/part_postings.h"
#include "core/platform/mutation_receipts.h"
#include "core/platform/numbers.h"
#include "core/platform/savepoint.h"
#include "core/platform/statement_cache.h"
#include "core/util/error.h"
#include "core/util/ids.h"
#include "core/util/input_checks.h"
#include "core/util/json.h"
#include "core/util/money.h"
#include "core/util/utf8.h"

namespace plixa {

namespace {

// Absent values pass. NaN and the infinities fail isfinite, and -0.0 passes because it compares
// equal to zero.
void check_amounts(std::initializer_list<std::optional<double>> values) {
  for (const auto& v : values)
    if (v && !(std::isfinite(*v) && *v >= 0.0))
      throw Error("Part quantities, costs, and prices must be finite and nonnegative");
}

// The trimmed copy serves the blank test alone; the text is stored as sent, so " kg" keeps its
// leading space.
void check_uom(const std::optional<std::string>& uom) {
  check_optional_text("Unit of measure", uom);
  if (uom && trim_unicode_space(*uom).empty()) throw Error("Unit of measure cannot be blank");
}

void check_part_texts(const std::optional<std::string>& description, const std::optional<std::string>& category) {
  check_optional_text("Description", description);
  check_optional_text("Category", category);
}

// Compares units without surrounding spaces and letter case, so " ea " equals "EA": both trim to
// two bytes that match once lowered.
bool same_unit(const std::string& a, const std::string& b) {
  const std::string x = trim_unicode_space(a), y = trim_unicode_space(b);
  if (x.size() != y.size()) return false;
  // The cast matters: tolower is undefined for a negative char, which a UTF-8 byte can be where
  // char is signed.
  for (size_t i = 0; i < x.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(x[i])) != std::tolower(static_cast<unsigned char>(y[i]))) return false;
  return true;
}

Json number_json(const std::optional<double>& v) { return v ? Json(*v) : Json(nullptr); }

// An absent field is written as null, so leaving a field out and sending null give the same
// payload. A new field of CreatePart belongs here too, or requests that differ in it alone would
// count as the same data under one key.
Json create_json(const CreatePart& p) {
  return Json{{"description", opt_json(p.description)},
              {"category", opt_json(p.category)},
              {"uom", opt_json(p.uom)},
              {"avg_cost", number_json(p.avg_cost)},
              {"list_price", number_json(p.list_price)},
              {"qoh", number_json(p.qoh)},
              {"reorder_point", number_json(p.reorder_point)},
              {"preferred_vendor_id", opt_json(p.preferred_vendor_id)},
              {"barcode", opt_json(p.barcode)}};
}

// The id is part of the payload, so reusing a key for another part counts as different data.
Json update_json(const UpdatePart& p) {
  return Json{{"id", p.id},
              {"description", opt_json(p.description)},
              {"category", opt_json(p.category)},
              {"uom", opt_json(p.uom)},
              {"avg_cost", number_json(p.avg_cost)},
              {"list_price", number_json(p.list_price)},
              {"qoh", number_json(p.qoh)},
              {"reorder_point", number_json(p.reorder_point)},
              {"preferred_vendor_id", opt_json(p.preferred_vendor_id.value)},
              {"barcode", opt_json(p.barcode.value)}};
}

}  // namespace

PartCreated create_part(SQLite::Database& db, const CreatePart& input, const std::optional<std::string>& user_id) {
  // The savepoint opens before the number is drawn, so a failed insert or posting also gives the
  // number back.
  SavepointGuard sp(db);
  check_new_part(input);
  PartCreated out = write_new_part(db, input, next_document_number(db, "part"), user_id);
  sp.commit();
  return out;
}

// Needs no database, so it can run before a number is taken. Quantities need only be finite and
// nonnegative, while the two money values must also fit the amount range: a list price of 1e13
// passes the first check and fails the second.
void check_new_part(const CreatePart& input) {
  check_amounts({input.qoh, input.avg_cost, input.list_price, input.reorder_point});
  for (const auto& money : {input.avg_cost, input.list_price})
    if (money) require_amount_in_range(*money);
  check_uom(input.uom);
  check_part_texts(input.description, input.category);
  check_optional_text("Barcode", input.barcode);
}

// Checks nothing and opens no savepoint. The caller runs check_new_part first and holds a
// savepoint around the call, because the insert, the audit row and the posting are separate
// writes.
PartCreated write_new_part(SQLite::Database& db, const CreatePart& input, const std::string& number,
                           const std::optional<std::string>& user_id) {
  PartCreated out{new_uuid_v4(), number};
  auto st =
      cached_statement(db,
                       "INSERT INTO parts (id, part_number, description, category, uom, avg_cost, list_price, qoh, "
                       "reorder_point, preferred_vendor_id, barcode) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
  st->bind(1, out.id);
  st->bind(2, out.part_number);
  bind_opt(*st, 3, input.description);
  bind_opt(*st, 4, input.category);
  st->bind(5, input.uom.value_or("EA"));
  st->bind(6, input.avg_cost.value_or(0.0));
  // The list price is rounded to cents, while the average cost above is bound as given.
  st->bind(7, round_cents(input.list_price.value_or(0.0)));
  st->bind(8, input.qoh.value_or(0.0));
  st->bind(9, input.reorder_point.value_or(0.0));
  bind_opt(*st, 10, input.preferred_vendor_id);
  bind_opt(*st, 11, input.barcode);
  st->exec();
  // Records the input, not the stored row: a unit left out is null here although the row holds
  // "EA".
  AuditData data = {{"avg_cost", audit_value(input.avg_cost)},
                    {"category", audit_value(input.category)},
                    {"description", audit_value(input.description)},
                    {"list_price", audit_value(input.list_price)},
                    {"part_number", out.part_number},
                    {"qoh", audit_value(input.qoh)},
                    {"reorder_point", audit_value(input.reorder_point)},
                    {"uom", audit_value(input.uom)}};
  record_audit(db, "create", "part", out.id, audit_text(data), user_id);
  // Two pieces at an average cost of 3 open with a value of 6. If either figure is absent it
  // counts as zero, and so does the value.
  post_inventory_value(db, out.id, stock_value(input.qoh.value_or(0.0), input.avg_cost.value_or(0.0)),
                       source_type::kOpeningInventory, system_account::kOwnerEquity);
  return out;
}

// Amounts and texts are checked before the lookup, so a negative price is reported even for an
// unknown id. The unit is checked after it, so there a blank unit gives "Part not found".
void update_part(SQLite::Database& db, const UpdatePart& input, const std::optional<std::string>& user_id) {
  SavepointGuard sp(db);
  check_amounts({input.qoh, input.avg_cost, input.list_price, input.reorder_point});
  check_part_texts(input.description, input.category);
  for (const auto& money : {input.avg_cost, input.list_price})
    if (money) require_amount_in_range(*money);

  SQLite::Statement cur(db, "SELECT qoh, avg_cost, uom FROM parts WHERE id = ?1");
  cur.bind(1, input.id);
  if (!cur.executeStep()) throw Error("Part not found");
  const double qoh = cur.getColumn(0).getDouble();
  const double avg_cost = cur.getColumn(1).getDouble();
  const std::string uom = cur.getColumn(2).getString();
  // Ends the read before the row is written. The unit was copied into a string, so it outlives the
  // reset.
  cur.reset();

  // An exact comparison without tolerance: a caller may send back the quantity it read, but with 4
  // in stock a 5 is refused.
  if (input.qoh && *input.qoh != qoh)
    throw Error("Use Adjust Inventory to change stock quantities with an audit trail");
  check_uom(input.uom);
  // A change of case or spacing skips the history lookup and is stored as typed. A real change of
  // unit needs zero stock and no reference, since recorded quantities would otherwise take on
  // another meaning.
  if (input.uom && !same_unit(*input.uom, uom) && (part_is_referenced(db, input.id) || qoh != 0.0))
    throw Error(
        "Cannot relabel units on stocked or referenced parts. Create a separate part in the required stock unit; "
        "changing the label does not convert quantities.");
  // A new average revalues the stock on hand, so the ledger keeps matching the rounded stock value.
  if (input.avg_cost) revalue_stock(db, input.id, qoh, avg_cost, *input.avg_cost);

  // COALESCE keeps the stored value for a null, so these columns can be set to an empty text but
  // not back to NULL. The average cost is absent because revalue_stock was given it above.
  SQLite::Statement st(db,
                       "UPDATE parts SET description = COALESCE(?2, description), category = COALESCE(?3, category), "
                       "uom = COALESCE(?4, uom), list_price = COALESCE(?5, list_price), "
                       "reorder_point = COALESCE(?6, reorder_point), "
                       "preferred_vendor_id = CASE WHEN ?7 THEN ?8 ELSE preferred_vendor_id END, "
                       "barcode = CASE WHEN ?9 THEN ?10 ELSE barcode END, "
                       "updated_at = datetime('now') WHERE id = ?1");
  st.bind(1, input.id);
  bind_opt(st, 2, input.description);
  bind_opt(st, 3, input.category);
  bind_opt(st, 4, input.uom);
  bind_opt(st, 5, round_cents(input.list_price));
  bind_opt(st, 6, input.reorder_point);
  // With the flag at 1 a null value clears the column; at 0 the bound value is ignored.
  st.bind(7, input.preferred_vendor_id.sent ? 1 : 0);
  bind_opt(st, 8, input.preferred_vendor_id.value);
  st.bind(9, input.barcode.sent ? 1 : 0);
  bind_opt(st, 10, input.barcode.value);
  if (st.exec() == 0) throw Error("Part not found");

  AuditData data = {{"avg_cost", audit_value(input.avg_cost)},
                    {"barcode", audit_value(input.barcode.value)},
                    {"category", audit_value(input.category)},
                    {"description", audit_value(input.description)},
                    {"list_price", audit_value(input.list_price)},
                    {"preferred_vendor_id", audit_value(input.preferred_vendor_id.value)},
                    {"qoh", audit_value(input.qoh)},
                    {"reorder_point", audit_value(input.reorder_point)},
                    {"uom", audit_value(input.uom)}};
  record_audit(db, "update", "part", input.id, audit_text(data), user_id);
  sp.commit();
}

PartCreated create_part_once(SQLite::Database& db, const CreatePart& input, const RequestKey& request_key,
                             const std::optional<std::string>& user_id) {
  // The lambda's answer is what the receipt keeps. A repeat with the same key and data gets that
  // answer back without running create_part again.
  Json result = with_request_key(db, request_key, receipt_payload(create_json(input)), [&]() -> Json {
    PartCreated created = create_part(db, input, user_id);
    return Json{{"id", created.id}, {"part_number", created.part_number}};
  });
  try {
    return PartCreated{result.at("id").get<std::string>(), result.at("part_number").get<std::string>()};
  } catch (const Json::exception& e) {
    // A missing or mistyped field in the answer surfaces as the program's own Error, not as a JSON
    // library exception.
    throw Error(e.what());
  }
}

void update_part_once(SQLite::Database& db, const UpdatePart& input, const RequestKey& request_key,
                      const std::optional<std::string>& user_id) {
  with_request_key(db, request_key, receipt_payload(update_json(input)), [&]() -> Json {
    update_part(db, input, user_id);
    // An update has no answer, so the receipt holds a JSON null.
    return nullptr;
  });
}

void delete_part(SQLite::Database& db, const std::string& id, const std::optional<std::string>& user_id) {
  // The row is matched by id alone, so an inactive part is found again and the call succeeds.
  deactivate_record(db, "UPDATE parts SET is_active = 0, updated_at = datetime('now') WHERE id = ?1", "part", id,
                    "Part not found", user_id);
}

// One parameter serves all the subqueries, and one matching row is enough. A new table that holds
// quantities in a part's unit needs its own EXISTS here, or update_part would let the unit change
// under it.
bool part_is_referenced(SQLite::Database& db, const std::string& part_id) {
  SQLite::Statement st(db,
                       "SELECT EXISTS(SELECT 1 FROM inventory_adjustments WHERE part_id = ?1) "
                       "OR EXISTS(SELECT 1 FROM lot_numbers WHERE part_id = ?1) "
                       "OR EXISTS(SELECT 1 FROM bom_lines WHERE component_part_id = ?1) "
                       "OR EXISTS(SELECT 1 FROM bom_line_substitutes WHERE substitute_part_id = ?1) "
                       "OR EXISTS(SELECT 1 FROM boms WHERE output_part_id = ?1) "
                       "OR EXISTS(SELECT 1 FROM work_orders WHERE output_part_id = ?1) "
                       "OR EXISTS(SELECT 1 FROM part_purchase_units WHERE part_id = ?1) "
                       "OR EXISTS(SELECT 1 FROM native_po_lines WHERE part_id = ?1) "
                       "OR EXISTS(SELECT 1 FROM sales_order_lines WHERE part_id = ?1) "
                       "OR EXISTS(SELECT 1 FROM quote_lines WHERE part_id = ?1) "
                       "OR EXISTS(SELECT 1 FROM invoice_lines WHERE part_id = ?1) "
                       "OR EXISTS(SELECT 1 FROM rma_lines WHERE part_id = ?1)");
  st.bind(1, part_id);
  // A SELECT without FROM yields exactly one row, so the result of the step needs no test.
  st.executeStep();
  return st.getColumn(0).getInt() != 0;
}

}  // namespace plixa
