/*
 * Passes named events to one replaceable sink, called outside the lock so that it may itself emit
 * or replace the sink.
 */
#include "app/events.h"

#include <mutex>

namespace plixa {

namespace {
std::mutex g_events_mutex;
EventSink g_sink;
}  // namespace

void set_event_sink(EventSink sink) {
  std::lock_guard lock(g_events_mutex);
  g_sink = std::move(sink);
}

void emit_event(const std::string& name, const Json& payload) {
  EventSink sink;
  {
    std::lock_guard lock(g_events_mutex);
    sink = g_sink;
  }
  if (sink) sink(name, payload);
}

}  // namespace plixa
