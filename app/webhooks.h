// Outgoing webhooks: the hand-over point for the commands that announce business events.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "app/app_state.h"
#include "core/util/json.h"

namespace plixa {

// Hands one business event to the registered webhooks. Never fails nor delays its caller: it takes the
// database lock itself (so the caller releases its own first), and deliveries run on a small pool of threads
// with a bounded queue; a delivery that finds the queue full is dropped, logged and counted.
void dispatch_webhook_event(const std::shared_ptr<Guarded<Database>>& db, const std::string& event_key,
                            const std::string& entity_type, const std::string& entity_id, const Json& data);

// How many deliveries were dropped for a full queue since the program started.
uint64_t dropped_webhook_deliveries();

}  // namespace plixa
