#include "app/webhooks.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "app/webhook_delivery.h"
#include "core/board/domain_event.h"
#include "core/chains/webhook_registry.h"
#include "core/platform/log.h"
#include "core/util/bounds.h"
#include "core/util/clock.h"

namespace plixa {

namespace {

using DeliveryClock = std::chrono::steady_clock;

struct QueuedDelivery {
  uint64_t event = 0;  // the number of the dispatched event, for the log
  std::shared_ptr<const std::string> body;
  DeliveryClock::time_point queued_at;
  DeliveryClock::time_point next_try;
  int attempts = 0;
};

struct WebhookQueue {
  std::string url;
  std::optional<std::string> secret;
  std::deque<QueuedDelivery> waiting;  // the front one is under way while `busy`
  bool busy = false;
  uint64_t turn = 0;           // when this queue was last served: the least recent goes next
  WebhookDeliveryStats stats;  // all but `waiting`, which is the length of `waiting` when asked
};

std::atomic<uint64_t> g_dropped{0};
std::atomic<uint64_t> g_next_event{0};

// Every webhook's queue and the threads that serve them. Lives as long as the process: the program's exit
// does not wait for a delivery.
class WebhookQueues {
 public:
  void enqueue(const WebhookDestination& d, uint64_t event, std::shared_ptr<const std::string> body) {
    std::lock_guard lock(mutex_);
    start_threads();
    WebhookQueue& e = endpoints_[d.id];
    e.url = d.url;
    e.secret = d.secret;
    const auto now = DeliveryClock::now();
    if (e.waiting.size() >= kMaxWaitingPerWebhook) {
      // The oldest one not under way falls out.
      auto oldest = e.waiting.begin() + (e.busy ? 1 : 0);
      if (oldest != e.waiting.end()) {
        drop(e, *oldest, fmt::format("{} deliveries already waiting", kMaxWaitingPerWebhook));
        e.waiting.erase(oldest);
      }
    }
    e.waiting.push_back(QueuedDelivery{event, std::move(body), now, now, 0});
    ready_.notify_one();
  }

  void discard(const std::string& id) {
    std::lock_guard lock(mutex_);
    auto it = endpoints_.find(id);
    if (it == endpoints_.end()) return;
    WebhookQueue& e = it->second;
    e.waiting.erase(e.waiting.begin() + (e.busy && !e.waiting.empty() ? 1 : 0), e.waiting.end());
  }

  WebhookDeliveryStats stats(const std::string& id) {
    std::lock_guard lock(mutex_);
    auto it = endpoints_.find(id);
    if (it == endpoints_.end()) return WebhookDeliveryStats{};
    WebhookDeliveryStats s = it->second.stats;
    s.waiting = it->second.waiting.size();
    return s;
  }

 private:
  void start_threads() {
    if (!threads_.empty()) return;
    for (unsigned i = 0; i < kDeliveryThreads; ++i) threads_.emplace_back([this] { serve(); });
    for (auto& t : threads_) t.detach();
  }

  static void drop(WebhookQueue& e, const QueuedDelivery& d, const std::string& why) {
    const uint64_t all = ++g_dropped;
    ++e.stats.dropped;
    LOG_ERROR("[Webhook] POST {} dropped: event {}, {} ({} dropped so far)", webhook_log_url(e.url), d.event, why, all);
  }

  // The queue to serve next: not under way, its first delivery due, served least recently. Deliveries too
  // old to send are dropped on the way. Sets `wake` to the earliest time a queue comes due.
  WebhookQueue* next_due(DeliveryClock::time_point now, DeliveryClock::time_point& wake) {
    WebhookQueue* best = nullptr;
    wake = DeliveryClock::time_point::max();
    for (auto& [id, e] : endpoints_) {
      if (e.busy) continue;
      while (!e.waiting.empty() && now - e.waiting.front().queued_at > std::chrono::seconds(kMaxWaitingAgeSeconds)) {
        drop(e, e.waiting.front(), fmt::format("waited longer than {} s", kMaxWaitingAgeSeconds));
        e.waiting.pop_front();
      }
      if (e.waiting.empty()) continue;
      const auto due = e.waiting.front().next_try;
      if (due > now) {
        wake = std::min(wake, due);
        continue;
      }
      if (!best || e.turn < best->turn) best = &e;
    }
    return best;
  }

  void serve() {
    std::unique_lock lock(mutex_);
    while (true) {
      DeliveryClock::time_point wake;
      WebhookQueue* e = next_due(DeliveryClock::now(), wake);
      if (!e) {
        if (wake == DeliveryClock::time_point::max())
          ready_.wait(lock);
        else
          ready_.wait_until(lock, wake);
        continue;
      }
      e->busy = true;
      e->turn = ++turns_;
      QueuedDelivery& d = e->waiting.front();
      const std::string url = e->url;
      const std::optional<std::string> secret = e->secret;
      const std::shared_ptr<const std::string> body = d.body;
      lock.unlock();
      WebhookAttempt attempt = post_webhook(url, secret, *body, {kAttemptConnectTimeoutMs, kAttemptTimeoutMs});
      lock.lock();
      QueuedDelivery& done = e->waiting.front();  // only this thread takes the front of a busy queue
      ++done.attempts;
      const bool again = !attempt.blocked && !attempt.outcome.ok() &&
                         (attempt.outcome.status == 0 || attempt.outcome.status >= 500) &&
                         done.attempts < kDeliveryAttempts;
      if (attempt.outcome.ok()) {
        ++e->stats.delivered;
        e->stats.last_delivery_at = format_instant(now(), "+00:00");
        e->waiting.pop_front();
      } else if (again) {
        done.next_try = DeliveryClock::now() + std::chrono::seconds(1 << (done.attempts - 1));
      } else {
        ++e->stats.failures;
        LOG_WARN("[Webhook] POST {} gave up on event {} after {} attempt(s)", webhook_log_url(url), done.event,
                 done.attempts);
        e->waiting.pop_front();
      }
      e->busy = false;
      ready_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::map<std::string, WebhookQueue> endpoints_;  // by webhook id; a node never moves
  std::vector<std::thread> threads_;
  uint64_t turns_ = 0;
};

WebhookQueues& delivery_queues() {
  static WebhookQueues* queues = new WebhookQueues();
  return *queues;
}

}  // namespace

uint64_t dropped_webhook_deliveries() { return g_dropped.load(); }

void discard_webhook_deliveries(const std::string& webhook_id) { delivery_queues().discard(webhook_id); }

WebhookDeliveryStats webhook_delivery_stats(const std::string& webhook_id) {
  return delivery_queues().stats(webhook_id);
}

Json to_json(const WebhookDeliveryStats& s) {
  return Json{{"last_delivery_at", opt_json(s.last_delivery_at)},
              {"delivered", s.delivered},
              {"failures", s.failures},
              {"dropped", s.dropped},
              {"waiting", s.waiting}};
}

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

    // One body, with one timestamp, for every webhook of the event.
    const uint64_t event = ++g_next_event;
    auto body = std::make_shared<const std::string>(webhook_body(event_key, entity_type, entity_id, data, now()));
    for (const WebhookDestination& d : destinations) delivery_queues().enqueue(d, event, body);
  } catch (const std::exception& e) {
    // The firing command has already succeeded; nothing here may reach it.
    LOG_ERROR("[Webhook] dispatch of {} failed: {}", event_key, e.what());
  }
}

}  // namespace plixa
