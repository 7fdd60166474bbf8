// HistoryList: the owning list of history records, oldest first.
//
// Records live in chunks of kChunkRecords, so the audio thread allocates one chunk every
// 51.2 s of measurement (at ten records a second) instead of one record per tick; the table
// of chunk pointers is reserved for the whole capacity when the list is made, and the list
// never holds more chunks than its capacity needs, so the table never grows on the audio
// thread. Nothing is preallocated beyond that: a day of records (about 190 MB) is only taken
// as the measurement runs. An allocation that fails drops the record being appended and leaves
// the list as it was; no exception leaves the list.
//
// A reader that works outside the plug-in mutex (the graph's layers, an export's copy, the
// state the host's size call fixed) keeps the records it reads through a KeptHistory: a table
// of its own of the chunks as they were, each chunk counting the list and the keepers that
// hold it. Whatever the list does meanwhile cannot reach those records: an emptying, an
// exchange or a restore lets the list's chunks go at once (a chunk is freed by the last of its
// holders), appends fill places past what the keepers read or new chunks, and a record changed
// in place (a marker) is changed in a copy of its chunk when a keeper holds the chunk.
//
// Not thread-safe by itself: appends, emptying, changes and the taking of a keep all run under
// the plug-in mutex; only the chunk counts are atomic, as a list of records handed back by a
// restore may be freed outside it.
#pragma once

#include <atomic>
#include <vector>

#include "history/HistoryRecord.h"

class KeptHistory;

class HistoryList {
public:
  static constexpr int kDefaultCapacity = 864000;  // 24 hours at ten records a second
  static constexpr int kChunkRecords = 512;

  // A chunk of records, shared by the list and the keepers that read it.
  struct Chunk {
    std::atomic<int> holders{1};
    HistoryRecord records[kChunkRecords];
  };

  explicit HistoryList(int capacity = kDefaultCapacity);
  ~HistoryList();
  HistoryList(const HistoryList&) = delete;
  HistoryList& operator=(const HistoryList&) = delete;

  int Capacity() const { return mCapacity; }
  int Count() const { return mCount; }
  bool IsFull() const { return mCount >= mCapacity; }

  // The record at index 0..Count()-1, nullptr outside.
  const HistoryRecord* At(int index) const;
  const HistoryRecord* Newest() const { return At(mCount - 1); }

  // The record at index for a change in place (a marker); counts as a change (Revision). A
  // chunk a keeper holds is copied first, so that the keeper goes on reading the record as it
  // was: nullptr outside the list, or when there is no memory for that copy.
  HistoryRecord* RecordToChange(int index);

  // Appends a copy of the record whatever the capacity (state restore, Assign). Returns false,
  // the list unchanged, when memory runs out.
  bool Append(const HistoryRecord& record);

  // The block's own append: only while the list holds fewer records than its capacity.
  bool AppendTick(const HistoryRecord& record);

  // Empties the list at once; chunks a keeper holds are freed by their last keeper.
  void Clear();

  // Clear, then a copy of every source record in order. Assigning a list to itself changes
  // nothing. Returns false when memory ran out part way (the records copied so far stay).
  bool Assign(const HistoryList& source);

  // Exchanges the records of two lists of the same capacity, so that a history built aside
  // replaces this one at once and whole. False, nothing exchanged, while a reader keeps either
  // list (the caller then copies instead, leaving the kept list as its readers know it).
  bool Swap(HistoryList& other);

  // Takes the records of `source` (a list of the same capacity that no reader keeps) in place of
  // its own, whole and at once, whatever reads this list: the records it had go to `source`, for
  // the caller to free (outside the mutex: a keeper holding some of them keeps those alive).
  // ReadyToTake says whether it can be done; once it said yes, TakeRecords cannot fail and
  // allocates nothing. False when the lists do not fit together.
  bool ReadyToTake(const HistoryList& source) const;
  void TakeRecords(HistoryList& source);

  // Whether a KeptHistory holds this list's records now.
  bool IsKept() const { return mKeepDepth > 0; }
  // Changes whenever records already in the list may have changed or gone (a record reached
  // for a change, an emptying, an exchange); appending leaves it. A reader that keeps what it
  // derived from the records compares it.
  unsigned Revision() const { return mRevision; }

  // The first Count() records of a KeptHistory, as they were when it was taken: readable
  // without the mutex for as long as it is kept, whatever the list does meanwhile.
  class ReadView {
  public:
    ReadView() = default;
    int Count() const { return mCount; }
    const HistoryRecord* At(int index) const {
      if (index < 0 || index >= mCount) return nullptr;
      return &mChunks[index / kChunkRecords]->records[index % kChunkRecords];
    }

  private:
    friend class KeptHistory;
    const Chunk* const* mChunks = nullptr;
    int mCount = 0;
  };

private:
  friend class KeptHistory;
  // The keeper's side (under the mutex): its table receives the list's chunks, each held once
  // more; Hold allocates nothing when the table has room for them. LetGo gives them back.
  bool Hold(std::vector<Chunk*>* table) const;
  void LetGo(std::vector<Chunk*>* table) const;
  // One holder less; the last one frees the chunk.
  static void Unhold(Chunk* chunk);
  void FreeAll();
  void ExchangeRecords(HistoryList& other);
  // Room for one more record: a new chunk when the last one is full. False when out of memory.
  bool MakeRoom();

  std::vector<Chunk*> mChunks;
  int mCapacity;
  int mCount = 0;
  mutable int mKeepDepth = 0;  // keepers that hold the list's chunks now
  unsigned mRevision = 0;
};
