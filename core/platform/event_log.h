// The in-memory ring of application events with its append-only file sink "events.jsonl".
#pragma once
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>

namespace plixa {

struct EventLogEntry {
  std::string line;
};

struct EventLog {
  std::deque<EventLogEntry> entries;
  FILE* writer = nullptr;  // opened for appending; never truncated
  std::optional<std::filesystem::path> path;
  size_t capacity = 500;
  int64_t counter = 0;

  // Opens (creating when missing) the sink for appending; throws Error on failure.
  static EventLog create(std::optional<std::filesystem::path> path);
  EventLog() = default;
  EventLog(EventLog&& other) noexcept;
  EventLog& operator=(EventLog&& other) noexcept;
  ~EventLog();
};

}  // namespace plixa
