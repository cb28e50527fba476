/*
 * Keeps purchase orders and their lines in SQLite through the connection the caller passes in.
 * Creation validates and totals the input, inserts the header, then resolves units and inserts a
 * row per line, all inside one savepoint. Later status changes are single UPDATE statements whose
 * WHERE clause holds the allowed starting statuses, so no status is read beforehand. The detail
 * and list readers map result columns by position, so their SELECT lists and the result structs
 * must change together.
 */
#include "core/purchasing/purchase_orders.h"

#include <SQLiteCpp/Statement.h>

#include <cmath>

#include "core/platform/bind.h"
#include "core/platform/numbers.h"
#include "core/platform/savepoint.h"
#include "core/purchasing/purchase_units.h"
#include "core/util/bounds.h"
#include "core/util/error.h"
#include "core/util/ids.h"
#include "core/util/money.h"

namespace plixa::purchasing {

namespace {

constexpr const char kBadLines[] = "Enter positive finite quantities and nonnegative finite costs";
constexpr int kPoListLimit = 500;

// The finite checks are needed beside the comparisons because infinity would pass both `> 0` and
// `>= 0`. A cost of 0 is allowed, a quantity of 0 is not.
bool valid_line(const NativePoLineInput& l) {
  return std::isfinite(l.qty_ordered) && l.qty_ordered > 0 && std::isfinite(l.unit_cost) && l.unit_cost >= 0;
}

// Used both for the subtotal and for the stored line, so the header always adds up to its lines.
// With 2 spools at 45.5 and no given total it yields 91; a given total wins over the product.
double line_total(const NativePoLineInput& l) { return l.line_total.value_or(l.qty_ordered * l.unit_cost); }

// The given description (an empty one stays empty), else the part's own; none when neither is there.
std::optional<std::string> line_description(SQLite::Database& db, const NativePoLineInput& line) {
  // An unknown part needs no refusal here: the insert loop has already called
  // resolve_purchase_units for the same line, which throws for it.
  if (line.description || !line.part_id) return line.description;
  try {
    SQLite::Statement st(db, "SELECT description FROM parts WHERE id = ?1");
    st.bind(1, *line.part_id);
    if (st.executeStep()) return opt_column(st.getColumn(0));
  } catch (const std::exception&) {
    // An unreadable description leaves the line without one.
  }
  return std::nullopt;
}

// Runs a guarded status UPDATE, where ?1 must be the order id. Zero changed rows means either that
// the id is unknown or that the status guard did not match; both end in the same refusal text.
void update_status(SQLite::Database& db, const char* sql, const std::string& po_id, const char* refusal) {
  SQLite::Statement st(db, sql);
  st.bind(1, po_id);
  if (st.exec() == 0) throw Error(refusal);
}

}  // namespace

constexpr const char* kTotalOutOfRange = "PO total exceeds supported range";

CreatedPo create_native_po(SQLite::Database& db, const CreateNativePo& input) {
  // Opened before the document number is drawn, so that a throw further down also undoes the step
  // in the number sequence.
  SavepointGuard sp(db);
  CreatedPo out{new_uuid_v4(), next_document_number(db, "native_po")};

  if (input.lines.empty()) throw Error(kBadLines);
  // Every line is checked before anything is added up or inserted, so a bad last line is refused
  // ahead of an overflowing total or an unknown vendor.
  for (const NativePoLineInput& l : input.lines)
    if (!valid_line(l)) throw Error(kBadLines);
  double subtotal = 0.0;
  // Each line total is checked before it is added, and the sum again afterwards, because totals
  // that are finite one by one can still add up to infinity.
  for (const NativePoLineInput& l : input.lines) subtotal += check_sum(kTotalOutOfRange, line_total(l));
  check_sum(kTotalOutOfRange, subtotal);

  // Subtotal and total share parameter ?6 and so start out equal. This insert runs before the
  // lines, which refer to the order's id, and it is where an unknown vendor fails.
  SQLite::Statement header(db,
                           "INSERT INTO native_purchase_orders (id, po_number, vendor_id, status, expected_date, "
                           "notes, subtotal, total) VALUES (?1, ?2, ?3, 'draft', ?4, ?5, ?6, ?6)");
  header.bind(1, out.id);
  header.bind(2, out.po_number);
  header.bind(3, input.vendor_id);
  bind_opt(header, 4, input.expected_date);
  bind_opt(header, 5, input.notes);
  header.bind(6, subtotal);
  header.exec();

  SQLite::Statement ins(db,
                        "INSERT INTO native_po_lines (id, po_id, part_id, description, qty_ordered, qty_received, "
                        "unit_cost, line_total, sort_order, purchase_uom, stock_uom, stock_per_purchase) "
                        "VALUES (?1, ?2, ?3, ?4, ?5, 0.0, ?6, ?7, ?8, ?9, ?10, ?11)");
  for (size_t i = 0; i < input.lines.size(); ++i) {
    const NativePoLineInput& l = input.lines[i];
    const std::string line_id = new_uuid_v4();
    // Resolved anew for each line and stored with it below, so a later change to the part's setup
    // does not alter this order.
    const PurchaseUnits units = resolve_purchase_units(db, l.part_id);
    const double stock_qty = l.qty_ordered * units.stock_per_purchase;
    // Written as a negated range so that a NaN is refused too. The lower bound also catches a
    // product that underflows to 0, and the division makes sure the cost of one stock unit stays
    // finite: a cost of 1e300 with a factor of 1e-10 would not.
    if (!(stock_qty > 0 && stock_qty < kAmountLimit) || !std::isfinite(l.unit_cost / units.stock_per_purchase))
      throw Error("Converted quantity exceeds supported range");

    // One prepared statement serves all lines. SQLite keeps old bindings over a reset, so each
    // pass has to go through all eleven parameters again, or a value of the previous line would
    // carry over.
    ins.reset();
    ins.bind(1, line_id);
    ins.bind(2, out.id);
    bind_opt(ins, 3, l.part_id);
    bind_opt(ins, 4, line_description(db, l));
    ins.bind(5, l.qty_ordered);
    ins.bind(6, l.unit_cost);
    ins.bind(7, line_total(l));
    // The position in the input becomes sort_order, by which the detail query puts the lines back
    // in the order they were entered.
    ins.bind(8, static_cast<int64_t>(i));
    ins.bind(9, units.purchase_uom);
    ins.bind(10, units.stock_uom);
    ins.bind(11, units.stock_per_purchase);
    ins.exec();
  }
  // Must come after the last insert; an exception before this point leaves neither header nor
  // lines behind.
  sp.commit();
  return out;
}

void send_native_po(SQLite::Database& db, const std::string& po_id) {
  update_status(db,
                "UPDATE native_purchase_orders SET status = 'sent', updated_at = datetime('now') "
                "WHERE id = ?1 AND status = 'draft'",
                po_id, "PO not found or not in draft status");
}

void cancel_native_po(SQLite::Database& db, const std::string& po_id) {
  update_status(db,
                "UPDATE native_purchase_orders SET status = 'cancelled', updated_at = datetime('now') "
                "WHERE id = ?1 AND status IN ('draft', 'sent')",
                po_id, "PO not found or cannot be cancelled in current status");
}

// Decides and writes in one statement. With 3 of 5 received, Reopen sets 'sent' while KeepStatus
// leaves the current status; with 5 of 5 both give 'received'. No match, as for a cancelled order,
// is not an error here, unlike in update_status.
void recompute_native_po_status(SQLite::Database& db, const std::string& po_id, WhenShort when_short) {
  SQLite::Statement st(db,
                       "UPDATE native_purchase_orders SET status = CASE WHEN EXISTS(SELECT 1 FROM native_po_lines "
                       "WHERE po_id = ?1 AND qty_received < qty_ordered) THEN COALESCE(?2, status) "
                       "ELSE 'received' END, updated_at = datetime('now') WHERE id = ?1 AND status != 'cancelled'");
  st.bind(1, po_id);
  // For KeepStatus ?2 stays unbound, which SQLite reads as NULL, so COALESCE falls through to the
  // row's present status.
  if (when_short == WhenShort::Reopen) st.bind(2, "sent");
  st.exec();
}

// Quantity and cost are both per purchase unit, so no conversion factor enters: 2 spools received
// at 45.5 make 91.
double po_received_value(SQLite::Database& db, const std::string& po_id) {
  SQLite::Statement st(db, "SELECT COALESCE(SUM(qty_received * unit_cost), 0) FROM native_po_lines WHERE po_id = ?1");
  st.bind(1, po_id);
  // An aggregate without GROUP BY yields exactly one row, so the result of the step needs no
  // check. For an order without lines SUM is NULL, which COALESCE turns into 0.
  st.executeStep();
  return st.getColumn(0).getDouble();
}

bool po_takes_bills(const std::string& status, double received_value) {
  return status != "cancelled" || received_value > 0;
}

NativePoDetail get_native_po_detail(SQLite::Database& db, const std::string& po_id) {
  SQLite::Statement h(db,
                      "SELECT p.id, p.po_number, p.vendor_id, v.name, p.status, p.expected_date, p.notes, "
                      "p.subtotal, p.total, p.created_at FROM native_purchase_orders p "
                      "JOIN vendors v ON p.vendor_id = v.id WHERE p.id = ?1");
  h.bind(1, po_id);
  if (!h.executeStep()) throw Error(kNoRows);
  NativePoDetail d{h.getColumn(0).getString(),
                   h.getColumn(1).getString(),
                   h.getColumn(2).getString(),
                   h.getColumn(3).getString(),
                   h.getColumn(4).getString(),
                   opt_column(h.getColumn(5)),
                   opt_column(h.getColumn(6)),
                   h.getColumn(7).getDouble(),
                   h.getColumn(8).getDouble(),
                   h.getColumn(9).getString(),
                   {}};

  // The LEFT JOIN keeps free-text lines, which have no part to join; their part number comes back
  // empty.
  SQLite::Statement l(db,
                      "SELECT l.id, l.part_id, p.part_number, l.description, l.qty_ordered, l.qty_received, "
                      "l.unit_cost, l.line_total, l.purchase_uom, l.stock_uom, l.stock_per_purchase "
                      "FROM native_po_lines l LEFT JOIN parts p ON l.part_id = p.id WHERE l.po_id = ?1 "
                      "ORDER BY l.sort_order");
  l.bind(1, po_id);
  while (l.executeStep())
    d.lines.push_back(NativePoLine{l.getColumn(0).getString(), opt_column(l.getColumn(1)), opt_column(l.getColumn(2)),
                                   opt_column(l.getColumn(3)), l.getColumn(4).getDouble(), l.getColumn(5).getDouble(),
                                   l.getColumn(6).getDouble(), l.getColumn(7).getDouble(), l.getColumn(8).getString(),
                                   l.getColumn(9).getString(), l.getColumn(10).getDouble()});
  return d;
}

// Builds the WHERE clause from the filters that are set and collects their values alongside. The
// opening `1=1` lets each filter start with AND, whichever comes first.
std::vector<NativePoListRow> list_native_pos(SQLite::Database& db, const NativePoFilter& f) {
  std::string sql =
      "SELECT p.id, p.po_number, p.vendor_id, v.name, p.status, p.expected_date, p.total, "
      "(SELECT COUNT(*) FROM native_po_lines l WHERE l.po_id = p.id) AS line_count, p.created_at "
      "FROM native_purchase_orders p JOIN vendors v ON p.vendor_id = v.id WHERE 1=1";
  std::vector<std::string> params;
  // Stores a value and returns its placeholder, so user text is bound and not pasted into the SQL.
  // With a status and a vendor given, the status becomes ?1 and the vendor ?2.
  auto next = [&](const std::string& value) {
    params.push_back(value);
    return "?" + std::to_string(params.size());
  };
  if (f.status_filter && !f.status_filter->empty()) sql += " AND p.status = " + next(*f.status_filter);
  if (f.search && !f.search->empty()) {
    // One numbered placeholder is used twice, so number and name are matched against a single
    // bound value. It is a LIKE pattern: "%" and "_" in the search act as wildcards.
    const std::string n = next(*f.search);
    sql += " AND (p.po_number LIKE '%' || " + n + " || '%' OR v.name LIKE '%' || " + n + " || '%')";
  }
  if (f.vendor_id) sql += " AND p.vendor_id = " + next(*f.vendor_id);
  // Orders made within the same second: the later one first.
  sql += " ORDER BY p.created_at DESC, p.rowid DESC LIMIT " + std::to_string(kPoListLimit);

  SQLite::Statement st(db, sql);
  // SQLite parameters count from 1, hence the shift; the order in `params` must stay that in which
  // the placeholders were handed out.
  for (size_t i = 0; i < params.size(); ++i) st.bind(static_cast<int>(i + 1), params[i]);
  std::vector<NativePoListRow> rows;
  while (st.executeStep())
    rows.push_back(
        NativePoListRow{st.getColumn(0).getString(), st.getColumn(1).getString(), st.getColumn(2).getString(),
                        st.getColumn(3).getString(), st.getColumn(4).getString(), opt_column(st.getColumn(5)),
                        st.getColumn(6).getDouble(), st.getColumn(7).getInt64(), st.getColumn(8).getString()});
  return rows;
}

}  // namespace plixa::purchasing
