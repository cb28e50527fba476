// The chain scheduler task: at start it repairs runs the previous process left "running", then once a minute
// fires every due schedule and tells the page with the event "chain-schedule-fired".
#pragma once
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "app/app_state.h"

namespace plixa {

inline constexpr const char* kScheduleFiredEvent = "chain-schedule-fired";

// What stops the task and how long its ticks are (tests shorten them).
struct SchedulerControl {
  std::chrono::steady_clock::duration period = std::chrono::seconds(60);
  std::mutex mutex;
  std::condition_variable wake;
  bool stopping = false;
  void stop();
};

// The task body: returns at once when the lock is broken or the recovery fails at start, otherwise when
// `control` is stopped. The first pass runs at once; ticks missed while a pass waited run back to back.
void run_chain_scheduler(AppState& state, SchedulerControl& control);

// One pass: fires what is due now. Throws the pass's failure (a broken lock, a statement that failed).
void run_scheduler_pass(AppState& state);

// The program's one scheduler, on a thread of its own.
void start_program_chain_scheduler(const std::shared_ptr<AppState>& state);
void stop_program_chain_scheduler();

}  // namespace plixa
