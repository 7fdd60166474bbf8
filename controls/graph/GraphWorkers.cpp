/*
 * Deals out the job numbers of one batch under a single mutex, to the workers and to the thread
 * that calls Wait. Start publishes a batch and wakes the workers; each job runs unlocked, and
 * whoever finishes the last one wakes the waiter.
 */
#include "controls/graph/GraphWorkers.h"

#include <sched.h>

#include <algorithm>
#include <system_error>

int GraphWorkers::ForUsableCores(int most) {
  int cores = 0;
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) cores = CPU_COUNT(&set);
  // Without an answer (more cores than the set holds), the machine's count.
  if (cores <= 0) cores = static_cast<int>(std::thread::hardware_concurrency());
  // One core is left to the caller: 4 usable cores with most 8 give 3 workers, 1 core gives none.
  return std::clamp(cores - 1, 0, std::max(most, 0));
}

GraphWorkers::GraphWorkers(int threads) {
  for (int i = 0; i < threads; ++i) {
    try {
      mThreads.emplace_back([this] { Loop(); });
    } catch (const std::system_error&) {
      break;  // the workers made so far serve
    }
  }
}

GraphWorkers::~GraphWorkers() {
  Wait();
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mStop = true;
  }
  mWake.notify_all();
  for (std::thread& t : mThreads) t.join();
}

void GraphWorkers::Start(int count, std::function<void(int)> job) {
  Wait();
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mJob = std::move(job);
    mCount = count;
    mNext = 0;
    mFinished = 0;
  }
  mWake.notify_all();
}

void GraphWorkers::RunJobs(std::unique_lock<std::mutex>& lock) {
  while (mNext < mCount) {
    const int i = mNext++;
    lock.unlock();
    // Read without the lock: Start replaces mJob only after waiting until every job of the batch
    // has finished.
    mJob(i);
    lock.lock();
    if (++mFinished == mCount) mDone.notify_all();
  }
}

void GraphWorkers::Wait() {
  std::unique_lock<std::mutex> lock(mMutex);
  RunJobs(lock);
  mDone.wait(lock, [this] { return mFinished == mCount; });
}

void GraphWorkers::Loop() {
  std::unique_lock<std::mutex> lock(mMutex);
  while (true) {
    mWake.wait(lock, [this] { return mStop || mNext < mCount; });
    if (mStop) return;
    RunJobs(lock);
  }
}
