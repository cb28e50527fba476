/*
 * Applies domain events in two separate ways. project_event writes a single event straight into
 * the purchase_orders and order_lines tables, while the rebuild functions load a stored stream,
 * decode it and fold it into an in-memory aggregate through the matching apply function. The two
 * paths share no state, so a change to what an event means has to be made in both. Within either
 * path a creation event has to come first, because the later ones only change what it set up.
 */
#include "core/board/projections.h"

#include <SQLiteCpp/Statement.h>

#include <vector>

#include "core/board/event_store.h"
#include "core/platform/bind.h"

namespace plixa {

namespace {

// The label of a station row; NULL (nullopt) when there is none or the lookup fails.
std::optional<std::string> station_label(SQLite::Database& db, const std::string& station_id) {
  // The try covers preparing the statement as well as reading it, so a failed lookup costs only
  // the label: the event being projected is still written, with a NULL station_label.
  try {
    SQLite::Statement st(db, "SELECT label FROM stations WHERE id = ?1 LIMIT 1");
    st.bind(1, station_id);
    if (st.executeStep() && !st.getColumn(0).isNull()) return st.getColumn(0).getString();
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

// For statements whose only parameter is ?1; the SQL may use it more than once, as the line count
// update does.
void run(SQLite::Database& db, const char* sql, const std::string& id) {
  SQLite::Statement st(db, sql);
  st.bind(1, id);
  st.exec();
}

template <typename Aggregate, typename Apply>
std::optional<Aggregate> rebuild(SQLite::Database& db, const char* type, const std::string& id, Apply apply) {
  // The fold follows the order in which the events are loaded, so a later move or date change
  // overrides an earlier one.
  std::vector<StoredEvent> stored = load_aggregate_events(db, type, id);
  if (stored.empty()) return std::nullopt;
  // Every event must read before any is folded: a stream is used whole or not at all.
  std::vector<DomainEvent> events;
  events.reserve(stored.size());
  for (const StoredEvent& e : stored)
    events.push_back(deserialize_domain_event(e.event_data, describe_stored_event(e)));
  // Starts from the struct's defaults with version 0, so version ends as the number of events that
  // the apply function counted.
  Aggregate agg;
  for (const DomainEvent& e : events) apply(agg, e);
  return agg;
}

}  // namespace

void project_event(SQLite::Database& db, const DomainEvent& event) {
  if (auto* e = std::get_if<PurchaseOrderCreated>(&event)) {
    // Projecting the same creation again replaces the whole row: status returns to 'open',
    // line_count to 0, and columns not named here to their defaults.
    SQLite::Statement st(db,
                         "INSERT OR REPLACE INTO purchase_orders (id, po_number, total, entry_date, status, "
                         "line_count) VALUES (?1, ?2, ?3, ?4, 'open', 0)");
    st.bind(1, e->po_id);
    st.bind(2, e->po_number);
    st.bind(3, e->total);
    st.bind(4, e->entry_date);
    st.exec();
  } else if (auto* e = std::get_if<PurchaseOrderUpdated>(&event)) {
    // Total and status are each optional in the event; an absent one leaves its column alone, and
    // an event with neither writes nothing.
    if (e->total) {
      SQLite::Statement st(db, "UPDATE purchase_orders SET total = ?1, updated_at = datetime('now') WHERE id = ?2");
      st.bind(1, *e->total);
      st.bind(2, e->po_id);
      st.exec();
    }
    if (e->status) {
      SQLite::Statement st(db, "UPDATE purchase_orders SET status = ?1, updated_at = datetime('now') WHERE id = ?2");
      st.bind(1, *e->status);
      st.bind(2, e->po_id);
      st.exec();
    }
  } else if (auto* e = std::get_if<PurchaseOrderClosed>(&event)) {
    run(db, "UPDATE purchase_orders SET status = 'closed', updated_at = datetime('now') WHERE id = ?1", e->po_id);
  } else if (auto* e = std::get_if<OrderLineCreated>(&event)) {
    // The event carries only the station id. The label is copied from the stations table as it
    // stands when the event is projected.
    auto label = station_label(db, e->station_id);
    SQLite::Statement st(db,
                         "INSERT OR REPLACE INTO order_lines (id, po_id, ordline_id, station_id, station_label, "
                         "promise_date, target_wip_date, orig_ship_date, ext_resale, ext_cost) "
                         "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
    st.bind(1, e->line_id);
    st.bind(2, e->po_id);
    st.bind(3, e->ordline_id);
    st.bind(4, e->station_id);
    bind_opt(st, 5, label);
    bind_opt(st, 6, e->promise_date);
    bind_opt(st, 7, e->target_wip_date);
    bind_opt(st, 8, e->orig_ship_date);
    st.bind(9, e->ext_resale);
    st.bind(10, e->ext_cost);
    st.exec();
    // Counts the rows afresh instead of adding one, so projecting the same line twice does not
    // inflate the number: with two lines stored, repeating one of them still gives 2. It has to
    // run after the insert to include the new line.
    run(db,
        "UPDATE purchase_orders SET line_count = (SELECT COUNT(*) FROM order_lines WHERE po_id = ?1), "
        "updated_at = datetime('now') WHERE id = ?1",
        e->po_id);
  } else if (auto* e = std::get_if<OrderLineMoved>(&event)) {
    // Station id and label are stored side by side in the line, so a move looks up the new label
    // and writes both in one statement.
    auto label = station_label(db, e->to_station);
    SQLite::Statement st(db,
                         "UPDATE order_lines SET station_id = ?1, station_label = ?2, updated_at = datetime('now') "
                         "WHERE id = ?3");
    st.bind(1, e->to_station);
    bind_opt(st, 2, label);
    st.bind(3, e->line_id);
    st.exec();
  } else if (auto* e = std::get_if<OrderLinePromiseDateUpdated>(&event)) {
    // As with the other updates here, an id without a row changes nothing and raises no error.
    SQLite::Statement st(db, "UPDATE order_lines SET promise_date = ?1, updated_at = datetime('now') WHERE id = ?2");
    st.bind(1, e->new_date);
    st.bind(2, e->line_id);
    st.exec();
  } else if (auto* e = std::get_if<OrderLineCompleted>(&event)) {
    run(db, "UPDATE order_lines SET status = 'completed', updated_at = datetime('now') WHERE id = ?1", e->line_id);
  }
  // Snapshot and system events have no read-table effect.
}

// Creation, update and closing each raise version by one, so a stream of those three ends at
// version 3. A line created for this order raises line_count but not version.
void apply_purchase_order_event(PurchaseOrderAggregate& po, const DomainEvent& event) {
  if (auto* e = std::get_if<PurchaseOrderCreated>(&event)) {
    po.po_id = e->po_id;
    po.po_number = e->po_number;
    po.total = e->total;
    po.entry_date = e->entry_date;
    po.status = "open";
    ++po.version;
  } else if (auto* e = std::get_if<PurchaseOrderUpdated>(&event)) {
    // An event for another order returns before the version is touched. The id compared here is
    // set by the creation event, so an update folded before it does not match and is dropped.
    if (e->po_id != po.po_id) return;
    if (e->total) po.total = *e->total;
    if (e->status) po.status = *e->status;
    ++po.version;
  } else if (auto* e = std::get_if<PurchaseOrderClosed>(&event)) {
    if (e->po_id != po.po_id) return;
    po.status = "closed";
    ++po.version;
  } else if (auto* e = std::get_if<OrderLineCreated>(&event)) {
    if (e->po_id == po.po_id) ++po.line_count;
  }
}

// Creation fills every field without a check and sets the line id; the branches after it compare
// against that id and leave the aggregate, version included, unchanged when it differs.
void apply_order_line_event(OrderLineAggregate& line, const DomainEvent& event) {
  if (auto* e = std::get_if<OrderLineCreated>(&event)) {
    line.line_id = e->line_id;
    line.po_id = e->po_id;
    line.ordline_id = e->ordline_id;
    line.station_id = e->station_id;
    line.promise_date = e->promise_date;
    line.target_wip_date = e->target_wip_date;
    line.orig_ship_date = e->orig_ship_date;
    line.ext_resale = e->ext_resale;
    line.ext_cost = e->ext_cost;
    line.status = "open";
    ++line.version;
  } else if (auto* e = std::get_if<OrderLineMoved>(&event)) {
    if (e->line_id != line.line_id) return;
    line.station_id = e->to_station;
    ++line.version;
  } else if (auto* e = std::get_if<OrderLinePromiseDateUpdated>(&event)) {
    if (e->line_id != line.line_id) return;
    line.promise_date = e->new_date;
    ++line.version;
  } else if (auto* e = std::get_if<OrderLineCompleted>(&event)) {
    if (e->line_id != line.line_id) return;
    line.status = "completed";
    ++line.version;
  }
}

std::optional<PurchaseOrderAggregate> rebuild_purchase_order(SQLite::Database& db, const std::string& po_id) {
  return rebuild<PurchaseOrderAggregate>(db, "PurchaseOrder", po_id, apply_purchase_order_event);
}

std::optional<OrderLineAggregate> rebuild_order_line(SQLite::Database& db, const std::string& line_id) {
  return rebuild<OrderLineAggregate>(db, "OrderLine", line_id, apply_order_line_event);
}

}  // namespace plixa
