/*
 * Opens the event sink for appending and keeps its FILE handle with one owner at a time: create
 * fills it, a move hands it on, and the destructor closes what is left.
 */
#include "core/platform/event_log.h"

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "core/util/error.h"

namespace plixa {

EventLog EventLog::create(std::optional<std::filesystem::path> path) {
  EventLog log;
  log.path = path;
  if (path) {
    std::error_code ec;
    if (std::filesystem::is_directory(*path, ec)) throw Error(fmt::format("{}: Is a directory", path->string()));
    log.writer = std::fopen(path->c_str(), "ab");
    if (!log.writer) throw Error(fmt::format("{}: {}", path->string(), std::strerror(errno)));
    // Up to 8192 bytes wait in memory until a flush, a full buffer or the close.
    std::setvbuf(log.writer, nullptr, _IOFBF, 8192);
  }
  return log;
}

EventLog::EventLog(EventLog&& o) noexcept
    : entries(std::move(o.entries)),
      writer(o.writer),
      path(std::move(o.path)),
      capacity(o.capacity),
      counter(o.counter) {
  // Otherwise the destructors of both objects would close the same FILE.
  o.writer = nullptr;
}

EventLog& EventLog::operator=(EventLog&& o) noexcept {
  if (this != &o) {
    if (writer) std::fclose(writer);
    entries = std::move(o.entries);
    writer = o.writer;
    path = std::move(o.path);
    capacity = o.capacity;
    counter = o.counter;
    o.writer = nullptr;
  }
  return *this;
}

EventLog::~EventLog() {
  if (writer) std::fclose(writer);
}

}  // namespace plixa
