#include "app/webhooks.h"

#include <atomic>

#include "app/ipc/worker_pool.h"
#include "app/webhook_delivery.h"
#include "core/chains/webhook_registry.h"
#include "core/platform/log.h"
#include "core/util/bounds.h"
#include "core/util/clock.h"

namespace plixa {

namespace {

constexpr unsigned kDeliveryThreads = 4;
constexpr size_t kMaxWaitingDeliveries = 256;
std::atomic<uint64_t> g_dropped{0};

// Deliveries wait here for one of a few threads. The pool lives as long as the process: a delivery may wait a
// minute on a slow endpoint, and the program's exit does not wait for it.
WorkerPool& delivery_workers() {
  static WorkerPool* pool = new WorkerPool(kDeliveryThreads);
  return *pool;
}

}  // namespace

uint64_t dropped_webhook_deliveries() { return g_dropped.load(); }

void dispatch_webhook_event(const std::shared_ptr<Guarded<Database>>& db, const std::string& event_key,
                            const std::string& entity_type, const std::string& entity_id, const Json& data) {
  // A command refused for a value out of bounds has had its writes undone: there is nothing to announce.
  if (refused_for_bounds()) return;
  try {
    std::vector<WebhookDestination> destinations;
    {
      std::unique_lock lock(db->mutex);
      if (db->poisoned) {
        LOG_ERROR("[Webhook] DB lock: {}", kPoisonedLock);
        return;
      }
      try {
        destinations = webhook_destinations(*db->value.conn, event_key);
      } catch (const std::exception& e) {
        LOG_ERROR("[Webhook] query failed: {}", e.what());
        return;
      }
    }
    if (destinations.empty()) return;

    // One body, with one timestamp, for every webhook of the event; each delivery gets its own copy.
    const std::string body = webhook_body(event_key, entity_type, entity_id, data, now());
    for (WebhookDestination& d : destinations) {
      if (!delivery_workers().try_post([url = d.url, secret = d.secret, body] { post_webhook(url, secret, body); },
                                       kMaxWaitingDeliveries)) {
        const uint64_t dropped = ++g_dropped;
        LOG_ERROR("[Webhook] POST {} dropped: {} deliveries already waiting ({} dropped so far)",
                  webhook_log_url(d.url), kMaxWaitingDeliveries, dropped);
      }
    }
  } catch (const std::exception& e) {
    // The firing command has already succeeded; nothing here may reach it.
    LOG_ERROR("[Webhook] dispatch of {} failed: {}", event_key, e.what());
  }
}

}  // namespace plixa
