#include "app/webhooks.h"

#include <system_error>
#include <thread>

#include "app/webhook_delivery.h"
#include "core/chains/webhook_registry.h"
#include "core/platform/log.h"
#include "core/util/clock.h"

namespace plixa {

void dispatch_webhook_event(const std::shared_ptr<Guarded<Database>>& db, const std::string& event_key,
                            const std::string& entity_type, const std::string& entity_id, const Json& data) {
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

    // One body, with one timestamp, for every webhook of the event; each thread gets its own copy.
    const std::string body = webhook_body(event_key, entity_type, entity_id, data, now());
    for (WebhookDestination& d : destinations) {
      try {
        std::thread(post_webhook, d.url, d.secret, body).detach();
      } catch (const std::system_error& e) {
        LOG_ERROR("[Webhook] POST {} dropped: no delivery thread ({})", webhook_log_url(d.url), e.what());
      }
    }
  } catch (const std::exception& e) {
    // The firing command has already succeeded; nothing here may reach it.
    LOG_ERROR("[Webhook] dispatch of {} failed: {}", event_key, e.what());
  }
}

}  // namespace plixa
