#pragma once
// GraphWorkers: a few threads that run the jobs of one batch together with the thread that
// started it. The graph draws its curve layers this way, each job into its own surface, so a
// frame whose window moved costs about its longest layer rather than the sum of them. The
// starting thread goes on with its own drawing and joins in when it waits.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class GraphWorkers {
 public:
  // Up to `threads` workers (fewer when the system gives fewer; none: every job runs in Wait).
  explicit GraphWorkers(int threads);
  // The workers worth starting beside the calling thread: one for each further core it may run
  // on (its affinity, which a process started on fewer cores than the machine has inherits),
  // at most `most`; none on one core, where they would only take turns with it.
  static int ForUsableCores(int most);
  ~GraphWorkers();
  GraphWorkers(const GraphWorkers&) = delete;
  GraphWorkers& operator=(const GraphWorkers&) = delete;

  // Starts job(0) .. job(count - 1); an earlier batch is waited for first.
  void Start(int count, std::function<void(int)> job);
  // Runs the jobs no worker has taken yet, then waits until every job of the batch ended.
  void Wait();
  int Threads() const { return static_cast<int>(mThreads.size()); }

 private:
  void Loop();
  // Takes and runs jobs while there are any; lock is held between jobs.
  void RunJobs(std::unique_lock<std::mutex>& lock);

  std::mutex mMutex;
  std::condition_variable mWake;
  std::condition_variable mDone;
  std::function<void(int)> mJob;
  int mCount = 0;     // jobs of the batch
  int mNext = 0;      // next job to take
  int mFinished = 0;  // jobs ended
  bool mStop = false;
  std::vector<std::thread> mThreads;
};
