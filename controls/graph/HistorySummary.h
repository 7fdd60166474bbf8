#pragma once
// HistorySummary: what the graph needs of every record for the walks that visit all of them
// (time axis, alert ticks, markers, the overview), eight bytes a record instead of a whole
// record, so a day of history is walked in a fraction of the time. Kept from frame to frame:
// records appended since are added, and the whole list is summed up again only when its
// revision says records already summed up changed or went. Runs of kBlockRecords records are
// summed up once more into blocks (time range, flags of any and of all records), so that the
// walks skip or take at once the many records that add nothing to a frame.
#include <cstdint>
#include <vector>

#include "history/HistoryList.h"

struct RecordSummary {
  enum Bits : uint16_t {
    kMarked = 1,
    kRangeAlert = 2,  // LRA Min, PLR Min, PSR Min or Dialog Min
    kLMLow = 4,       // IL Min, SL Min or ML Min
    kLMHigh = 8,      // IL Max, SL Max or ML Max
    kTruePeakMax = 16,
    kPeakMax = 32,
    kPeakMode0 = 64,
    kPeakMode1 = 128,
    kOwnPeakAlert = 256,  // the peak alert of the record's own peak mode (PeakAlert())
  };
  int32_t time = 0;  // tenths of a second, limited to the 32-bit range
  uint16_t bits = 0;

  // The peak alert of the record's own peak mode (none for other modes).
  bool PeakAlert() const {
    return ((bits & kPeakMode1) && (bits & kTruePeakMax)) || ((bits & kPeakMode0) && (bits & kPeakMax));
  }
  // The peak alert flag of another record's peak mode.
  bool PeakAlertOfMode(uint16_t modeBits) const {
    return ((modeBits & kPeakMode1) && (bits & kTruePeakMax)) ||
           ((modeBits & kPeakMode0) && (bits & kPeakMax));
  }
};

RecordSummary SummaryOf(const HistoryRecord& r);

// What the records of one block share: the earliest and latest time (the records need not be
// in time order), whether they are in time order after all, and the flags any record has and
// those every record has.
struct SummaryBlock {
  int32_t minTime = INT32_MAX;
  int32_t maxTime = INT32_MIN;
  int32_t lastTime = INT32_MIN;  // of the record added last
  uint16_t anyBits = 0;
  uint16_t allBits = 0xffff;
  bool ascending = true;  // no record is earlier than the one before it
  int count = 0;          // records in the block so far
  void Add(const RecordSummary& r);
};

class HistorySummary {
 public:
  // Brings the summary up to the view's records; list and revision tell whether what is
  // summed up already still holds. Runs on the editor's thread with the list kept.
  void Update(const HistoryList* list, unsigned revision, const HistoryList::ReadView& view);
  const RecordSummary* At(int i) const {
    return i >= 0 && i < static_cast<int>(mItems.size()) ? &mItems[static_cast<std::size_t>(i)]
                                                         : nullptr;
  }
  int Count() const { return static_cast<int>(mItems.size()); }
  // Blocks of two sizes: a walk takes a large block where it can, else a small one.
  static constexpr int kBlockRecords = 256;
  static constexpr int kSmallBlockRecords = 16;
  // The largest complete block of at most `largest` records starting at record i that lies
  // within [from, to), with its size in *size; null (and *size 1) when there is none.
  const SummaryBlock* WholeBlockAt(int i, int from, int to, int* size,
                                   int largest = kBlockRecords) const {
    *size = 1;
    if (i < from || i % kSmallBlockRecords != 0) return nullptr;
    if (largest >= kBlockRecords && i % kBlockRecords == 0 && i + kBlockRecords <= to) {
      const SummaryBlock* b = At(mBlocks, i / kBlockRecords);
      if (b && b->count == kBlockRecords) {
        *size = kBlockRecords;
        return b;
      }
    }
    if (i + kSmallBlockRecords > to) return nullptr;
    const SummaryBlock* b = At(mSmallBlocks, i / kSmallBlockRecords);
    if (!b || b->count != kSmallBlockRecords) return nullptr;
    *size = kSmallBlockRecords;
    return b;
  }
  // The block of the given size holding record i (null past the records).
  const SummaryBlock* BlockOf(int i, int size) const {
    return size == kBlockRecords ? At(mBlocks, i / kBlockRecords)
                                 : At(mSmallBlocks, i / kSmallBlockRecords);
  }
  // How many records were summed up in all (for the tests).
  long long Summed() const { return mSummed; }

 private:
  std::vector<RecordSummary> mItems;
  std::vector<SummaryBlock> mBlocks;
  std::vector<SummaryBlock> mSmallBlocks;
  static const SummaryBlock* At(const std::vector<SummaryBlock>& blocks, int b) {
    return b >= 0 && b < static_cast<int>(blocks.size()) ? &blocks[static_cast<std::size_t>(b)]
                                                         : nullptr;
  }
  const HistoryList* mList = nullptr;
  unsigned mRevision = 0;
  long long mSummed = 0;
};
