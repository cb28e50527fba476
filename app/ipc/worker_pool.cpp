/*
 * Runs jobs through one mutex-guarded queue: posting appends under `mutex_` and signals `wake_`,
 * and each thread loops in `work`, taking the front job and running it with the lock released.
 * Stopping only sets a flag, so the threads empty the queue before they exit. A second mutex
 * guards the shared pool, which is created on demand and moved out of its global before it is
 * destroyed.
 */
#include "app/ipc/worker_pool.h"

#include <memory>

#include "core/platform/log.h"

namespace plixa {

namespace {
constexpr unsigned kCommandWorkers = 4;
std::mutex g_pool_mutex;
std::unique_ptr<WorkerPool> g_pool;
}  // namespace

WorkerPool& command_workers() {
  std::lock_guard lock(g_pool_mutex);
  if (!g_pool) g_pool = std::make_unique<WorkerPool>(kCommandWorkers);
  return *g_pool;
}

void stop_command_workers() {
  std::unique_ptr<WorkerPool> pool;
  {
    std::lock_guard lock(g_pool_mutex);
    pool = std::move(g_pool);
  }
  pool.reset();  // outside the lock: a job still running may post another
}

WorkerPool::WorkerPool(unsigned threads) {
  threads_.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
}

bool WorkerPool::try_post(std::function<void()> job, size_t max_waiting) {
  {
    std::lock_guard lock(mutex_);
    // Checked under the same lock as the push, so two posters cannot both take the last place.
    // Only waiting jobs count, not those a thread has already taken.
    if (jobs_.size() >= max_waiting) return false;
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
  return true;
}

void WorkerPool::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void WorkerPool::work() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;  // stopping, and nothing is left to run
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    try {
      job();
    } catch (const std::exception& e) {
      LOG_ERROR("[APP] A background job failed: {}", e.what());
    } catch (...) {
      LOG_ERROR("[APP] A background job failed");
    }
  }
}

}  // namespace plixa
