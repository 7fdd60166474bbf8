/*
 * Condenses each history record to a time and flag bits, and folds these into blocks of two sizes,
 * so that a run of records can be judged without reading each one. Update appends just the records
 * added since its last call, and starts over when the list or revision changes or the count
 * shrinks.
 */
#include "controls/graph/HistorySummary.h"

#include <algorithm>

#include "controls/graph/GraphViewWindow.h"

namespace {
// Alert flag numbers of a record.
enum AlertFlag {
  kILMin = 0, kILMax, kILDialMin, kILDialMax, kSLMin, kSLMax, kMLMin, kMLMax, kTPMax, kPeakMax,
  kLRAMin, kLRADialMin, kPLRMin, kPSRMin, kDialogMin,
};
}  // namespace

RecordSummary SummaryOf(const HistoryRecord& r) {
  RecordSummary s;
  const int64_t t = RecordTime(r);
  s.time = static_cast<int32_t>(std::clamp<int64_t>(t, INT32_MIN, INT32_MAX));
  const uint8_t* f = r.alertFlags;
  uint16_t b = 0;
  if (r.marked) b |= RecordSummary::kMarked;
  if (f[kLRAMin] || f[kPLRMin] || f[kPSRMin] || f[kDialogMin]) b |= RecordSummary::kRangeAlert;
  if (f[kILMin] || f[kSLMin] || f[kMLMin]) b |= RecordSummary::kLMLow;
  if (f[kILMax] || f[kSLMax] || f[kMLMax]) b |= RecordSummary::kLMHigh;
  if (f[kTPMax]) b |= RecordSummary::kTruePeakMax;
  if (f[kPeakMax]) b |= RecordSummary::kPeakMax;
  if (r.peakMode == 0) b |= RecordSummary::kPeakMode0;
  if (r.peakMode == 1) b |= RecordSummary::kPeakMode1;
  s.bits = b;
  // Asked only after s.bits is stored, so that the answer can rest on the flags and mode gathered
  // above.
  if (s.PeakAlert()) s.bits |= RecordSummary::kOwnPeakAlert;
  return s;
}

void SummaryBlock::Add(const RecordSummary& r) {
  minTime = std::min(minTime, r.time);
  maxTime = std::max(maxTime, r.time);
  // One step back in time clears this for good: 10, 20, 15 leaves it false, while equal times keep
  // it.
  ascending = ascending && r.time >= lastTime;
  lastTime = r.time;
  anyBits |= r.bits;
  allBits &= r.bits;
  ++count;
}

void HistorySummary::Update(const HistoryList* list, unsigned revision,
                            const HistoryList::ReadView& view) {
  const int count = view.Count();
  if (list != mList || revision != mRevision || count < Count()) {
    mItems.clear();
    mBlocks.clear();
    mSmallBlocks.clear();
    mList = list;
    mRevision = revision;
  }
  const int before = Count();
  // The summaries grow by the records of one frame at a time: left to grow geometrically, not
  // reserved to the exact count, which would move the whole summary at every frame.
  for (int i = before; i < count; ++i) {
    mItems.push_back(SummaryOf(*view.At(i)));
    // A block opens at each multiple of its size, before the record is added, so back() is the
    // block that holds record i.
    if (i % kBlockRecords == 0) mBlocks.emplace_back();
    if (i % kSmallBlockRecords == 0) mSmallBlocks.emplace_back();
    mBlocks.back().Add(mItems.back());
    mSmallBlocks.back().Add(mItems.back());
  }
  mSummed += count - before;
}
