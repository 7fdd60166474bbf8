// The graph's workers: every job of a batch runs exactly once, on the workers and the waiting
// thread, batch after batch, and without workers all of them run in the wait; as many workers
// as the cores the thread may use allow.
#include <gtest/gtest.h>
#include <sched.h>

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

TEST(GraphWorkersTest, WorkersFollowTheCoresTheThreadMayUse) {
  // A thread kept to some of the machine's cores (as a process started with taskset is) gets
  // one worker for each core beyond its own: none on one core, whatever the machine has.
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  std::vector<int> cpus;
  for (int c = 0; c < CPU_SETSIZE && static_cast<int>(cpus.size()) < 3; ++c)
    if (CPU_ISSET(c, &all)) cpus.push_back(c);
  for (std::size_t n = 1; n <= cpus.size(); ++n) {
    int workers = -1;
    std::thread([&] {
      cpu_set_t some;
      CPU_ZERO(&some);
      for (std::size_t k = 0; k < n; ++k) CPU_SET(cpus[k], &some);
      if (sched_setaffinity(0, sizeof some, &some) == 0) workers = GraphWorkers::ForUsableCores(8);
    }).join();
    EXPECT_EQ(workers, static_cast<int>(n) - 1) << n << " cores";
  }
  EXPECT_EQ(GraphWorkers::ForUsableCores(0), 0);
  EXPECT_LE(GraphWorkers::ForUsableCores(2), 2);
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
