/*
 * Records customer purchase orders as events and reads them back from tables. Each command checks
 * its input and then passes one event to commit_events; none writes purchase_orders itself.
 * Updating and closing first rebuild the order from its id and refuse a missing or closed one,
 * while creation looks for its number in the table. The checks here come before commit_events, so
 * a command they refuse records no event.
 */
#include "core/board/customer_pos.h"

#include <SQLiteCpp/Statement.h>

#include <cmath>
#include <limits>

#include "core/board/event_store.h"
#include "core/board/projections.h"
#include "core/board/station_workflow.h"
#include "core/platform/bind.h"
#include "core/platform/log.h"
#include "core/util/ids.h"
#include "core/util/money.h"
#include "core/util/utf8.h"

namespace plixa {

namespace {

using Kind = DomainError::Kind;

// The isfinite test also catches NaN, which a plain `total < 0` would let through. Zero is a valid
// total.
void check_total(double total) {
  if (!std::isfinite(total) || total < 0) throw DomainError(Kind::Validation, "Invalid total: " + format_number(total));
}

PurchaseOrderAggregate open_purchase_order(SQLite::Database& db, const std::string& po_id) {
  auto po = rebuild_purchase_order(db, po_id);
  if (!po) throw DomainError(Kind::PurchaseOrderNotFound, po_id);
  // The comparison is exact: an order whose status is "Closed" still counts as open.
  if (po->status == "closed") throw DomainError(Kind::PurchaseOrderAlreadyClosed, po_id);
  return *po;
}

int32_t int32_column(const SQLite::Column& c, const char* name) {
  // SQLite integers have 64 bits, so the range is tested before narrowing; a plain cast would
  // silently change a large value.
  int64_t v = c.getInt64();
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
    throw Error(fmt::format("Integer {} out of range for column {}", v, name));
  return static_cast<int32_t>(v);
}

// Reads by position, so the order here must stay that of kSummaryColumns.
PoSummary read_summary(SQLite::Statement& st) {
  return PoSummary{st.getColumn(0).getString(), st.getColumn(1).getString(),
                   st.getColumn(2).getDouble(), opt_column(st.getColumn(3)),
                   st.getColumn(4).getString(), int32_column(st.getColumn(5), "line_count"),
                   st.getColumn(6).getString(), st.getColumn(7).getString()};
}

// Stops before any WHERE so that the list and the detail query can each append their own clause.
constexpr const char* kSummaryColumns =
    "SELECT id, po_number, total, entry_date, status, line_count, created_at, updated_at FROM purchase_orders";

}  // namespace

std::string create_po(SQLite::Database& db, const std::string& po_number, double total, const std::string& entry_date) {
  OperationContext ctx = new_operation_context("CMD");
  std::string po_id = new_uuid_v4();
  // Only tested, not trimmed: a number with spaces around it is kept as given and differs from the
  // bare one.
  if (is_unicode_blank(po_number)) throw DomainError(Kind::Validation, "PO number cannot be empty");
  check_total(total);
  SQLite::Statement dup(db, "SELECT COUNT(*) > 0 FROM purchase_orders WHERE po_number = ?1");
  dup.bind(1, po_number);
  // COUNT(*) without GROUP BY yields exactly one row, so the column can be read without testing
  // the result.
  dup.executeStep();
  if (dup.getColumn(0).getInt() != 0) throw DomainError(Kind::DuplicatePoNumber, po_number);

  // Rounding follows the check, so a total of -0.004 is refused and not rounded to zero first.
  commit_events(db, {PurchaseOrderCreated{po_id, po_number, round_cents(total), entry_date}});
  LOG_INFO("[CMD] CreatePO po_id={} po_number={}{}", po_id, escape_log_text(po_number), timing_suffix(ctx));
  return po_id;
}

void update_po(SQLite::Database& db, const std::string& po_id, std::optional<double> total,
               std::optional<std::string> status) {
  OperationContext ctx = new_operation_context("CMD");
  // A total is held to the rule it was created under, so an update cannot store what create refuses.
  if (total) {
    check_total(*total);
    total = round_cents(*total);
  }
  PurchaseOrderAggregate po = open_purchase_order(db, po_id);
  // Absent fields travel as empty optionals. The status text is not checked against a list;
  // "closed" makes later updates and closings fail in open_purchase_order.
  commit_events(db, {PurchaseOrderUpdated{po.po_id, total, std::move(status)}});
  LOG_INFO("[CMD] UpdatePO po_id={}{}", escape_log_text(po_id), timing_suffix(ctx));
}

void close_po(SQLite::Database& db, const std::string& po_id) {
  OperationContext ctx = new_operation_context("CMD");
  // Closing twice is an error, since the second call finds the order closed.
  PurchaseOrderAggregate po = open_purchase_order(db, po_id);
  commit_events(db, {PurchaseOrderClosed{po.po_id, now()}});
  LOG_INFO("[CMD] ClosePO po_id={}{}", escape_log_text(po_id), timing_suffix(ctx));
}

std::vector<PoSummary> list_pos(SQLite::Database& db, const std::optional<std::string>& status_filter) {
  OperationContext ctx = new_operation_context("QUERY");
  std::string sql = kSummaryColumns;
  // Newest first. An empty filter string is still a filter and matches only orders whose status is
  // empty; only nullopt lists everything.
  sql += status_filter ? " WHERE status = ?1 ORDER BY created_at DESC" : " ORDER BY created_at DESC";
  SQLite::Statement st(db, sql);
  if (status_filter) st.bind(1, *status_filter);
  std::vector<PoSummary> out;
  while (st.executeStep()) out.push_back(read_summary(st));
  LOG_INFO("[QUERY] ListPOs count={} filter={}{}", out.size(), debug_option(status_filter), timing_suffix(ctx));
  return out;
}

std::optional<PoDetail> get_po_detail(SQLite::Database& db, const std::string& po_id) {
  OperationContext ctx = new_operation_context("QUERY");
  SQLite::Statement head(db, fmt::format("{} WHERE id = ?1 LIMIT 1", kSummaryColumns));
  head.bind(1, po_id);
  // An unknown id is an empty result here, not the PurchaseOrderNotFound that the commands throw.
  if (!head.executeStep()) return std::nullopt;
  PoDetail detail{read_summary(head), {}};

  // The LEFT JOIN keeps a line whose station is missing from the stations table, with a null
  // label. Line numbers sort as text, so "10" comes before "9".
  SQLite::Statement st(db,
                       "SELECT l.id, l.ordline_id, l.station_id, s.label, l.promise_date, l.target_wip_date, "
                       "l.ext_resale, l.ext_cost, l.on_target, l.status FROM order_lines l "
                       "LEFT JOIN stations s ON l.station_id = s.id WHERE l.po_id = ?1 ORDER BY l.ordline_id ASC");
  st.bind(1, po_id);
  while (st.executeStep()) {
    detail.lines.push_back(PoDetailLine{st.getColumn(0).getString(), st.getColumn(1).getString(),
                                        opt_column(st.getColumn(2)), opt_column(st.getColumn(3)),
                                        opt_column(st.getColumn(4)), opt_column(st.getColumn(5)),
                                        st.getColumn(6).getDouble(), st.getColumn(7).getDouble(),
                                        int32_column(st.getColumn(8), "on_target") != 0, st.getColumn(9).getString()});
  }
  LOG_INFO("[QUERY] GetPODetail po_id={} lines={}{}", escape_log_text(po_id), detail.lines.size(), timing_suffix(ctx));
  return detail;
}

}  // namespace plixa
