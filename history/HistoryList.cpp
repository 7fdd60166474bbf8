/*
 * Stores record i in slot i % 512 of chunk i / 512 and shares whole chunks with keepers by
 * counting holders, the list being one of them. Appending fills the next free slot, after MakeRoom
 * has added a chunk if the last one is full. Emptying and exchanging work on the chunk pointers
 * and copy no records, so a keeper's table goes on pointing at the same chunks.
 */
#include "history/HistoryList.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

HistoryList::HistoryList(int capacity) : mCapacity(capacity > 0 ? capacity : 0) {
  // Rounds up so that a part-filled last chunk has its place: 864000 records need 1687.5 chunks,
  // and the table reserves 1688.
  const size_t chunks = (static_cast<size_t>(mCapacity) + kChunkRecords - 1) / kChunkRecords;
  try {
    mChunks.reserve(chunks);
  } catch (...) {
    // Without the reservation the table grows as records come; MakeRoom handles a failure.
  }
}

HistoryList::~HistoryList() { FreeAll(); }

const HistoryRecord* HistoryList::At(int index) const {
  if (index < 0 || index >= mCount) return nullptr;
  return &mChunks[static_cast<size_t>(index / kChunkRecords)]->records[index % kChunkRecords];
}

HistoryRecord* HistoryList::RecordToChange(int index) {
  if (index < 0 || index >= mCount) return nullptr;
  Chunk*& chunk = mChunks[static_cast<size_t>(index / kChunkRecords)];
  // More than one holder means a keeper reads this chunk. The copy starts with one holder, the
  // list, and takes over the table entry, while the old chunk loses only the list's hold.
  if (chunk->holders.load(std::memory_order_acquire) > 1) {
    Chunk* copy = new (std::nothrow) Chunk;
    if (!copy) return nullptr;
    std::copy(std::begin(chunk->records), std::end(chunk->records), copy->records);
    Unhold(chunk);
    chunk = copy;
  }
  ++mRevision;
  return &chunk->records[index % kChunkRecords];
}

bool HistoryList::MakeRoom() {
  if (mCount < static_cast<int>(mChunks.size()) * kChunkRecords) return true;
  if (mCount == INT32_MAX) return false;
  Chunk* chunk = new (std::nothrow) Chunk;
  if (!chunk) return false;
  try {
    mChunks.push_back(chunk);  // within the reservation this does not allocate
  } catch (...) {
    delete chunk;
    return false;
  }
  return true;
}

bool HistoryList::Append(const HistoryRecord& record) {
  if (!MakeRoom()) return false;
  // A keeper may hold this chunk: it reads only the places it saw filled, never this one.
  mChunks[static_cast<size_t>(mCount / kChunkRecords)]->records[mCount % kChunkRecords] = record;
  ++mCount;
  return true;
}

bool HistoryList::AppendTick(const HistoryRecord& record) {
  return mCount < mCapacity && Append(record);
}

void HistoryList::Clear() { FreeAll(); }

bool HistoryList::Assign(const HistoryList& source) {
  // Without this test Clear would empty the source before it is copied.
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
  // mKeepDepth is not exchanged: it counts the keeps taken from this list, even when TakeRecords
  // has moved the kept chunks to the other.
  std::swap(mCount, other.mCount);
  ++mRevision;
  ++other.mRevision;
}

bool HistoryList::Swap(HistoryList& other) {
  if (&other == this) return true;
  if (mCapacity != other.mCapacity || mKeepDepth > 0 || other.mKeepDepth > 0) return false;
  ExchangeRecords(other);
  return true;
}

bool HistoryList::ReadyToTake(const HistoryList& source) const {
  return &source != this && mCapacity == source.mCapacity && source.mKeepDepth == 0;
}

void HistoryList::TakeRecords(HistoryList& source) { ExchangeRecords(source); }

bool HistoryList::Hold(std::vector<Chunk*>* table) const {
  const size_t n = (static_cast<size_t>(mCount) + kChunkRecords - 1) / kChunkRecords;
  if (table->capacity() < n) {
    try {
      table->reserve(n);
    } catch (...) {
      return false;
    }
  }
  table->assign(mChunks.begin(), mChunks.begin() + static_cast<std::ptrdiff_t>(n));
  // Relaxed order is enough, since the list's own hold keeps each chunk alive while the count goes
  // up.
  for (Chunk* chunk : *table) chunk->holders.fetch_add(1, std::memory_order_relaxed);
  ++mKeepDepth;
  return true;
}

void HistoryList::LetGo(std::vector<Chunk*>* table) const {
  for (Chunk* chunk : *table) Unhold(chunk);
  table->clear();  // keeps the table's room for the next keep
  if (mKeepDepth > 0) --mKeepDepth;
}

void HistoryList::Unhold(Chunk* chunk) {
  // fetch_sub returns the count before the decrement, so 1 marks the last holder; the
  // acquire-release order makes the other holders' accesses finish before the delete.
  if (chunk->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete chunk;
}

void HistoryList::FreeAll() {
  ++mRevision;
  for (Chunk* chunk : mChunks) Unhold(chunk);
  mChunks.clear();  // keeps the reserved pointer table
  mCount = 0;
}
