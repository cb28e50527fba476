// Outgoing webhooks: the hand-over point for the commands that announce business events.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/app_state.h"
#include "core/util/json.h"

namespace plixa {

// Hands one business event to the registered webhooks. Never fails nor delays its caller: it takes the
// database lock itself (so the caller releases its own first) and queues one delivery per webhook.
//
// Deliveries are a network service of their own. Each webhook has its own queue, served in order by one
// attempt at a time, so a slow or dead endpoint holds up only itself; kDeliveryThreads threads serve every
// queue in turn. An attempt may take kAttemptTimeoutMs; a reply of status 500 or more, or no reply at all, is
// tried again after 1, 2 and 4 s (four attempts in all), and then counted as a failure. A queue holds at most
// kMaxWaitingPerWebhook deliveries for at most kMaxWaitingAgeSeconds: the oldest that falls out is logged with its
// event number and counted as dropped.
void dispatch_webhook_event(const std::shared_ptr<Guarded<Database>>& db, const std::string& event_key,
                            const std::string& entity_type, const std::string& entity_id, const Json& data);

inline constexpr unsigned kDeliveryThreads = 8;
inline constexpr long kAttemptConnectTimeoutMs = 5000;
inline constexpr long kAttemptTimeoutMs = 10000;
inline constexpr int kDeliveryAttempts = 4;
inline constexpr size_t kMaxWaitingPerWebhook = 10000;
inline constexpr int kMaxWaitingAgeSeconds = 900;

// How many deliveries were dropped since the program started, all webhooks together.
uint64_t dropped_webhook_deliveries();

// What the deliveries of one webhook came to since the program started (the settings card shows it).
struct WebhookDeliveryStats {
  std::optional<std::string> last_delivery_at;  // RFC 3339 UTC of the last delivered event
  uint64_t delivered = 0;
  uint64_t failures = 0;  // deliveries given up after their last attempt
  uint64_t dropped = 0;   // deliveries that fell out of the queue
  uint64_t waiting = 0;
};
WebhookDeliveryStats webhook_delivery_stats(const std::string& webhook_id);

// A deleted webhook gets nothing more: what waits for it is discarded (an attempt under way ends as it will).
void discard_webhook_deliveries(const std::string& webhook_id);
Json to_json(const WebhookDeliveryStats& stats);

}  // namespace plixa
