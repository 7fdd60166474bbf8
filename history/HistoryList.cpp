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

HistoryList::~HistoryList() {
  FreeAll();
  for (auto& chunks : mRetired) FreeChunks(chunks);
}

const HistoryRecord* HistoryList::At(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  const int place = FirstLive() + index;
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

void HistoryList::ExchangeRecords(HistoryList& other) {
  // The pointer tables travel with their reservations, so neither list grows its table later.
  mChunks.swap(other.mChunks);
  std::swap(mCount, other.mCount);
  ++mRevision;
  ++other.mRevision;
}

bool HistoryList::Swap(HistoryList& other) {
  if (&other == this) return true;
  if (mCapacity != other.mCapacity || mKeepDepth > 0 || other.mKeepDepth > 0 || mClearPending ||
      other.mClearPending)
    return false;
  ExchangeRecords(other);
  return true;
}

bool HistoryList::ReadyToTake(const HistoryList& source) {
  if (&source == this || mCapacity != source.mCapacity || source.mKeepDepth > 0 ||
      source.mClearPending)
    return false;
  // Room to hold the records aside also when no reader keeps the list now: one may keep it
  // before TakeRecords runs (the caller applies settings in between).
  try {
    mRetired.reserve(mRetired.size() + 1);
  } catch (...) {
    return false;
  }
  return true;
}

void HistoryList::TakeRecords(HistoryList& source) {
  if (mKeepDepth == 0) {
    ExchangeRecords(source);
    return;
  }
  // Moving a table keeps its buffer, which the keepers' views point into; the room for it was
  // reserved by ReadyToTake, so nothing here allocates or throws.
  mRetired.push_back(std::move(mChunks));
  mChunks = std::move(source.mChunks);
  source.mChunks.clear();
  mCount = source.mCount;
  source.mCount = 0;
  mClearPending = false;
  mPendingCount = 0;
  ++mRevision;
  ++source.mRevision;
}

void HistoryList::ReleaseKeep() {
  if (mKeepDepth > 0) --mKeepDepth;
  if (mKeepDepth > 0) return;
  for (auto& chunks : mRetired) FreeChunks(chunks);
  mRetired.clear();
  if (!mClearPending) return;
  mClearPending = false;
  DropOldest(mPendingCount);
  mPendingCount = 0;
}

void HistoryList::FreeChunks(std::vector<HistoryRecord*>& chunks) {
  for (HistoryRecord* chunk : chunks) delete[] chunk;
  chunks.clear();  // keeps the reserved pointer table
}

void HistoryList::FreeAll() {
  ++mRevision;
  FreeChunks(mChunks);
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
