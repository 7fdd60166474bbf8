// The graph's workers: every job of a batch runs exactly once, on the workers and the waiting
// thread, batch after batch, and without workers all of them run in the wait.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "controls/graph/GraphWorkers.h"

TEST(GraphWorkersTest, EveryJobOfEveryBatchRunsOnce) {
  for (const int threads : {0, 1, 5}) {
    GraphWorkers workers(threads);
    EXPECT_EQ(workers.Threads(), threads);
    std::mutex m;
    std::set<std::thread::id> ran;
    for (int batch = 0; batch < 200; ++batch) {
      std::vector<std::atomic<int>> runs(6);
      workers.Start(6, [&](int job) {
        runs[static_cast<std::size_t>(job)].fetch_add(1);
        std::lock_guard<std::mutex> lock(m);
        ran.insert(std::this_thread::get_id());
      });
      workers.Wait();
      for (int job = 0; job < 6; ++job)
        ASSERT_EQ(runs[static_cast<std::size_t>(job)].load(), 1) << threads << " " << batch;
    }
    // Without workers the waiting thread runs them all.
    if (threads == 0) {
      EXPECT_EQ(ran.size(), 1u);
    }
    workers.Wait();  // without a batch: returns at once
  }
}

TEST(GraphWorkersTest, AStartWaitsForTheBatchBefore) {
  GraphWorkers workers(3);
  std::atomic<int> done{0};
  workers.Start(4, [&](int) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    done.fetch_add(1);
  });
  workers.Start(1, [&](int) { EXPECT_EQ(done.load(), 4); });
  workers.Wait();
}
