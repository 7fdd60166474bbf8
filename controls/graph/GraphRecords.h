#pragma once
// The records a drawing pass of the history graph reads. KeptGraphLists is the graph's one hold
// on the plug-in's two lists: under the plug-in mutex it keeps both (a kept list's records
// neither move nor go), takes their views and revisions and copies whatever else the pass needs
// of the state other threads change; ending it lets both go under the mutex again, where an
// emptying asked for meanwhile is completed. GraphRecords is what the drawing reads through
// during the pass: the kept views and the summaries brought up to them.
#include <mutex>
#include <optional>

#include "controls/graph/HistorySummary.h"
#include "history/HistoryList.h"

class KeptGraphLists {
 public:
  // Keeps history and memory (either may be null) and runs copyUnderLock(), all under lock
  // (none: no lock is taken).
  template <class CopyUnderLock>
  KeptGraphLists(const HistoryList* history, const HistoryList* memory, std::recursive_mutex* lock,
                 CopyUnderLock copyUnderLock)
      : mHistoryList(history), mMemoryList(memory), mLock(lock) {
    std::unique_lock<std::recursive_mutex> hold;
    if (mLock) hold = std::unique_lock<std::recursive_mutex>(*mLock);
    if (history) {
      mKeepHistory.emplace(*history);
      mHistory = history->View();
      mHistoryRevision = history->Revision();
    }
    if (memory) {
      mKeepMemory.emplace(*memory);
      mMemory = memory->View();
      mMemoryRevision = memory->Revision();
    }
    copyUnderLock();
  }
  // Lets both lists go under the lock; the last Keep's end completes an emptying asked for
  // while they were kept.
  ~KeptGraphLists();
  KeptGraphLists(const KeptGraphLists&) = delete;
  KeptGraphLists& operator=(const KeptGraphLists&) = delete;

  const HistoryList* HistoryListKept() const { return mHistoryList; }
  const HistoryList* MemoryListKept() const { return mMemoryList; }
  const HistoryList::ReadView& History() const { return mHistory; }
  // Empty without a memory list.
  const HistoryList::ReadView& Memory() const { return mMemory; }
  unsigned HistoryRevision() const { return mHistoryRevision; }
  unsigned MemoryRevision() const { return mMemoryRevision; }

 private:
  const HistoryList* mHistoryList;
  const HistoryList* mMemoryList;
  std::recursive_mutex* mLock;
  std::optional<HistoryList::Keep> mKeepHistory;
  std::optional<HistoryList::Keep> mKeepMemory;
  HistoryList::ReadView mHistory;
  HistoryList::ReadView mMemory;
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
  bool HaveMemory() const { return mKept.MemoryListKept() != nullptr; }
  int MemoryCount() const { return mKept.Memory().Count(); }
  unsigned HistoryRevision() const { return mKept.HistoryRevision(); }
  unsigned MemoryRevision() const { return mKept.MemoryRevision(); }
  // The records reached through the kept views (null past their ends).
  const HistoryRecord* Rec(int i) const { return mKept.History().At(i); }
  const HistoryRecord* Mem(int i) const { return HaveMemory() ? mKept.Memory().At(i) : nullptr; }
  const RecordSummary& Sum(int i) const { return *mHistorySummary.At(i); }
  const RecordSummary* MemSum(int i) const { return HaveMemory() ? mMemorySummary.At(i) : nullptr; }
  // The history summary's block at record i for a walk over [from, to) (none while the walks
  // go record by record).
  const SummaryBlock* WholeBlockAt(int i, int from, int to, int* size) const {
    if (!mByBlocks) {
      *size = 1;
      return nullptr;
    }
    return mHistorySummary.WholeBlockAt(i, from, to, size);
  }
  // The memory summary's block of the given size holding record i (null past its records).
  const SummaryBlock* MemBlockOf(int i, int size) const { return mMemorySummary.BlockOf(i, size); }

 private:
  const KeptGraphLists& mKept;
  const HistorySummary& mHistorySummary;
  const HistorySummary& mMemorySummary;
  bool mByBlocks;
};
