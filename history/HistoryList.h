// HistoryList: the owning list of history records, oldest first.
//
// Records live in chunks of kChunkRecords, so the audio thread allocates one chunk every
// 51.2 s of measurement (at ten records a second) instead of one record per tick; the table
// of chunk pointers is reserved for the whole capacity when the list is made, so it never
// grows on the audio thread. Nothing is preallocated beyond that: a day of records (about
// 190 MB) is only taken as the measurement runs. An allocation that fails drops the record
// being appended and leaves the list as it was; no exception leaves the list.
//
// A reader that walks the list on the editor's behalf, or an export copying it, holds a Keep
// and reads through a view taken with it. An emptying requested meanwhile empties the list at
// once for everyone (Count, At and new views show only the records appended after it), while
// the records' places and memory stay for the keepers' views; when the last Keep ends, the
// records that were in the list at the (latest) request are deleted and the later ones move to
// the front. A list that takes the records of another (a state restore) does so at once too:
// the records it held stay where the keepers' views read them until the last Keep ends.
//
// Not thread-safe by itself: appends, emptying and walks all run under the plug-in mutex.
#pragma once

#include <vector>

#include "history/HistoryRecord.h"

class HistoryList {
public:
  static constexpr int kDefaultCapacity = 864000;  // 24 hours at ten records a second
  static constexpr int kChunkRecords = 512;

  explicit HistoryList(int capacity = kDefaultCapacity);
  ~HistoryList();
  HistoryList(const HistoryList&) = delete;
  HistoryList& operator=(const HistoryList&) = delete;

  int Capacity() const { return mCapacity; }
  int Count() const { return mCount - FirstLive(); }
  bool IsFull() const { return Count() >= mCapacity; }

  // The record at index 0..Count()-1, nullptr outside.
  const HistoryRecord* At(int index) const;
  HistoryRecord* At(int index);  // counts as a change (Revision)
  HistoryRecord* Newest() { return At(Count() - 1); }

  // Appends a copy of the record whatever the capacity (state restore, Assign). Returns false,
  // the list unchanged, when memory runs out.
  bool Append(const HistoryRecord& record);

  // The block's own append: only while the list holds fewer records than its capacity.
  bool AppendTick(const HistoryRecord& record);

  // Empties the list, or defers the emptying while a Keep is held.
  void Clear();

  // Clear, then a copy of every source record in order. Assigning a list to itself changes
  // nothing. Returns false when memory ran out part way (the records copied so far stay).
  bool Assign(const HistoryList& source);

  // Exchanges the records of two lists of the same capacity, so that a history built aside
  // replaces this one at once and whole. False, nothing exchanged, while a reader keeps either
  // list.
  bool Swap(HistoryList& other);

  // Takes the records of `source` (a list of the same capacity that no reader keeps) in place of
  // its own, whole and at once, whatever reads this list. With no Keep held the records it had
  // go to `source`, for the caller to free; while Keeps are held they stay where the keepers'
  // views read them and are deleted when the last Keep ends (an emptying deferred meanwhile
  // goes with them), and `source` is left empty. ReadyToTake says whether it can be done now and
  // reserves what it needs: once it said yes, TakeRecords cannot fail (until another list is
  // taken). False when the lists do not fit or memory runs out.
  bool ReadyToTake(const HistoryList& source);
  void TakeRecords(HistoryList& source);

  bool IsKept() const { return mKeepDepth > 0; }
  // Changes whenever records already in the list may have changed or gone (a record reached
  // for writing, an emptying, an exchange); appending leaves it. A reader that keeps what it
  // derived from the records compares it.
  unsigned Revision() const { return mRevision; }

  // The first count records as they are now, readable without the mutex while a Keep is held:
  // appends only fill records past count and new chunks, the chunk table is reserved for the
  // whole capacity (the audio thread never grows it), and an emptying, or the records taken
  // in place of these, waits for the Keep.
  class ReadView {
  public:
    ReadView() = default;
    int Count() const { return mCount; }
    const HistoryRecord* At(int index) const {
      if (index < 0 || index >= mCount) return nullptr;
      const int place = mFirst + index;
      return &mChunks[place / kChunkRecords][place % kChunkRecords];
    }

  private:
    friend class HistoryList;
    HistoryRecord* const* mChunks = nullptr;
    int mFirst = 0;
    int mCount = 0;
  };
  // Taken under the plug-in mutex with a Keep held.
  ReadView View() const {
    ReadView v;
    v.mChunks = mChunks.data();
    v.mFirst = FirstLive();
    v.mCount = Count();
    return v;
  }
  bool ClearPending() const { return mClearPending; }
  // The index of the first record that stays: records before it go when the last Keep ends
  // (an emptying deferred meanwhile); 0 when none is pending.
  int FirstLive() const { return mClearPending ? mPendingCount : 0; }

  // Holds the list's records in place for a reader; a deferred emptying runs when the last
  // Keep of the list ends. A reader that only reads the list keeps it through a const
  // reference: keeping changes no record it sees, and what the last Keep's end frees is the
  // owner's deferred work (the owner's list is never itself const).
  class Keep {
  public:
    explicit Keep(const HistoryList& list) : mList(const_cast<HistoryList&>(list)) {
      ++mList.mKeepDepth;
    }
    ~Keep() { mList.ReleaseKeep(); }
    Keep(const Keep&) = delete;
    Keep& operator=(const Keep&) = delete;

  private:
    HistoryList& mList;
  };

private:
  void ReleaseKeep();
  void FreeAll();
  // Exchanges the chunk tables and counts of two lists.
  void ExchangeRecords(HistoryList& other);
  static void FreeChunks(std::vector<HistoryRecord*>& chunks);
  HistoryRecord& Place(int place) {
    return mChunks[static_cast<size_t>(place / kChunkRecords)][place % kChunkRecords];
  }
  // Deletes the oldest n records, moving the rest to the front.
  void DropOldest(int n);
  // Room for one more record: a new chunk when the last one is full. False when out of memory.
  bool MakeRoom();

  std::vector<HistoryRecord*> mChunks;
  int mCapacity;
  int mCount = 0;  // records in storage, those awaiting a deferred emptying included
  int mKeepDepth = 0;
  bool mClearPending = false;
  int mPendingCount = 0;  // records to delete when the keep ends
  // Chunk tables of records this list held before it took others while kept: deleted when the
  // last Keep ends.
  std::vector<std::vector<HistoryRecord*>> mRetired;
  unsigned mRevision = 0;
};
