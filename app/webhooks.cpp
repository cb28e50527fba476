#include "app/webhooks.h"

#include "core/log.h"

namespace plixa {

// Until the webhook registry exists the event is only logged; callers already hand it over here.
void dispatch_webhook_event(const std::shared_ptr<Guarded<Database>>& db, const std::string& event_key,
                            const std::string& entity_type, const std::string& entity_id, const Json& data) {
  (void)db;
  (void)data;
  LOG_DEBUG("[Webhook] Event {} for {} {} (no webhooks registry yet)", event_key, entity_type, entity_id);
}

}  // namespace plixa
