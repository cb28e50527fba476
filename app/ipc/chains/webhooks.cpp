// The webhook commands of the settings card: the registry, the event catalogue and a test delivery.
#include <fmt/format.h>

#include "app/ipc/dispatcher.h"
#include "app/ipc/handler_kit.h"
#include "app/ipc/record_arrays.h"
#include "app/webhook_delivery.h"
#include "app/webhooks.h"
#include "core/board/domain_event.h"
#include "core/chains/webhook_registry.h"
#include "core/util/clock.h"

namespace plixa {
namespace {

constexpr const char* kRejected =
    "URL rejected: must be a public HTTPS/HTTP endpoint (no private IPs, loopback, or metadata addresses)";

// The stored secret is sent with deliveries only: a reply never carries it back, so `secret` is always null.
Json to_json(const Webhook& w) {
  return Json{{"id", w.id},
              {"name", w.name},
              {"url", w.url},
              {"secret", nullptr},
              {"events", w.events},
              {"enabled", w.enabled},
              {"created_at", w.created_at}};
}

void register_webhooks(CommandTable& t) {
  t.on("list_webhooks", [](AppState* state, const Args&) -> Json {
    DbLock db(*state);
    // Each row also says what this program's deliveries to it came to since it started.
    return json_array(list_webhooks(db.conn()), [](const Webhook& w) {
      Json row = to_json(w);
      row["delivery"] = to_json(webhook_delivery_stats(w.id));
      return row;
    });
  });

  t.on("create_webhook", [](AppState* state, const Args& a) -> Json {
    auto input =
        positional_record(a, "input", "struct CreateWebhook", {"name", "url", "secret", "events"}, [](RecordReader& r) {
          return CreateWebhook{r.text("name"), r.text("url"), r.opt_text("secret"), r.text("events")};
        });
    // A URL every delivery would be refused for is refused now; an empty one is missing, which the registry says.
    if (!input.url.empty() && is_refused_webhook_url(input.url)) throw Error(kRejected);
    DbLock db(*state);
    return to_json(create_webhook(db.conn(), input, format_instant(now(), "+00:00")));
  });

  t.on("delete_webhook", [](AppState* state, const Args& a) -> Json {
    std::string id = a.text("id");
    {
      DbLock db(*state);
      delete_webhook(db.conn(), id);
    }
    discard_webhook_deliveries(id);
    return nullptr;
  });

  t.on("toggle_webhook", [](AppState* state, const Args& a) -> Json {
    std::string id = a.text("id");
    bool enabled = a.yes_no("enabled");
    DbLock db(*state);
    set_webhook_enabled(db.conn(), id, enabled);
    return nullptr;
  });

  t.on("list_webhook_events", [](AppState*, const Args&) -> Json {
    Json out = Json::array();
    for (const WebhookEventInfo& e : webhook_event_catalogue())
      out.push_back(Json{{"key", std::string(e.key)}, {"label", std::string(e.label)}});
    return out;
  });

  // Reads no table and takes no lock, but waits for the endpoint: its command record marks it as waiting on the
  // network, so the faces run it on a worker.
  t.on("test_webhook", [](AppState*, const Args& a) -> Json {
    std::string url = a.text("url");
    auto secret = a.opt_text("secret");
    auto target = vet_webhook_url(url);
    if (!target) throw Error(kRejected);
    WebhookOutcome outcome = send_webhook(*target, secret, webhook_test_body(now()));
    if (outcome.ok()) return fmt::format("HTTP {}", outcome.status);
    throw Error("Request failed: " + outcome.failure_text(target->url));
  });
}

const CommandRegistration register_webhooks_registered(register_webhooks);

}  // namespace
}  // namespace plixa
