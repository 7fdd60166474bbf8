#pragma once
// The records a drawing pass of the history graph reads. KeptGraphLists is the graph's one hold
// on the plug-in's two lists: under the plug-in mutex it keeps both (KeptHistory: the records
// as they are then, whatever the lists do until they are let go), takes their revisions and
// copies whatever else the pass needs of the state other threads change; releasing it lets
// both go under the mutex again. GraphRecords is what the drawing reads through during the
// pass: the kept views and the summaries brought up to them.
#include <mutex>

#include "controls/graph/HistorySummary.h"
#include "history/HistoryList.h"
#include "history/KeptHistory.h"

class KeptGraphLists {
 public:
  KeptGraphLists() = default;
  ~KeptGraphLists() { Release(); }
  KeptGraphLists(const KeptGraphLists&) = delete;
  KeptGraphLists& operator=(const KeptGraphLists&) = delete;

  // Keeps history and memory (either may be null) as they are now, takes their revisions and
  // runs copyUnderLock(), all under lock (none: no lock is taken). A list that cannot be kept
  // (no memory for its table) reads as empty.
  template <class CopyUnderLock>
  void Take(const HistoryList* history, const HistoryList* memory, std::recursive_mutex* lock,
            CopyUnderLock copyUnderLock) {
    Release();
    std::unique_lock<std::recursive_mutex> hold;
    if (lock) hold = std::unique_lock<std::recursive_mutex>(*lock);
    mHistoryList = history;
    mMemoryList = memory;
    if (history) {
      mHistory.Take(*history, lock);
      mHistoryRevision = history->Revision();
    }
    if (memory) {
      mMemory.Take(*memory, lock);
      mMemoryRevision = memory->Revision();
    }
    copyUnderLock();
  }
  // Lets both lists go (under the lock they were taken with).
  void Release();

  const HistoryList* HistoryListKept() const { return mHistoryList; }
  const HistoryList* MemoryListKept() const { return mMemoryList; }
  const HistoryList::ReadView& History() const { return mHistory.View(); }
  // Empty without a memory list.
  const HistoryList::ReadView& Memory() const { return mMemory.View(); }
  unsigned HistoryRevision() const { return mHistoryRevision; }
  unsigned MemoryRevision() const { return mMemoryRevision; }

 private:
  // Kept from pass to pass, so that their tables are made once.
  KeptHistory mHistory;
  KeptHistory mMemory;
  const HistoryList* mHistoryList = nullptr;
  const HistoryList* mMemoryList = nullptr;
  unsigned mHistoryRevision = 0;
  unsigned mMemoryRevision = 0;
};

class GraphRecords {
 public:
  // The kept lists and their summaries, brought up to the kept views; the walks over every
  // record take whole blocks of the summary where they can unless byBlocks is false (record by
  // record, the same pixels; for the checks that both agree).
  GraphRecords(const KeptGraphLists& kept, const HistorySummary& history,
               const HistorySummary& memory, bool byBlocks)
      : mKept(kept), mHistorySummary(history), mMemorySummary(memory), mByBlocks(byBlocks) {}

  int Count() const { return mKept.History().Count(); }
  const HistoryList* HistoryListKept() const { return mKept.HistoryListKept(); }
  // Whether the walks take what is kept of the records where they can (else record by record).
  bool ByBlocks() const { return mByBlocks; }
  bool HaveMemory() const { return mKept.MemoryListKept() != nullptr; }
  int MemoryCount() const { return mKept.Memory().Count(); }
  unsigned HistoryRevision() const { return mKept.HistoryRevision(); }
  unsigned MemoryRevision() const { return mKept.MemoryRevision(); }
  // The records reached through the kept views (null past their ends).
  const HistoryRecord* Rec(int i) const { return mKept.History().At(i); }
  const HistoryRecord* Mem(int i) const { return HaveMemory() ? mKept.Memory().At(i) : nullptr; }
  const RecordSummary& Sum(int i) const { return *mHistorySummary.At(i); }
  const RecordSummary* MemSum(int i) const { return HaveMemory() ? mMemorySummary.At(i) : nullptr; }
  // The history summary's block of at most `largest` records at record i for a walk over
  // [from, to) (none while the walks go record by record).
  const SummaryBlock* WholeBlockAt(int i, int from, int to, int* size,
                                   int largest = HistorySummary::kBlockRecords) const {
    if (!mByBlocks) {
      *size = 1;
      return nullptr;
    }
    return mHistorySummary.WholeBlockAt(i, from, to, size, largest);
  }
  // The history summary's block of the given size holding record i (null past its records, and
  // while the walks go record by record).
  const SummaryBlock* BlockOf(int i, int size) const {
    return mByBlocks ? mHistorySummary.BlockOf(i, size) : nullptr;
  }
  // The memory summary's block of the given size holding record i (null past its records).
  const SummaryBlock* MemBlockOf(int i, int size) const { return mMemorySummary.BlockOf(i, size); }

 private:
  const KeptGraphLists& mKept;
  const HistorySummary& mHistorySummary;
  const HistorySummary& mMemorySummary;
  bool mByBlocks;
};
