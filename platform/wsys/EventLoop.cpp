/*
 * Keeps a virtual clock that moves only inside RunFor, which repeatedly picks the earliest due
 * timer, sets the clock to it, calls it and then takes a Turn. A Turn runs the posted work first
 * and draws the windows afterwards, so drawing sees what that work changed. Windows are held as
 * bare pointers and must be removed before they are destroyed.
 */
#include "platform/wsys/EventLoop.h"

#include <algorithm>

#include "platform/wsys/Window.h"

namespace wsys {

EventLoop& MainEventLoop() {
  static EventLoop loop;
  return loop;
}

TimerRef EventLoop::InstallTimer(double firstDelay, double interval,
                                 std::function<void()> callback) {
  auto t = std::make_shared<Timer>();
  // References start at 1, so 0 never names a timer. Reset leaves the counter alone, so an old
  // reference cannot match a later timer.
  t->ref = ++mNext;
  t->due = mNow + std::max(0.0, firstDelay);
  t->interval = std::max(0.0, interval);
  t->callback = std::move(callback);
  mTimers.push_back(t);
  return t->ref;
}

void EventLoop::RemoveTimer(TimerRef ref) {
  for (auto it = mTimers.begin(); it != mTimers.end(); ++it) {
    if ((*it)->ref == ref) {
      (*it)->removed = true;
      mTimers.erase(it);
      return;
    }
  }
}

bool EventLoop::HasTimer(TimerRef ref) const {
  return std::any_of(mTimers.begin(), mTimers.end(), [ref](auto& t) { return t->ref == ref; });
}

int EventLoop::TimerCount() const { return static_cast<int>(mTimers.size()); }

void EventLoop::AddWindow(Window* window) {
  if (window && std::find(mWindows.begin(), mWindows.end(), window) == mWindows.end())
    mWindows.push_back(window);
}

void EventLoop::RemoveWindow(Window* window) {
  mWindows.erase(std::remove(mWindows.begin(), mWindows.end(), window), mWindows.end());
}

void EventLoop::PostNextTurn(std::function<void()> work) { mPosted.push_back(std::move(work)); }

void EventLoop::Turn() {
  // Posted work may post more; that runs on this turn too, in order.
  for (std::size_t i = 0; i < mPosted.size(); ++i) {
    // Moved out before the call, because work that posts more can make the vector reallocate.
    auto work = std::move(mPosted[i]);
    work();
  }
  mPosted.clear();
  // Loops over a copy, so that a draw that adds or removes a window does not upset the iteration.
  for (Window* w : std::vector<Window*>(mWindows)) w->DrawInvalidViews();
}

void EventLoop::RunFor(double seconds) {
  const double end = mNow + std::max(0.0, seconds);
  Turn();
  for (;;) {
    std::shared_ptr<Timer> next;
    for (auto& t : mTimers)
      if (!next || t->due < next->due) next = t;
    // A small tolerance so that n ticks of 1/60 s fit exactly into n/60 s.
    if (!next || next->due > end + 1e-9) break;
    mNow = std::max(mNow, next->due);
    // The next due time is set before the callback and from the old due time, so intervals do not
    // drift. A one-shot timer is already gone from the list while its callback runs.
    if (next->interval > 0.0) next->due += next->interval;
    else RemoveTimer(next->ref);
    next->callback();  // may remove this or other timers; `next` keeps it alive meanwhile
    Turn();
  }
  // The clock ends at the requested time even when no timer fired.
  mNow = end;
}

void EventLoop::Reset() {
  for (auto& t : mTimers) t->removed = true;
  mTimers.clear();
  mWindows.clear();
  mPosted.clear();
  mNow = 0.0;
}

}  // namespace wsys
