/*
 * Stores webhook registrations, picks those that should hear of an event and builds the JSON text
 * to send them; the sending itself is not done here. For an event, webhook_destinations lets SQL
 * drop disabled rows and then puts each subscription text through webhook_takes_event. Bodies
 * depend only on their arguments, with the time passed in, so equal input gives equal text. Rows
 * with unreadable values are passed over one by one, so one of them does not stop a listing or the
 * choice of destinations.
 */
#include "core/chains/webhook_registry.h"

#include <SQLiteCpp/Statement.h>

#include <array>

#include "core/board/domain_event.h"
#include "core/platform/bind.h"
#include "core/platform/row_reading.h"
#include "core/util/error.h"
#include "core/util/ids.h"
#include "core/util/json.h"
#include "core/util/json_writer.h"
#include "core/util/utf8.h"

namespace plixa {

namespace {

// The array size is fixed at 15: a further entry does not compile until it is raised, and a
// missing one would leave an empty key and label at the end.
constexpr std::array<WebhookEventInfo, 15> kCatalogue{{
    {"wo.created", "Work Order Created"},
    {"wo.started", "Work Order Started"},
    {"wo.completed", "Work Order Completed"},
    {"wo.cancelled", "Work Order Cancelled"},
    {"so.created", "Sales Order Created"},
    {"so.status_changed", "Sales Order Status Changed"},
    {"quote.converted", "Quote Converted to Order"},
    {"invoice.generated", "Invoice Generated"},
    {"payment.recorded", "Payment Recorded"},
    {"po.created", "PO Created"},
    {"po.sent", "PO Sent"},
    {"po.received", "PO Received"},
    {"part.adjusted", "Inventory Adjusted"},
    {"rma.authorized", "RMA Authorized"},
    {"rma.received", "RMA Received"},
}};

}  // namespace

std::vector<Webhook> list_webhooks(SQLite::Database& db) {
  SQLite::Statement st(db,
                       "SELECT id, name, url, secret, events, enabled, created_at FROM webhooks "
                       "ORDER BY created_at ASC");
  std::vector<Webhook> out;
  while (st.executeStep()) {
    Webhook w;
    // The chain stops at the first value that cannot be read, and the half-filled record is
    // dropped with the loop pass.
    if (read_text(st.getColumn(0), w.id) && read_text(st.getColumn(1), w.name) && read_text(st.getColumn(2), w.url) &&
        read_opt_text(st.getColumn(3), w.secret) && read_text(st.getColumn(4), w.events) &&
        read_flag(st.getColumn(5), w.enabled) && read_text(st.getColumn(6), w.created_at))
      out.push_back(std::move(w));
  }
  return out;
}

Webhook create_webhook(SQLite::Database& db, const CreateWebhook& input, const std::string& created_at) {
  if (input.url.empty()) throw Error("URL is required");
  Webhook w{new_uuid_v4(), input.name, input.url, input.secret, input.events, true, created_at};
  // The INSERT names no created_at, so the stored time is left to the table, while the returned
  // record carries the caller's.
  SQLite::Statement st(db,
                       "INSERT INTO webhooks (id, name, url, secret, events, enabled) VALUES (?1, ?2, ?3, ?4, ?5, 1)");
  st.bind(1, w.id);
  st.bind(2, w.name);
  st.bind(3, w.url);
  bind_opt(st, 4, w.secret);
  st.bind(5, w.events);
  st.exec();
  return w;
}

void delete_webhook(SQLite::Database& db, const std::string& id) {
  SQLite::Statement st(db, "DELETE FROM webhooks WHERE id = ?1");
  st.bind(1, id);
  st.exec();
}

void set_webhook_enabled(SQLite::Database& db, const std::string& id, bool enabled) {
  SQLite::Statement st(db, "UPDATE webhooks SET enabled = ?2 WHERE id = ?1");
  st.bind(1, id);
  st.bind(2, enabled ? 1 : 0);
  st.exec();
}

std::vector<WebhookDestination> webhook_destinations(SQLite::Database& db, const std::string& event_key) {
  // Only the enabled flag can be tested in SQL this simply; events is a list held as text, so
  // matching it is left to the loop.
  SQLite::Statement st(db, "SELECT url, secret, events, id FROM webhooks WHERE enabled = 1");
  std::vector<WebhookDestination> out;
  while (st.executeStep()) {
    WebhookDestination d;
    std::string events;
    if (!read_text(st.getColumn(0), d.url) || !read_opt_text(st.getColumn(1), d.secret) ||
        !read_text(st.getColumn(2), events) || !read_text(st.getColumn(3), d.id))
      continue;
    if (webhook_takes_event(events, event_key)) out.push_back(std::move(d));
  }
  return out;
}

// For "wo.created, po.sent" and the key po.sent, the first piece ends at the comma at index 10 and
// differs; the next starts at 11, loses its blank and matches.
bool webhook_takes_event(std::string_view events, std::string_view event_key) {
  if (trim_unicode_space(events) == "*") return true;
  size_t start = 0;
  while (true) {
    size_t comma = events.find(',', start);
    std::string piece =
        trim_unicode_space(events.substr(start, comma == std::string_view::npos ? comma : comma - start));
    // The first two tests matter when the key itself is empty or "*", as it would otherwise equal
    // such a piece.
    if (!piece.empty() && piece != "*" && piece == event_key) return true;
    if (comma == std::string_view::npos) return false;
    // After a trailing comma start equals the text's length, which substr still accepts; the piece
    // is empty and the loop ends with false.
    start = comma + 1;
  }
}

std::string webhook_body(const std::string& event_key, const std::string& entity_type, const std::string& entity_id,
                         const Json& data, TimePoint at) {
  // The unordered JSON type keeps its keys sorted, nested objects included.
  nlohmann::json payload = nlohmann::json::object();
  // Json keeps its fields in insertion order, so data is converted as a whole to get sorted keys
  // at every depth. The order of these assignments therefore has no effect on the output.
  payload["data"] = nlohmann::json(data);
  payload["entity_id"] = entity_id;
  payload["entity_type"] = entity_type;
  payload["event"] = event_key;
  payload["timestamp"] = format_instant(at, "+00:00");
  return dump_json(payload);
}

// Built by webhook_body, so a test delivery has the same five top-level keys as a real event.
std::string webhook_test_body(TimePoint at) {
  return webhook_body("test", "system", "test", Json{{"message", "Quorvalinde webhook test — connection successful"}},
                      at);
}

// The span points into a constant with static lifetime, so callers may keep it.
std::span<const WebhookEventInfo> webhook_event_catalogue() { return kCatalogue; }

}  // namespace plixa
