// A fixed set of threads that run posted jobs in the order posted. Its owner decides how long the threads
// live: destroying the pool lets the jobs already posted finish, then joins every thread.
#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace plixa {

class WorkerPool {
 public:
  explicit WorkerPool(unsigned threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Queues a job; one of the pool's threads runs it. A job's exception is logged and goes no further.
  void post(std::function<void()> job);
  // The same for a bounded queue: false, and the job dropped, when `max_waiting` jobs are already waiting.
  bool try_post(std::function<void()> job, size_t max_waiting);

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// The dispatcher's own pool, where `dispatch_with_callback` runs the background commands; it starts on first
// use. `stop_command_workers` lets the jobs already posted finish and joins the threads (the program's shutdown
// calls it before the state goes away); a later use starts the pool again.
WorkerPool& command_workers();
void stop_command_workers();

}  // namespace plixa
