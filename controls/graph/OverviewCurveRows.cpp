/*
 * Turns each history record's loudness into a pixel row of the overview strip and keeps the rows
 * between frames. Update appends rows for new records and folds them into the least and greatest
 * row of large and small blocks. BlockOf then hands out a block's reach, so it answers for the
 * records of the last Update.
 */
#include "controls/graph/OverviewCurveRows.h"

#include <algorithm>
#include <cmath>

#include "controls/graph/GraphColours.h"
#include "controls/graph/GraphRecords.h"

// The cast drops the fraction, so a level lands on the lower row: with top 10, bottom 50 and
// position 0.99, 39.6 becomes 39 and the row is 11.
int OverviewCurveRows::LevelRow(double level, const GraphScale& scale, int top, int bottom) {
  const int y =
      bottom - static_cast<int>((bottom - top) * kvgraph::Clamp01(scale.PositionOf(level)));
  return std::clamp(y, top, bottom);
}

int32_t OverviewCurveRows::RowOf(const HistoryRecord& r, const GraphScale& scale,
                                 const OverviewCurveLooks& looks) {
  const double v = (looks.momentary ? r.momentary : r.shortTerm) - scale.RefOffset();
  // An infinite or NaN level becomes a gap instead of a row at the strip's edge.
  if (!std::isfinite(v)) return kNoRow;
  // Kept off the strip's frame.
  return std::clamp(LevelRow(v, scale, looks.top, looks.bottom), looks.top + 1, looks.bottom - 1);
}

void OverviewCurveRows::Update(const GraphRecords& rec, const GraphScale& scale,
                               const OverviewCurveLooks& looks) {
  const int count = rec.Count();
  if (rec.HistoryListKept() != mList || rec.HistoryRevision() != mRevision || !(looks == mLooks) ||
      count < Count()) {
    mRows.clear();
    mBlocks.clear();
    mSmallBlocks.clear();
    mList = rec.HistoryListKept();
    mRevision = rec.HistoryRevision();
    mLooks = looks;
  }
  // Grown by the records of one frame at a time: geometrically, as the summary is.
  for (int i = Count(); i < count; ++i) {
    const int32_t row = RowOf(*rec.Rec(i), scale, looks);
    // Stored even for kNoRow, so that the index of a row stays the index of its record.
    mRows.push_back(row);
    // Blocks open before the gap test below, keeping block numbers equal to i / size even where a
    // block has no rows.
    if (i % HistorySummary::kBlockRecords == 0) mBlocks.emplace_back();
    if (i % HistorySummary::kSmallBlockRecords == 0) mSmallBlocks.emplace_back();
    if (row == kNoRow) continue;
    for (Reach* b : {&mBlocks.back(), &mSmallBlocks.back()}) {
      b->least = std::min(b->least, row);
      b->greatest = std::max(b->greatest, row);
    }
  }
}

const OverviewCurveRows::Reach* OverviewCurveRows::BlockOf(int i, int size) const {
  const std::vector<Reach>& blocks = size == HistorySummary::kBlockRecords ? mBlocks : mSmallBlocks;
  const int b = i / size;
  // A block still filling is refused: with 40 records and size 16, record 35 is in block 2, which
  // would need 48. A negative i needs its own test, since -5 / 16 is 0.
  if (i < 0 || b >= static_cast<int>(blocks.size()) || (b + 1) * size > Count()) return nullptr;
  return &blocks[static_cast<std::size_t>(b)];
}
