#include "history/HistoryList.h"

#include <cstdint>
#include <new>
#include <utility>

HistoryList::HistoryList(int capacity) : mCapacity(capacity > 0 ? capacity : 0) {
  const size_t chunks = (static_cast<size_t>(mCapacity) + kChunkRecords - 1) / kChunkRecords;
  try {
    mChunks.reserve(chunks);
  } catch (...) {
    // Without the reservation the table grows as records come; MakeRoom handles a failure.
  }
}

HistoryList::~HistoryList() { FreeAll(); }

const HistoryRecord* HistoryList::At(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return KeptAt(FirstLive() + index);
}

const HistoryRecord* HistoryList::KeptAt(int place) const {
  if (place < 0 || place >= mCount) return nullptr;
  return &mChunks[static_cast<size_t>(place / kChunkRecords)][place % kChunkRecords];
}

HistoryRecord* HistoryList::At(int index) {
  ++mRevision;
  return const_cast<HistoryRecord*>(static_cast<const HistoryList*>(this)->At(index));
}

bool HistoryList::MakeRoom() {
  if (mCount < static_cast<int>(mChunks.size()) * kChunkRecords) return true;
  if (mCount == INT32_MAX) return false;
  HistoryRecord* chunk = new (std::nothrow) HistoryRecord[kChunkRecords];
  if (!chunk) return false;
  try {
    mChunks.push_back(chunk);  // within the reservation this does not allocate
  } catch (...) {
    delete[] chunk;
    return false;
  }
  return true;
}

bool HistoryList::Append(const HistoryRecord& record) {
  if (!MakeRoom()) return false;
  mChunks[static_cast<size_t>(mCount / kChunkRecords)][mCount % kChunkRecords] = record;
  ++mCount;
  return true;
}

bool HistoryList::AppendTick(const HistoryRecord& record) {
  return Count() < mCapacity && Append(record);
}

void HistoryList::Clear() {
  if (mKeepDepth > 0) {
    ++mRevision;
    mClearPending = true;
    mPendingCount = mCount;
    return;
  }
  FreeAll();
}

bool HistoryList::Assign(const HistoryList& source) {
  if (&source == this) return true;
  Clear();
  const int n = source.Count();
  for (int i = 0; i < n; ++i) {
    if (!Append(*source.At(i))) return false;
  }
  return true;
}

bool HistoryList::Swap(HistoryList& other) {
  if (&other == this) return true;
  if (mCapacity != other.mCapacity || mKeepDepth > 0 || other.mKeepDepth > 0 || mClearPending ||
      other.mClearPending)
    return false;
  // The pointer tables travel with their reservations, so neither list grows its table later.
  mChunks.swap(other.mChunks);
  std::swap(mCount, other.mCount);
  ++mRevision;
  ++other.mRevision;
  return true;
}

void HistoryList::ReleaseKeep() {
  if (mKeepDepth > 0) --mKeepDepth;
  if (mKeepDepth > 0 || !mClearPending) return;
  mClearPending = false;
  DropOldest(mPendingCount);
  mPendingCount = 0;
}

void HistoryList::FreeAll() {
  ++mRevision;
  for (HistoryRecord* chunk : mChunks) delete[] chunk;
  mChunks.clear();  // keeps the reserved pointer table
  mCount = 0;
  mClearPending = false;
  mPendingCount = 0;
}

void HistoryList::DropOldest(int n) {
  if (n <= 0) return;
  ++mRevision;
  if (n >= mCount) {
    FreeAll();
    return;
  }
  const int keep = mCount - n;
  for (int i = 0; i < keep; ++i) Place(i) = Place(i + n);
  mCount = keep;
  const size_t chunksNeeded = (static_cast<size_t>(keep) + kChunkRecords - 1) / kChunkRecords;
  while (mChunks.size() > chunksNeeded) {
    delete[] mChunks.back();
    mChunks.pop_back();
  }
}
