// The bounded form of posting: a pool whose thread is busy keeps at most the given number of jobs waiting.
#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "app/ipc/worker_pool.h"

namespace plixa::test {

TEST(WorkerPool, ABoundedQueueRefusesAJobPastItsLimitAndRunsTheOthers) {
  std::atomic<int> ran{0};
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> busy;
  {
    WorkerPool pool(1);
    ASSERT_TRUE(pool.try_post(
        [&, released] {
          busy.set_value();
          released.wait();
          ++ran;
        },
        2));
    busy.get_future().wait();  // the thread holds the first job: the queue is empty again
    EXPECT_TRUE(pool.try_post([&] { ++ran; }, 2));
    EXPECT_TRUE(pool.try_post([&] { ++ran; }, 2));
    EXPECT_FALSE(pool.try_post([&] { ++ran; }, 2));  // two already waiting
    release.set_value();
  }  // the pool finishes what it took before it goes
  EXPECT_EQ(ran.load(), 3);
}

}  // namespace plixa::test
