#pragma once
// KeptHistory: a list's records as they were at one moment, for a reader that works outside
// the lock that guards the list (an export's copy, the state save's encoding). Taken under the
// lock, it holds the list's records in place (HistoryList::Keep) and a view of them; the view
// is read without the lock, since appends, emptyings and a restore's taking of other records
// leave the kept records where they are. Released under the lock again, where a deferred
// emptying of the list may run.
#include <mutex>
#include <optional>

#include "history/HistoryList.h"

class KeptHistory {
 public:
  KeptHistory() = default;
  ~KeptHistory() { Release(); }
  KeptHistory(const KeptHistory&) = delete;
  KeptHistory& operator=(const KeptHistory&) = delete;

  // Keeps the list's records as they are now. Called with `lock` held; allocates nothing.
  void Take(const HistoryList& list, std::recursive_mutex& lock) {
    Release();
    mLock = &lock;
    mKeep.emplace(list);
    mView = list.View();
  }

  // Lets the list go (taking the lock for it); nothing when nothing is kept.
  void Release() {
    if (!mLock) return;
    {
      std::lock_guard<std::recursive_mutex> hold(*mLock);
      mKeep.reset();
    }
    mView = HistoryList::ReadView();
    mLock = nullptr;
  }

  bool Kept() const { return mLock != nullptr; }
  // The kept records, oldest first; empty when nothing is kept.
  const HistoryList::ReadView& View() const { return mView; }
  // The lock that guards the list, for a reader that must also hold it (nullptr when nothing
  // is kept).
  std::recursive_mutex* Lock() const { return mLock; }

 private:
  HistoryList::ReadView mView;
  std::recursive_mutex* mLock = nullptr;
  std::optional<HistoryList::Keep> mKeep;
};
