// The program's clock pinned for one test: every "now" and "today", and SQL's own now, read the pinned instant.
#pragma once
#include <chrono>
#include <optional>

#include "core/util/clock.h"

namespace plixa::test {

// Pins the clock for one test and lets it go again.
struct PinnedClock {
  explicit PinnedClock(TimePoint t) { set_clock_for_tests(t); }
  ~PinnedClock() { set_clock_for_tests(std::nullopt); }
  PinnedClock(const PinnedClock&) = delete;
  PinnedClock& operator=(const PinnedClock&) = delete;
  void set(TimePoint t) { set_clock_for_tests(t); }
};

// 2030-01-01 00:00:00 UTC plus some seconds.
inline TimePoint fixed_time(int seconds = 0) {
  return std::chrono::sys_days{std::chrono::year{2030} / 1 / 1} + std::chrono::seconds(seconds);
}

// 2030-06-15 12:00:00 UTC: a day in the middle of a month and of a year.
inline TimePoint mid_june_2030() {
  return std::chrono::sys_days{std::chrono::year{2030} / 6 / 15} + std::chrono::hours(12);
}

}  // namespace plixa::test
