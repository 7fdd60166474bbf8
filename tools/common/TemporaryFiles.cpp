#include "tools/common/TemporaryFiles.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace kvtool {

namespace {

// A tool writes a few files at a time (kvhost at most five).
constexpr int kSlots = 8;

enum SlotState : int { kFree, kFilling, kHeld };

struct Slot {
  std::atomic<int> state{kFree};
  char path[PATH_MAX];
};

static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the slots' states");

Slot gSlots[kSlots];

// The signals from outside whose default action ends the process: the terminal's (Ctrl-C,
// Ctrl-\, a hang-up), kill's, a closed pipe, the user's and a timer's, and the limits on CPU
// time and file size. The faults a program's own error raises are left to their defaults.
constexpr int kSignals[] = {SIGINT,  SIGQUIT, SIGHUP,  SIGTERM, SIGPIPE,
                            SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGXFSZ};

void RemoveAndRaise(int sig) {
  const int saved = errno;
  for (Slot& slot : gSlots) {
    if (slot.state.load(std::memory_order_acquire) == kHeld) unlink(slot.path);
  }
  // The action is the default again (SA_RESETHAND): the signal ends the process once the
  // handler returns.
  raise(sig);
  errno = saved;
}

}  // namespace

int HoldTemporary(const std::string& path) {
  if (path.size() >= PATH_MAX) {
    errno = ENAMETOOLONG;
    return -1;
  }
  for (int i = 0; i < kSlots; ++i) {
    int expected = kFree;
    if (!gSlots[i].state.compare_exchange_strong(expected, kFilling, std::memory_order_acquire))
      continue;
    std::memcpy(gSlots[i].path, path.c_str(), path.size() + 1);
    gSlots[i].state.store(kHeld, std::memory_order_release);
    return i;
  }
  errno = EMFILE;
  return -1;
}

void ReleaseTemporary(int slot) {
  if (slot >= 0 && slot < kSlots) gSlots[slot].state.store(kFree, std::memory_order_release);
}

void RemoveTemporariesOnSignals() {
  struct sigaction action {};
  action.sa_handler = RemoveAndRaise;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (const int sig : kSignals) sigaddset(&action.sa_mask, sig);
  for (const int sig : kSignals) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(sig, &action, nullptr);
  }
}

}  // namespace kvtool
