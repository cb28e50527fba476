/*
 * Carries out the commands on order lines and lists their history, with the stored events as the
 * source of truth. A command on an existing line first rebuilds it from its events through
 * open_line, checks the rules against that state, and only then commits one new event; adding a
 * line checks its order and station instead. Nothing is written when a check throws. The success
 * line is logged after the commit, so it stands for a change that was stored.
 */
#include "core/board/order_lines.h"

#include <SQLiteCpp/Statement.h>

#include <algorithm>

#include "core/board/event_store.h"
#include "core/board/projections.h"
#include "core/board/station_workflow.h"
#include "core/platform/log.h"
#include "core/util/ids.h"
#include "core/util/money.h"

namespace plixa {

namespace {

using Kind = DomainError::Kind;

// The line as its events leave it, refused when it has none or is completed.
OrderLineAggregate open_line(SQLite::Database& db, const std::string& line_id) {
  auto line = rebuild_order_line(db, line_id);
  // Unknown is tested before completed, and both before a caller's own checks, which fixes the
  // error a user sees when several apply.
  if (!line) throw DomainError(Kind::OrderLineNotFound, line_id);
  if (line->status == "completed") throw DomainError(Kind::OrderLineAlreadyCompleted, line->line_id);
  return *line;
}

}  // namespace

std::string add_order_line(SQLite::Database& db, const AddOrderLineInput& in,
                           const std::vector<StationConfig>& stations) {
  OperationContext ctx = new_operation_context("CMD");
  std::string line_id = new_uuid_v4();

  SQLite::Statement po(db, "SELECT COUNT(*) > 0 FROM purchase_orders WHERE id = ?1");
  po.bind(1, in.po_id);
  po.executeStep();
  // Only existence counts, so a closed order still accepts lines. This check comes before the
  // station check, and its error wins when both fail.
  if (po.getColumn(0).getInt() == 0) throw DomainError(Kind::PurchaseOrderNotFound, in.po_id);
  // Compared with the configuration passed in, by exact id; a station known only to the database
  // does not qualify.
  bool configured =
      std::any_of(stations.begin(), stations.end(), [&](const StationConfig& s) { return s.id == in.station_id; });
  if (!configured) throw DomainError(Kind::StationNotFound, in.station_id);

  // Amounts are rounded to cents before they enter the event, so every later rebuild starts from
  // the rounded values.
  commit_events(db,
                {OrderLineCreated{line_id, in.po_id, in.ordline_id, in.station_id, in.promise_date, in.target_wip_date,
                                  in.orig_ship_date, round_cents(in.ext_resale), round_cents(in.ext_cost)}});
  LOG_INFO("[CMD] AddOrderLine line_id={} po_id={} station={}{}", line_id, escape_log_text(in.po_id),
           escape_log_text(in.station_id), timing_suffix(ctx));
  return line_id;
}

void move_order_line(SQLite::Database& db, const MoveOrderLineInput& in,
                     const std::vector<TransitionConfig>& transitions) {
  OperationContext ctx = new_operation_context("CMD");
  OrderLineAggregate line = open_line(db, in.line_id);
  // The starting station comes from the rebuilt line, not from the caller. Staying at the same
  // station is a transition too and needs its own entry in the configuration.
  if (!move_allowed(build_transition_map(transitions), line.station_id, in.to_station))
    throw DomainError(Kind::InvalidStationTransition, line.station_id, in.to_station);

  commit_events(db, {OrderLineMoved{line.line_id, line.po_id, line.station_id, in.to_station, in.moved_by}});
  LOG_INFO("[CMD] MoveOrderLine line_id={} to={}{}", escape_log_text(in.line_id), escape_log_text(in.to_station),
           timing_suffix(ctx));
}

void update_promise_date(SQLite::Database& db, const std::string& line_id, const std::string& new_date) {
  OperationContext ctx = new_operation_context("CMD");
  OrderLineAggregate line = open_line(db, line_id);
  // The event keeps the previous date beside the new one, so the history shows both; new_date is
  // stored as given, without a format check.
  commit_events(db, {OrderLinePromiseDateUpdated{line.line_id, line.promise_date, new_date}});
  LOG_INFO("[CMD] UpdatePromiseDate line_id={} new_date={}{}", escape_log_text(line_id), escape_log_text(new_date),
           timing_suffix(ctx));
}

void complete_order_line(SQLite::Database& db, const std::string& line_id) {
  OperationContext ctx = new_operation_context("CMD");
  OrderLineAggregate line = open_line(db, line_id);
  commit_events(db, {OrderLineCompleted{line.line_id, line.po_id, now()}});
  LOG_INFO("[CMD] CompleteOrderLine line_id={}{}", escape_log_text(line_id), timing_suffix(ctx));
}

std::vector<LineHistoryEntry> get_order_line_history(SQLite::Database& db, const std::string& line_id) {
  OperationContext ctx = new_operation_context("QUERY");
  std::vector<LineHistoryEntry> out;
  // An id without events gives an empty list, not an error. The loop variable is a non-const
  // reference so that the strings can be moved out below.
  for (StoredEvent& e : load_aggregate_events(db, "OrderLine", line_id)) {
    // Text that is not JSON lists as an empty object; text nested too deep fails the query, naming the event.
    check_stored_json_depth(e.event_data, describe_stored_event(e));
    // The false turns off exceptions: bad text comes back as a discarded value, which the next
    // line replaces.
    Json data = Json::parse(e.event_data, nullptr, false);
    if (data.is_discarded()) data = Json::object();
    // The event is emptied here, so the depth check that describes it has to come earlier.
    out.push_back({std::move(e.event_type), std::move(data), std::move(e.created_at), e.sequence_id});
  }
  LOG_INFO("[QUERY] GetOrderLineHistory line_id={} events={}{}", escape_log_text(line_id), out.size(),
           timing_suffix(ctx));
  return out;
}

}  // namespace plixa
