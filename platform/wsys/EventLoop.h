#pragma once
// The event loop of the window-system stand-in, in virtual time. Timers fire in time order as
// time is advanced; after each fire, the windows' invalid views get their draw events. Work
// posted with PostNextTurn runs after the running timer or event has returned, never inside
// it. Removing a timer from inside its own callback is safe.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace wsys {

class Window;
using TimerRef = std::uint64_t;

class EventLoop {
 public:
  double Now() const { return mNow; }
  // A timer first firing after firstDelay seconds, then every interval seconds (0: once).
  TimerRef InstallTimer(double firstDelay, double interval, std::function<void()> callback);
  void RemoveTimer(TimerRef ref);
  bool HasTimer(TimerRef ref) const;
  int TimerCount() const;

  void AddWindow(Window* window);
  void RemoveWindow(Window* window);
  void PostNextTurn(std::function<void()> work);

  // Advances virtual time by seconds, firing every timer due on the way.
  void RunFor(double seconds);
  // Runs posted work and draws invalid views without advancing time.
  void Turn();
  // Forgets every timer, window and posted work, and sets time back to 0.
  void Reset();

 private:
  struct Timer {
    TimerRef ref;
    double due;
    double interval;
    std::function<void()> callback;
    bool removed = false;
  };
  double mNow = 0.0;
  TimerRef mNext = 0;
  std::vector<std::shared_ptr<Timer>> mTimers;
  std::vector<Window*> mWindows;
  std::vector<std::function<void()>> mPosted;
};

// The loop the back ends run on.
EventLoop& MainEventLoop();

}  // namespace wsys
