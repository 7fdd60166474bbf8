#pragma once
// KeptHistory: a list's records as they were at one moment, for a reader that works outside
// the lock that guards the list (the graph's layers, an export's copy, the state the host's
// size call fixed). Taken under the lock, it holds the list's chunks in a table of its own, so
// its view reads the same records whatever the list does until it is released: appends,
// emptyings, exchanges, a restore's taking of other records, markers set or cleared, however
// long it is kept. Released under the lock again; a chunk the list let go meanwhile is freed
// by its last keeper.
#include <mutex>
#include <vector>

#include "history/HistoryList.h"

class KeptHistory {
 public:
  KeptHistory() = default;
  // With room for the chunk table of a list of `capacity` records, so that Take allocates
  // nothing (the audio thread takes one for an export at a synchronised start).
  explicit KeptHistory(int capacity) { Reserve(capacity); }
  ~KeptHistory() { Release(); }
  KeptHistory(const KeptHistory&) = delete;
  KeptHistory& operator=(const KeptHistory&) = delete;

  // Room for the chunk table of a list of `capacity` records; false when there is no memory.
  bool Reserve(int capacity) {
    const size_t chunks =
        (static_cast<size_t>(capacity > 0 ? capacity : 0) + HistoryList::kChunkRecords - 1) /
        HistoryList::kChunkRecords;
    try {
      mTable.reserve(chunks);
    } catch (...) {
      return false;
    }
    return true;
  }

  // Keeps the list's records as they are now. Called with `lock` held (a null lock for a list
  // no other thread reaches). Allocates nothing when the table has room for the list's
  // chunks; false, nothing kept, when it has none and there is no memory for it.
  bool Take(const HistoryList& list, std::recursive_mutex* lock) {
    Release();
    if (!list.Hold(&mTable)) return false;
    mList = &list;
    mLock = lock;
    mView.mChunks = mTable.data();
    mView.mCount = list.Count();
    return true;
  }
  bool Take(const HistoryList& list, std::recursive_mutex& lock) { return Take(list, &lock); }

  // Lets the list go (taking the lock for it); nothing when nothing is kept.
  void Release() {
    if (!mList) return;
    {
      std::unique_lock<std::recursive_mutex> hold;
      if (mLock) hold = std::unique_lock<std::recursive_mutex>(*mLock);
      mList->LetGo(&mTable);
    }
    mView = HistoryList::ReadView();
    mList = nullptr;
    mLock = nullptr;
  }

  bool Kept() const { return mList != nullptr; }
  // The kept records, oldest first; empty when nothing is kept.
  const HistoryList::ReadView& View() const { return mView; }

 private:
  std::vector<HistoryList::Chunk*> mTable;
  HistoryList::ReadView mView;
  const HistoryList* mList = nullptr;
  std::recursive_mutex* mLock = nullptr;
};
