// The webhook registry: endpoints that outside systems register to hear of business events, the fixed catalogue
// of event keys they may subscribe to, and the match between a subscription and an event.
#pragma once
#include <SQLiteCpp/Database.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/clock.h"
#include "core/util/json.h"

namespace plixa {

struct Webhook {
  std::string id;
  std::string name;
  std::string url;
  std::optional<std::string> secret;
  std::string events;
  bool enabled = true;
  std::string created_at;
};

struct CreateWebhook {
  std::string name;
  std::string url;
  std::optional<std::string> secret;
  std::string events;
};

struct WebhookEventInfo {
  std::string_view key;
  std::string_view label;
};

// Where one event goes: the stored URL and secret of an enabled, subscribed webhook.
struct WebhookDestination {
  std::string id;
  std::string url;
  std::optional<std::string> secret;
};

// Every row, enabled or not, oldest first; rows whose values are not of their column's type are left out.
std::vector<Webhook> list_webhooks(SQLite::Database& db);

// Stores a new enabled webhook with a fresh id and returns it as given, `created_at` set to `created_at`.
// Error("URL is required") for an empty URL; nothing else is checked here (the URL guard refuses at delivery).
Webhook create_webhook(SQLite::Database& db, const CreateWebhook& input, const std::string& created_at);

// An id that matches no row is not an error.
void delete_webhook(SQLite::Database& db, const std::string& id);
void set_webhook_enabled(SQLite::Database& db, const std::string& id, bool enabled);

// The enabled webhooks that take `event_key`, in the table's own order; unreadable rows are skipped.
std::vector<WebhookDestination> webhook_destinations(SQLite::Database& db, const std::string& event_key);

// "*" (blanks around it allowed) takes every event; otherwise the comma-separated keys, each trimmed, are compared
// exactly with the key. A "*" inside a list and empty pieces match nothing.
bool webhook_takes_event(std::string_view events, std::string_view event_key);

// The JSON body posted for one event: data, entity_id, entity_type, event, timestamp (RFC 3339 UTC, +00:00),
// compact, every object's keys in ascending byte order, `data`'s included.
std::string webhook_body(const std::string& event_key, const std::string& entity_type, const std::string& entity_id,
                         const Json& data, TimePoint at);

// The body of a test delivery: the fixed test event, timestamped `at`.
std::string webhook_test_body(TimePoint at);

// The 15 event keys and their labels, in the order the page offers them.
std::span<const WebhookEventInfo> webhook_event_catalogue();

}  // namespace plixa
