// Events pushed from the back end to the page ("chain-schedule-fired"). Each face installs its sink.
#pragma once
#include <functional>
#include <string>

#include "core/util/json.h"

namespace plixa {

using EventSink = std::function<void(const std::string& name, const Json& payload)>;
void set_event_sink(EventSink sink);
// Delivers to the installed sink, if any; safe from any thread.
void emit_event(const std::string& name, const Json& payload);

}  // namespace plixa
